// The X screen-saver port: a form drawn into a window a screen-saver host
// (xscreensaver, MATE's saver, a settings preview) gives the saver, or into a
// window of its own to try it out. The window is not ours, so the saver only
// reads its size and visual, follows its changes and draws into it; it never
// maps, moves, resizes or sets properties on it. Input belongs to the host,
// which ends the saver with a signal; in a window of its own the saver hears
// the keys, the buttons, the wheel and the pointer, and the runner ends it
// on them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kit/startup_failure.h"
#include "platform/kit/window_id.h"
#include "platform/kit/units.h"
#include "platform/kit/window_request.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/x_key_codes.h"
#include "platform/x11/x_port.h"
#include "platform/x11/x_resources.h"

namespace {

class XSaverPort final : public XPort {
 public:
  XSaverPort(const char* program, const XSaverTarget& target)
      : XPort(program), target_(target) {}
  ~XSaverPort();

  // Finds or makes the window and adds it to the runner; false once the failure is
  // reported.
  bool Open(Runner& runner, Form& form);
  int Fail(StartupFailure kind, const std::string& detail) const { return ReportStartupFailure(program_, kind, detail); }

  void Show(std::size_t window) override;

 private:
  bool ChooseWindow(std::string& why);
  void OpenOwnWindow(const FormProperties& properties);
  void HandleEvent(Runner& runner, const XEvent& event) override;
  // A request about the window failed as about a window that no longer
  // exists (it may have gone before any event about it could be selected).
  void AfterEvents(Runner& runner) override;

  XSaverTarget target_;
  Window window_ = 0;
  bool own_window_ = false;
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
          why = "XSCREENSAVER_WINDOW is not a window id: " + Quoted(named);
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
  const WindowRequest request = ResolveWindow(properties, TwipsPerPixel(XftDpi(display)));
  const int width = request.normal_width;
  const int height = request.normal_height;
  const int screen = DefaultScreen(display);
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
  own_window_ = true;
  IdentifyTopLevel(window_, properties.caption, nullptr);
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
    Fail(StartupFailure::NotAWindow,
         WindowIdText(window_) + " is not a window on the display " + DisplayString(display));
    return false;
  }
  if (attributes.c_class == InputOnly) {
    Fail(StartupFailure::CannotDraw, WindowIdText(window_) + " is an input-only window, which shows no pixels");
    return false;
  }
  if (why = ImageSender::Unsupported(attributes.visual); !why.empty()) {
    Fail(StartupFailure::CannotDraw, why);
    return false;
  }
  ErrorLog().watched_window = window_;
  // Events anyone may select: the window's size and its uncovered parts.
  // A host's input is the host's (a button press selected by another client
  // would even refuse us); a window of our own hears the user.
  long events = StructureNotifyMask | ExposureMask;
  if (own_window_) events |= KeyPressMask | ButtonPressMask | PointerMotionMask | FocusChangeMask;
  XSelectInput(display, window_, events);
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
  TheRunner().Shown(window);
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
      if (event.xmap.window == window_) runner.Shown(0);
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) ErrorLog().watched_window_gone = true;
      break;
    case KeyPress: {
      auto key = const_cast<XKeyEvent&>(event.xkey);
      runner.KeyDown(0, KeyCodeOfKeysym(XLookupKeysym(&key, 0)), 0);
      break;
    }
    case ButtonPress:
      // Buttons 4 to 7 are the wheel's turns, up, down, left and right.
      if (event.xbutton.button >= Button4 && event.xbutton.button <= Button5 + 2) {
        runner.Wheel(0);
      } else {
        runner.Button(0);
      }
      break;
    case MotionNotify:
      runner.PointerMoved(0, event.xmotion.x, event.xmotion.y);
      break;
    case FocusIn:
      runner.FocusGained(0, {});
      break;
    case FocusOut:
      runner.FocusLost(0);
      break;
    default:
      break;
  }
}

void XSaverPort::AfterEvents(Runner& runner) {
  if (!ErrorLog().watched_window_gone) return;
  // Our own window is not destroyed a second time.
  own_window_ = false;
  runner.WindowGone(0, WindowIdText(window_));
}

}  // namespace

// One process draws one window (a host runs one process per monitor), so
// one form.
int RunX11Saver(MakeForm make_form, const char* program_name, const XSaverTarget& target, std::string& why) {
  XSaverPort port(program_name, target);
  if (const auto status = port.Start(why)) return *status;
  const std::unique_ptr<Form> form = make_form();
  Runner runner(port, target.kind == XSaverTarget::Kind::OwnWindow ? RunKind::SaverShowingItself : RunKind::SaverInHostWindow,
                program_name);
  // A failure the runner was told of (the memory refused) it reports itself.
  if (!port.Open(runner, *form)) return runner.Ended() ? runner.Run() : 1;
  return runner.Run();
}
