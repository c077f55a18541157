// What the events a port posts mean, for each kind of run: the one place
// that decides which keys reach a form and when a program or a saver ends.
//
// | event                  | desktop run                  | saver showing itself      | saver in a host's window |
// |------------------------|------------------------------|---------------------------|--------------------------|
// | key down               | to the form while focused,   | ends, 0                   | ignored (the host's)     |
// |                        | unless held since the focus  |                           |                          |
// |                        | came and not released since  |                           |                          |
// |                        | (or a repeat of a press it   |                           |                          |
// |                        | never saw)                   |                           |                          |
// | pointer, button, wheel | ignored                      | a button, the wheel, or a | ignored                  |
// |                        |                              | move > kPointerSlack: 0   |                          |
// | focus lost             | keys stop counting           | ends, 0, once no window   | ignored                  |
// |                        |                              | of the run has it         |                          |
// | close asked            | ends, 0                      | ends, 0                   | ignored                  |
// | window gone            | ends, 0                      | ends, 0                   | ends, 1, "the window     |
// |                        |                              |                           | NAME is gone"            |
// | end signal             | ends, 0                      | ends, 0                   | ends, 0                  |
// | client killed (xkill)  | ends, 0, one line saying so, whoever runs: the server ended the client on purpose   |
// | display lost, memory   | ends, 1, one line naming the cause, whoever runs                                  |
// | refused, other failure |                                                                                      |
// | shown at its size      | painted whole, Activate once, then the first tick at once                           |

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/kit/runner.h"

void Runner::KeyDown(std::size_t window, int key_code, int shift, bool repeat) {
  if (ended_) return;
  switch (kind_) {
    case RunKind::Desktop: {
      Window& w = *windows_[window];
      if (!w.focused) return;
      // A repeat of a press the window never saw: the key was down before
      // the focus came, though the window system did not say so then.
      auto& seen = w.keys_seen_down;
      const bool seen_down = std::find(seen.begin(), seen.end(), key_code) != seen.end();
      if (repeat && !seen_down) return;
      if (!seen_down) seen.push_back(key_code);
      // Keys held when the focus came are filtered out by the driver.
      w.driver.KeyDown(key_code, shift, port_.Now());
      EndIfUnloaded(window);
      return;
    }
    case RunKind::SaverShowingItself:
      End(0);
      return;
    case RunKind::SaverInHostWindow:
      return;
  }
}

void Runner::KeyUp(std::size_t window, int key_code) {
  std::erase(windows_[window]->keys_seen_down, key_code);
  windows_[window]->driver.KeyUp(key_code);
}

void Runner::FocusGained(std::size_t window, const std::vector<int>& keys_down) {
  Window& w = *windows_[window];
  w.focused = true;
  w.keys_seen_down.clear();
  w.driver.FocusArrived(keys_down);
}

void Runner::FocusLost(std::size_t window) {
  if (!windows_[window]->focused) return;
  windows_[window]->focused = false;
  if (kind_ == RunKind::SaverShowingItself) focus_left_ = true;
}

void Runner::EndIfFocusLeft() {
  if (!focus_left_) return;
  focus_left_ = false;
  for (const auto& w : windows_) {
    if (w->focused) return;
  }
  End(0);
}

void Runner::PointerMoved(std::size_t window, double x, double y) {
  if (kind_ != RunKind::SaverShowingItself) return;
  auto& start = windows_[window]->pointer_start;
  if (!start) {
    start = Window::Point{x, y};
    return;
  }
  if (std::hypot(x - start->x, y - start->y) > kPointerSlack) End(0);
}

void Runner::Button(std::size_t /*window*/) {
  if (kind_ == RunKind::SaverShowingItself) End(0);
}

void Runner::Wheel(std::size_t /*window*/) {
  if (kind_ == RunKind::SaverShowingItself) End(0);
}

void Runner::CloseAsked(std::size_t /*window*/) {
  // A host's window is closed by its host, which then ends the saver.
  if (kind_ != RunKind::SaverInHostWindow) End(0);
}

void Runner::WindowGone(std::size_t /*window*/, const std::string& name) {
  // A window of the run's own going is the end of the program; a host's
  // going under a saver still drawing into it is a fault of the host's.
  if (kind_ == RunKind::SaverInHostWindow) {
    Fail("the window " + name + " is gone");
  } else {
    End(0);
  }
}

void Runner::EndSignal() { End(0); }

void Runner::DisplayLost(const std::string& why) { Fail(why); }

void Runner::ClientKilled(const std::string& what) {
  if (ended_) return;
  failure_ = what;
  End(0);
}

void Runner::MemoryRefused(int width, int height) {
  Fail("cannot make an image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (out of memory)");
}

void Runner::Fail(const std::string& what) {
  if (ended_) return;
  failure_ = what;
  End(1);
}

void Runner::End(int status) {
  if (ended_) return;
  ended_ = true;
  status_ = status;
}

void Runner::Shown(std::size_t window) {
  Window& w = *windows_[window];
  if (w.on_screen || ended_) return;
  w.on_screen = true;
  // Whatever the window system showed there before, the first frame paints
  // all of it; then the form hears it is shown.
  Exposed(window, w.driver.TheCanvas().Bounds());
  if (ApplyWaitingExposes(window)) w.driver.ActivateOnFirstShow(port_.Now());
  EndIfUnloaded(window);
}

void Runner::Exposed(std::size_t window, const PixelRect& rect) {
  Window& w = *windows_[window];
  w.pending_expose = w.pending_expose.Empty() ? rect : Union(w.pending_expose, rect);
  ApplyWaitingExposes(window);
}

void Runner::SizeGranted(std::size_t window, int width, int height) {
  if (ended_) return;
  Window& w = *windows_[window];
  try {
    w.driver.Resized(width, height);
    w.plan.Resize(width, height);
  } catch (const std::bad_alloc&) {
    MemoryRefused(width, height);
  }
}

void Runner::TwipsPerPixelChanged(std::size_t window, double twips_per_pixel) {
  windows_[window]->driver.Rescaled(twips_per_pixel);
  ApplyWaitingExposes(window);
}
