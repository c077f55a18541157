#include "platform/x11/x_port.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit/startup_failure.h"
#include "platform/posix/display_wait.h"
#include "platform/posix/steady_time.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x_errors.h"

XPort::~XPort() {
  senders_.clear();
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<int> XPort::Start(std::string& why) {
  if (signals_.Descriptor() < 0) {
    return ReportStartupFailure(program_, StartupFailure::NoEndSignals,
                                std::string("signalfd failed: ") + std::strerror(signals_.Error()));
  }
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    const char* name = std::getenv("DISPLAY");
    why = name == nullptr || *name == '\0' ? "DISPLAY is not set" : std::string("no X server answers at DISPLAY=") + name;
    return kNoXDisplay;
  }
  InstallXErrorHandlers(program_);
  return std::nullopt;
}

bool XPort::AddRunnerWindow(Runner& runner, Form& form, Window x_window, Visual* visual, int depth, int width,
                            int height, double twips_per_pixel) {
  runner_ = &runner;
  auto sender = std::make_unique<ImageSender>(display_, x_window, visual, depth);
  if (!sender->Resize(width, height)) {
    runner.MemoryRefused(width, height);
    return false;
  }
  // The canvas is made in the shared image itself, so its pixels are never
  // held twice, not even at the start; where this size could not be
  // shared, it moves into the image of a later size that can.
  PixelMemory* memory = sender->LendsCanvas() ? sender.get() : nullptr;
  senders_.push_back(std::move(sender));
  return runner.AddWindow(form, width, height, twips_per_pixel, memory).has_value();
}

void XPort::RunnerWindowResized(Runner& runner, std::size_t window, int width, int height) {
  if (!senders_[window]->Resize(width, height)) {
    runner.MemoryRefused(width, height);
    return;
  }
  runner.SizeGranted(window, width, height);
}

void XPort::IdentifyTopLevel(Window window, const char* title, XWMHints* hints) {
  top_level_.emplace(display_, window);
  top_level_->Identify(title, program_, hints);
}

std::int64_t XPort::Now() const { return SteadyNow(); }

// A canvas of its own may be drawn at any time; one kept in the shared image
// only once the server has read it.
bool XPort::CanDraw(std::size_t window) const {
  return !senders_[window]->CanvasBeingRead();
}

void XPort::Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) {
  senders_[window]->Send(rects, canvas);
}

void XPort::Flush() { XFlush(display_); }

void XPort::Wait(std::optional<std::int64_t> deadline) {
  // No flush here: the runner's pass ends in Flush, which already sent the
  // replies to this pass's events with the frame's puts; Xlib's flush reads
  // the socket twice even when it has nothing to send.
  x_readable_ = false;
  signal_readable_ = false;
  // Events Xlib has already read would not wake poll.
  if (XEventsQueued(display_, QueuedAlready) > 0) return;
  if (const auto own = OwnDeadline()) deadline = deadline ? std::min(*deadline, *own) : *own;
  // Start made sure the signal descriptor exists. A closed connection reads
  // as the end of the display (Xlib's I/O error).
  const WaitReady ready = WaitForDisplayOrSignal(ConnectionNumber(display_), signals_.Descriptor(), deadline);
  x_readable_ = ready.display;
  signal_readable_ = ready.signal;
}

void XPort::Deliver(Runner& runner) {
  if (signal_readable_ && signals_.Arrived()) {
    runner.EndSignal();
    return;
  }
  if (x_readable_) XEventsQueued(display_, QueuedAfterReading);
  while (!runner.Ended() && XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    const bool completion = std::any_of(senders_.begin(), senders_.end(), [&](const auto& sender) { return sender->TakeEvent(event); });
    if (completion) continue;
    // The window manager's messages to a top-level window: a ping is
    // answered here, the close command posted.
    if (event.type == ClientMessage && top_level_) {
      if (top_level_->CloseAsked(event.xclient)) runner.CloseAsked(0);
      continue;
    }
    HandleEvent(runner, event);
  }
  if (!runner.Ended()) AfterEvents(runner);
}
