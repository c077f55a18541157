#include "platform/x11/x_port.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "platform/kit/startup_failure.h"
#include "platform/posix/display_wait.h"
#include "platform/posix/stderr_capture.h"
#include "platform/posix/steady_time.h"
#include "platform/x11/lost_display.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x_errors.h"

namespace {

// Why no display could be opened at `name`, from what libxcb wrote while it
// tried (`said`: a server's reason for refusing the client, which it writes
// straight to stderr).
std::string WhyNoDisplay(const char* name, std::string said) {
  const std::string naming = "DISPLAY=" + Quoted(name);
  char* host = nullptr;
  int number = 0;
  int screen = 0;
  const bool parsed = xcb_parse_display(name, &host, &number, &screen) != 0;
  std::free(host);
  if (!parsed) return naming + " is not an X display name (such as :0 or host:0.0)";
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.pop_back();
  const std::size_t start = said.find_first_not_of("\r\n ");
  if (start != std::string::npos) {
    return "the X server at " + naming + " refused the connection: " + Shown(said.substr(start));
  }
  return "no X server answers at " + naming;
}

}  // namespace

XPort::~XPort() {
  senders_.clear();
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<int> XPort::Start(std::string& why) {
  if (signals_.Descriptor() < 0) {
    return ReportStartupFailure(program_, StartupFailure::NoEndSignals,
                                std::string("cannot start the thread that takes them: ") + std::strerror(signals_.Error()));
  }
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    why = "DISPLAY is not set";
    return kNoXDisplay;
  }
  StderrCapture library_said;
  display_ = XOpenDisplay(name);
  const std::string said = library_said.Text();
  if (display_ == nullptr) {
    why = WhyNoDisplay(name, said);
    return kNoXDisplay;
  }
  InstallXErrorHandlers(display_);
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
  // A broken connection is posted by the next Deliver.
  if (ConnectionBroke()) return;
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
  if (PostIfLost(runner)) return;
  if (!runner.Ended()) AfterEvents(runner);
}

bool XPort::PostIfLost(Runner& runner) {
  if (!ConnectionBroke()) return false;
  const std::string name = Shown(DisplayString(display_));
  switch (LostDisplayEnd(display_)) {
    case DisplayEnd::Open:
      return false;
    case DisplayEnd::ServerGone:
      runner.DisplayLost("lost the connection to the display " + name);
      return true;
    case DisplayEnd::ClientKilled:
      runner.ClientKilled("the X server closed the connection (the client was killed, as xkill does) while the display " +
                          name + " still answers");
      return true;
  }
  return false;
}
