#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/runner.h"
#include "platform/posix/end_signals.h"
#include "platform/x11/client_window.h"
#include "platform/x11/image_sender.h"

// What the X11 ports (the desktop window and the saver) share: the
// connection, a sender for each of the runner's windows (of its X window's
// pixels), the wait on the connection and the end signals, and presenting.
// Per tick the loop wakes once, queues its puts and flushes once; it never
// waits for the server inside a frame.
class XPort : public RunnerPort {
 public:
  explicit XPort(const char* program) : program_(program) {}
  ~XPort();
  XPort(const XPort&) = delete;
  XPort& operator=(const XPort&) = delete;

  // What a program does before its first window: takes its end signals and
  // opens the display DISPLAY names, taking over Xlib's error reports. Empty
  // to go on; else the status to end with: 1 after one line on stderr when
  // the signals cannot be taken, kNoXDisplay with `why` set and nothing
  // printed when no X server answers or the one there refuses the client
  // (what libxcb says of the refusal is in `why`, not on stderr).
  std::optional<int> Start(std::string& why);
  Display* TheDisplay() const { return display_; }

  // A new window of the runner for `form`, shown in the X window
  // `x_window`; its canvas keeps its pixels in the shared image where it
  // can. False when not even a plain image of that size can be made: the
  // runner has then ended with the memory refused.
  bool AddRunnerWindow(Runner& runner, Form& form, Window x_window, Visual* visual, int depth, int width, int height,
                       double twips_per_pixel);
  // The runner's window's X window has a new size: its images first, then
  // the runner's canvas, which moves into the new shared image where there
  // is one. Tells the runner the memory was refused when no image can be
  // made.
  void RunnerWindowResized(Runner& runner, std::size_t window, int width, int height);

  std::int64_t Now() const override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Deliver(Runner& runner) override;
  bool CanDraw(std::size_t window) const override;
  void Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) override;
  void Flush() override;
  // The tightest cover: an X server copies every pixel it is sent, and 20
  // rectangles a frame cover far more (measured on Xvfb at 1920x1080: twice
  // the CPU; behind Xwayland under sway no saving that rose above the noise).
  std::size_t MostRectangles(std::size_t /*window*/) const override { return PresentPlan::kUnlimited; }
  // Reads an end signal that has arrived since the last wait, if any.
  bool EndSignalWaiting() const override { return signals_.Arrived(); }

 protected:
  // One native event, not a completion of a shared put.
  virtual void HandleEvent(Runner& runner, const XEvent& event) = 0;
  // After the events of a pass were handled (and after every wake).
  virtual void AfterEvents(Runner& /*runner*/) {}
  // A time the port itself must wake at (a window manager's answer awaited).
  virtual std::optional<std::int64_t> OwnDeadline() const { return std::nullopt; }

  Runner& TheRunner() const { return *runner_; }
  // Once the connection broke, posts how it ended (the server gone, or this
  // client killed while it still answers) and returns true.
  bool PostIfLost(Runner& runner);
  // The runner's window is the top-level `window`, made by the port: it
  // tells the window manager who it is (ClientWindow::Identify, with
  // `hints`, null for none), and the port answers its pings and posts its
  // close command.
  void IdentifyTopLevel(Window window, const char* title, XWMHints* hints);

  const char* program_;

 private:
  Display* display_ = nullptr;
  Runner* runner_ = nullptr;
  EndSignals signals_;
  std::optional<ClientWindow> top_level_;  // a window the port made
  // One a window, by the runner's window numbers; each sends its X window's pixels.
  std::vector<std::unique_ptr<ImageSender>> senders_;
  // What the last wait saw readable: the connection is read, and the signal
  // descriptor, only then, so a tick with no event costs no read.
  bool x_readable_ = true;
  bool signal_readable_ = false;
};
