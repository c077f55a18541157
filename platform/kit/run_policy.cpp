// What the events a port posts mean, for each kind of run: the one place
// that decides which keys reach a form and when a program or a saver ends.
// A Windows preview (`/p`) is a saver in a host's window but for its
// window's going, which is how Windows ends a preview.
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
// | window gone (destroyed | ends, 0                      | ends, 0 once every window | ends, 1, "the window     |
// | by another client, a   |                              | of the run is gone (every | NAME is gone"; 0 when an |
// | layer surface closed)  |                              | layer surface closed)     | end signal waits (sent   |
// |                        |                              |                           | first); Windows preview: |
// |                        |                              |                           | ends, 0                  |
// | end signal             | ends, 0                      | ends, 0                   | ends, 0                  |
// | client killed (xkill)  | ends, 0, one line saying so, whoever runs: the server ended the client on purpose   |
// | display lost, memory   | ends, 1, one line naming the cause, whoever runs                                  |
// | refused, other failure |                                                                                      |
// | shown at its size      | painted whole, Activate once, then a tick every 15.625 ms (the first one that long |
// |                        | after the first paint)                                                              |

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
      // A key held when the focus came is no press, nor is its release; it
      // counts again once released.
      const auto& held = w.held_at_focus;
      if (std::find(held.begin(), held.end(), key_code) != held.end()) return;
      // A repeat of a press the window never saw: the key was down before
      // the focus came, though the window system did not say so then.
      auto& seen = w.keys_seen_down;
      const bool seen_down = std::find(seen.begin(), seen.end(), key_code) != seen.end();
      if (repeat && !seen_down) return;
      if (!seen_down) seen.push_back(key_code);
      w.driver.KeyDown(key_code, shift, port_.Now());
      EndIfUnloaded(window);
      return;
    }
    case RunKind::SaverShowingItself:
      End(0);
      return;
    case RunKind::SaverInHostWindow:
    case RunKind::SaverInWindowsPreview:
      return;
  }
}

void Runner::KeyUp(std::size_t window, int key_code) {
  std::erase(windows_[window]->keys_seen_down, key_code);
  std::erase(windows_[window]->held_at_focus, key_code);
}

void Runner::FocusGained(std::size_t window, const std::vector<int>& keys_down) {
  Window& w = *windows_[window];
  w.focused = true;
  w.keys_seen_down.clear();
  w.held_at_focus = keys_down;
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
  if (!InHostWindow()) End(0);
}

void Runner::WindowGone(std::size_t window, const std::string& name) {
  windows_[window]->gone = true;
  windows_[window]->on_screen = false;
  switch (kind_) {
    case RunKind::Desktop:
      End(0);
      return;
    case RunKind::SaverShowingItself:
      // One window a monitor: the others still cover theirs.
      if (std::all_of(windows_.begin(), windows_.end(), [](const auto& w) { return w->gone; })) End(0);
      return;
    case RunKind::SaverInHostWindow:
      // A host ends its saver with a signal and may then destroy the window
      // before the signal is read (xscreensaver on deactivation): that end
      // is the one asked for. A host's window going under a saver still
      // drawing into it, without one, is a fault of the host's.
      if (port_.EndSignalWaiting()) {
        EndSignal();
      } else {
        Fail("the window " + name + " is gone");
      }
      return;
    case RunKind::SaverInWindowsPreview:
      End(0);
      return;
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
  if (w.on_screen || w.gone || ended_) return;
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

void Runner::FrameChanged(std::size_t window, const WindowFrame& frame) {
  windows_[window]->driver.Window().frame = frame;
}
