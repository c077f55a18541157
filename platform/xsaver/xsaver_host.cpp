// The X screen-saver backend: a form drawn into a window a screen-saver host
// (xscreensaver, MATE's and Xfce's savers, a settings preview) gives the
// saver, or into a window of its own to try it out. Plain Xlib: the window
// is not ours, so the saver only reads its size and visual, follows its
// changes and draws into it; it never maps, moves, resizes or sets
// properties on it. Input belongs to the host, which ends the saver with a
// signal.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/kit/event_driver.h"
#include "platform/kit/present_plan.h"
#include "platform/kit/saver_backend.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/x11/x_resources.h"
#include "platform/xsaver/image_sender.h"
#include "platform/xsaver/saver_options.h"
#include "platform/xsaver/x_errors.h"

namespace {

std::int64_t Now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// The signals a host ends its saver with, taken through a descriptor that
// the wait watches beside the X connection, so they end the saver between
// two frames and never inside Xlib.
class EndSignals {
 public:
  EndSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGHUP);
    sigprocmask(SIG_BLOCK, &set_, nullptr);
    fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) error_ = errno;
  }
  ~EndSignals() {
    if (fd_ >= 0) close(fd_);
    sigprocmask(SIG_UNBLOCK, &set_, nullptr);
  }
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  int Descriptor() const { return fd_; }
  // Why there is no descriptor.
  int Error() const { return error_; }
  bool Arrived() const {
    signalfd_siginfo info;
    return fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
  }

 private:
  sigset_t set_;
  int fd_ = -1;
  int error_ = 0;
};

class XSaverRun {
 public:
  XSaverRun(Form& form, const char* program, const SaverOptions& options)
      : form_(form), program_(program), options_(options) {}
  ~XSaverRun();
  XSaverRun(const XSaverRun&) = delete;
  XSaverRun& operator=(const XSaverRun&) = delete;

  int Run();

 private:
  int Fail(StartupFailure kind, const std::string& detail) const;
  bool ChooseWindow(std::string& why);
  void OpenOwnWindow();
  void HandleEvent(const XEvent& event);
  void Resized(int width, int height);
  void Present();
  // Sleeps until the next tick, an X event or an end signal; true when an
  // end signal came.
  bool Wait();

  Form& form_;
  const char* program_;
  SaverOptions options_;
  EndSignals signals_;
  Display* display_ = nullptr;
  Window window_ = 0;
  bool own_window_ = false;
  Atom delete_window_ = 0;
  std::unique_ptr<EventDriver> driver_;
  std::unique_ptr<ImageSender> sender_;
  PresentPlan plan_;
  bool ended_ = false;  // a signal, or the own window closed
  // The X connection had something to read when the wait ended: only then
  // is it read, so a tick with no event costs no read.
  bool x_readable_ = true;
};

XSaverRun::~XSaverRun() {
  sender_.reset();
  driver_.reset();
  if (display_ != nullptr) {
    if (own_window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
}

int XSaverRun::Fail(StartupFailure kind, const std::string& detail) const {
  return ReportStartupFailure(program_, kind, detail);
}

bool XSaverRun::ChooseWindow(std::string& why) {
  switch (options_.target) {
    case SaverOptions::Target::WindowId:
      window_ = options_.window_id;
      return true;
    case SaverOptions::Target::Root:
      // The host names its window in the environment; without one, the
      // whole screen is the saver's.
      if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named != nullptr && *named != '\0') {
        const auto id = ParseWindowId(named);
        if (!id) {
          why = std::string("XSCREENSAVER_WINDOW is not a window id: '") + named + "'";
          return false;
        }
        window_ = *id;
      } else {
        window_ = DefaultRootWindow(display_);
      }
      return true;
    case SaverOptions::Target::OwnWindow:
      OpenOwnWindow();
      return true;
  }
  return false;
}

void XSaverRun::OpenOwnWindow() {
  const FormProperties& properties = form_.Properties();
  // The size the form has when not maximized, at the usual 15 twips a pixel.
  const double twips = TwipsPerPixel(96.0);
  const int width = std::max(1, static_cast<int>(std::lround(properties.width / twips)));
  const int height = std::max(1, static_cast<int>(std::lround(properties.height / twips)));
  const int screen = DefaultScreen(display_);
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                BlackPixel(display_, screen));
  own_window_ = true;
  XStoreName(display_, window_, properties.caption);
  XClassHint class_hint{const_cast<char*>(program_), const_cast<char*>(program_)};
  XSetClassHint(display_, window_, &class_hint);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display_, window_, &delete_window_, 1);
}

void XSaverRun::Resized(int width, int height) {
  driver_->Resized(width, height);
  plan_.Resize(width, height);
  sender_->Resize(width, height);
}

void XSaverRun::HandleEvent(const XEvent& event) {
  if (sender_->TakeEvent(event)) return;
  switch (event.type) {
    case Expose:
      if (event.xexpose.window == window_) {
        driver_->Exposed({event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
      }
      break;
    case ConfigureNotify:
      // A host resizes its window when a monitor changes; the root window
      // changes with the screen.
      if (event.xconfigure.window == window_) Resized(event.xconfigure.width, event.xconfigure.height);
      break;
    case MapNotify:
      if (event.xmap.window == window_) driver_->Shown(Now());
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_ && !own_window_) ErrorLog().watched_window_gone = true;
      break;
    case ClientMessage:
      if (own_window_ && event.xclient.window == window_ && event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == delete_window_) {
        ended_ = true;
      }
      break;
    default:
      break;
  }
}

void XSaverRun::Present() {
  if (!driver_->WantsPresent()) return;
  sender_->Send(plan_.Plan(driver_->TheCanvas().Dirty()), driver_->TheCanvas());
  driver_->Presented();
}

bool XSaverRun::Wait() {
  // Events Xlib has already read would not wake poll.
  x_readable_ = false;
  if (XEventsQueued(display_, QueuedAlready) > 0) return false;
  pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signals_.Descriptor(), POLLIN, 0}};
  timespec timeout{};
  timespec* wait_for = nullptr;
  if (const auto next = driver_->NextTick()) {
    const std::int64_t left = std::max<std::int64_t>(0, *next - Now());
    timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
    wait_for = &timeout;
  }
  if (ppoll(watched, 2, wait_for, nullptr) <= 0) return false;
  // A closed connection reads as the end of the display (Xlib's I/O error).
  x_readable_ = (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return (watched[1].revents & POLLIN) != 0 && signals_.Arrived();
}

int XSaverRun::Run() {
  if (signals_.Descriptor() < 0) return Fail(StartupFailure::NoEndSignals, std::string("signalfd failed: ") + std::strerror(signals_.Error()));
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return Fail(StartupFailure::NoDisplay, "DISPLAY is not set");
    return Fail(StartupFailure::NoDisplay, std::string("no X server answers at DISPLAY=") + name);
  }
  InstallXErrorHandlers(program_);

  std::string why;
  if (!ChooseWindow(why)) return Fail(StartupFailure::NotAWindow, why);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
    return Fail(StartupFailure::NotAWindow, Hex(window_) + " is not a window on the display " + DisplayString(display_));
  }
  if (why = ImageSender::Unsupported(attributes.visual); !why.empty()) return Fail(StartupFailure::CannotDraw, why);
  ErrorLog().watched_window = window_;
  // Events anyone may select: the window's size and its uncovered parts.
  // Input is the host's (a button press selected by another client would
  // even refuse us).
  XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);

  const double dpi = XftDpi(display_);
  driver_ = std::make_unique<EventDriver>(form_, attributes.width, attributes.height, TwipsPerPixel(dpi));
  sender_ = std::make_unique<ImageSender>(display_, window_, attributes.visual, attributes.depth);
  plan_.Resize(attributes.width, attributes.height);
  sender_->Resize(attributes.width, attributes.height);

  driver_->Load(Now());
  if (driver_->UnloadRequested()) return 0;
  // A host's window is on screen already (or will be, by the host's doing);
  // a window of our own counts as shown once the server maps it.
  if (own_window_) {
    XMapWindow(display_, window_);
  } else {
    // Shown, as a window that has just been mapped: the whole of it is
    // painted on the first frame, whatever the host left in it.
    driver_->Exposed(driver_->TheCanvas().Bounds());
    driver_->Shown(Now());
  }

  for (;;) {
    if (x_readable_) XEventsQueued(display_, QueuedAfterReading);
    while (XEventsQueued(display_, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      HandleEvent(event);
    }
    if (ended_) return 0;
    if (ErrorLog().watched_window_gone) {
      std::fprintf(stderr, "%s: the window %s is gone\n", program_, Hex(window_).c_str());
      return 1;
    }
    driver_->TickIfDue(Now());
    if (driver_->UnloadRequested()) return 0;
    Present();
    XFlush(display_);
    if (Wait()) return 0;
  }
}

}  // namespace

// One process draws one window (a host runs one process per monitor), so
// one form.
int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* /*title*/, int argc, char** argv) {
  const SaverOptions options = ParseSaverOptions(argc, argv);
  if (options.outcome == SaverOptions::Outcome::Help) {
    std::fputs(SaverUsage(program_name).c_str(), stdout);
    return 0;
  }
  if (options.outcome == SaverOptions::Outcome::Bad) {
    std::fprintf(stderr, "%s: %s\n%s", program_name, options.error.c_str(), SaverUsage(program_name).c_str());
    return 2;
  }
  const std::unique_ptr<Form> form = make_form();
  XSaverRun run(*form, program_name, options);
  return run.Run();
}
