// The X screen-saver port: a form drawn into a window a screen-saver host
// (xscreensaver, MATE's saver, a settings preview) gives the saver, or into a
// window of its own to try it out. The window is not ours, so the saver only
// reads its size and visual, follows its changes and draws into it; it never
// maps, moves, resizes or sets properties on it. Input belongs to the host,
// which ends the saver with a signal.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kit/startup_failure.h"
#include "platform/kit/window_id.h"
#include "platform/kit/units.h"
#include "platform/x11/client_window.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/x_port.h"
#include "platform/x11/x_resources.h"

namespace {

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

class XSaverPort final : public XPort {
 public:
  XSaverPort(const char* program, const XSaverTarget& target)
      : XPort(program, {SIGTERM, SIGINT, SIGHUP}), target_(target) {}
  ~XSaverPort();

  // Finds or makes the window and adds it to the runner; false once the failure is
  // reported.
  bool Open(Runner& runner, Form& form);
  int Fail(StartupFailure kind, const std::string& detail) const { return ReportStartupFailure(program_, kind, detail); }
  // 1 after a line on stderr when the host's window went away.
  std::optional<int> WindowGone() const;

  void Show(std::size_t window) override;

 private:
  bool ChooseWindow(std::string& why);
  void OpenOwnWindow(const FormProperties& properties);
  void HandleEvent(Runner& runner, const XEvent& event) override;

  XSaverTarget target_;
  Window window_ = 0;
  bool own_window_ = false;
  std::optional<ClientWindow> client_;  // a window of its own
};

XSaverPort::~XSaverPort() {
  if (own_window_ && TheDisplay() != nullptr) XDestroyWindow(TheDisplay(), window_);
}

bool XSaverPort::ChooseWindow(std::string& why) {
  switch (target_.kind) {
    case XSaverTarget::Kind::WindowId:
      window_ = target_.window_id;
      return true;
    case XSaverTarget::Kind::Root:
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
        window_ = DefaultRootWindow(TheDisplay());
      }
      return true;
    case XSaverTarget::Kind::OwnWindow:
      return true;
  }
  return false;
}

void XSaverPort::OpenOwnWindow(const FormProperties& properties) {
  Display* display = TheDisplay();
  // The size the form has when not maximized, at the desktop's DPI, at
  // which it is drawn too.
  const double twips = TwipsPerPixel(XftDpi(display));
  const int width = std::max(1, PixelsOfTwips(properties.width, twips));
  const int height = std::max(1, PixelsOfTwips(properties.height, twips));
  const int screen = DefaultScreen(display);
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
  own_window_ = true;
  client_.emplace(display, window_);
  client_->Identify(properties.caption, program_, nullptr);
}

bool XSaverPort::Open(Runner& runner, Form& form) {
  std::string why;
  if (!ChooseWindow(why)) {
    Fail(StartupFailure::NotAWindow, why);
    return false;
  }
  if (target_.kind == XSaverTarget::Kind::OwnWindow) OpenOwnWindow(form.Properties());
  Display* display = TheDisplay();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window_, &attributes) == 0) {
    Fail(StartupFailure::NotAWindow, Hex(window_) + " is not a window on the display " + DisplayString(display));
    return false;
  }
  if (why = ImageSender::Unsupported(attributes.visual); !why.empty()) {
    Fail(StartupFailure::CannotDraw, why);
    return false;
  }
  ErrorLog().watched_window = window_;
  // Events anyone may select: the window's size and its uncovered parts.
  // Input is the host's (a button press selected by another client would
  // even refuse us).
  XSelectInput(display, window_, StructureNotifyMask | ExposureMask);
  return AddRunnerWindow(runner, form, window_, attributes.visual, attributes.depth, attributes.width, attributes.height,
                 TwipsPerPixel(XftDpi(display)));
}

void XSaverPort::Show(std::size_t window) {
  // A window of our own counts as on screen once the server maps it; a
  // host's window is on screen already (or will be, by the host's doing).
  if (own_window_) {
    XMapWindow(TheDisplay(), window_);
    return;
  }
  TheRunner().OnScreen(window);
}

void XSaverPort::HandleEvent(Runner& runner, const XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.window == window_) {
        runner.Exposed(0, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
      }
      break;
    case ConfigureNotify:
      // A host resizes its window when a monitor changes; the root window
      // changes with the screen.
      if (event.xconfigure.window == window_) RunnerWindowResized(runner, 0, event.xconfigure.width, event.xconfigure.height);
      break;
    case MapNotify:
      if (event.xmap.window == window_) runner.OnScreen(0);
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_ && !own_window_) ErrorLog().watched_window_gone = true;
      break;
    case ClientMessage:
      if (client_ && client_->CloseAsked(event.xclient)) runner.End(0);
      break;
    default:
      break;
  }
  if (ErrorLog().watched_window_gone) runner.End(1);
}

std::optional<int> XSaverPort::WindowGone() const {
  if (!ErrorLog().watched_window_gone) return std::nullopt;
  std::fprintf(stderr, "%s: the window %s is gone\n", program_, Hex(window_).c_str());
  return 1;
}

}  // namespace

// One process draws one window (a host runs one process per monitor), so
// one form.
int RunX11Saver(MakeForm make_form, const char* program_name, const XSaverTarget& target, std::string& why) {
  XSaverPort port(program_name, target);
  if (const auto status = port.Start(why)) return *status;
  const std::unique_ptr<Form> form = make_form();
  Runner runner(port);
  if (!port.Open(runner, *form)) return 1;
  const int status = runner.Run();
  if (const auto gone = port.WindowGone()) return *gone;
  return status;
}
