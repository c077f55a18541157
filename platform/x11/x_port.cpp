#include "platform/x11/x_port.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/x_errors.h"

XPort::~XPort() {
  for (View& view : views_) view.sender.reset();
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool XPort::Connect(std::string& why) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    const char* name = std::getenv("DISPLAY");
    why = name == nullptr || *name == '\0' ? "DISPLAY is not set" : std::string("no X server answers at DISPLAY=") + name;
    return false;
  }
  InstallXErrorHandlers(program_);
  return true;
}

std::size_t XPort::AddView(Runner& runner, Form& form, Window window, Visual* visual, int depth, int width,
                           int height, double twips_per_pixel) {
  runner_ = &runner;
  View view;
  view.window = window;
  view.sender = std::make_unique<ImageSender>(display_, window, visual, depth);
  view.sender->Resize(width, height);
  // The canvas is made in the shared image itself, so its pixels are never
  // held twice, not even at the start.
  PixelMemory* memory = view.sender->LendsCanvas() ? view.sender.get() : nullptr;
  const std::size_t index = runner.AddWindow(form, width, height, twips_per_pixel, memory);
  views_.push_back(std::move(view));
  return index;
}

std::optional<std::size_t> XPort::ViewOf(Window window) const {
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i].window == window) return i;
  }
  return std::nullopt;
}

std::int64_t XPort::Now() const {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A canvas of its own may be drawn at any time; one kept in the shared image
// only once the server has read it.
bool XPort::CanDraw(std::size_t view) const {
  return !(views_[view].sender->Busy() && runner_->Driver(view).TheCanvas().InLentMemory());
}

void XPort::Present(std::size_t view, const Canvas& canvas, const std::vector<PixelRect>& rects) {
  views_[view].sender->Send(rects, canvas);
}

void XPort::Flush() { XFlush(display_); }

void XPort::Wait(std::optional<std::int64_t> deadline) {
  // Replies queued while handling events (a ping answered) go out now.
  XFlush(display_);
  x_readable_ = false;
  signal_readable_ = false;
  // Events Xlib has already read would not wake poll.
  if (XEventsQueued(display_, QueuedAlready) > 0) return;
  if (const auto own = OwnDeadline()) deadline = deadline ? std::min(*deadline, *own) : *own;
  pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signals_.Descriptor(), POLLIN, 0}};
  timespec timeout{};
  timespec* wait_for = nullptr;
  if (deadline) {
    const std::int64_t left = std::max<std::int64_t>(0, *deadline - Now());
    timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
    wait_for = &timeout;
  }
  if (ppoll(watched, signals_.Descriptor() >= 0 ? 2 : 1, wait_for, nullptr) <= 0) return;
  // A closed connection reads as the end of the display (Xlib's I/O error).
  x_readable_ = (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  signal_readable_ = (watched[1].revents & POLLIN) != 0;
}

void XPort::Deliver(Runner& runner) {
  if (signal_readable_ && signals_.Arrived()) {
    runner.End(0);
    return;
  }
  if (x_readable_) XEventsQueued(display_, QueuedAfterReading);
  while (!runner.Ended() && XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    const bool completion = std::any_of(views_.begin(), views_.end(), [&](View& view) { return view.sender->TakeEvent(event); });
    if (!completion) HandleEvent(runner, event);
  }
  if (!runner.Ended()) AfterEvents(runner);
}
