// The X11 desktop port, its window: made from the form's property table,
// sized and placed as it will be shown, and the window manager told what it
// is (desktop_port.h).

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/icon.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/kit/window_request.h"
#include "platform/x11/desktop_port.h"
#include "platform/x11/x_resources.h"

XDesktopPort::~XDesktopPort() {
  if (window_ != 0 && TheDisplay() != nullptr) XDestroyWindow(TheDisplay(), window_);
}

void XDesktopPort::SetIcon() {
  std::vector<long> icon{kIconSize, kIconSize};
  for (const std::uint8_t grey : kIconGreyLevels) {
    icon.push_back(static_cast<long>(0xFF000000u | (std::uint32_t{grey} << 16) | (std::uint32_t{grey} << 8) | grey));
  }
  XChangeProperty(TheDisplay(), window_, Intern("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

// What a fixed tool window has: a title bar with the caption, the window
// menu and a close box, no sizing handles, and the minimize and maximize
// buttons its table asks for. Resizing and maximizing stay among the
// functions of a window shown maximized until it has its full size, since
// without them no window manager would maximize it; the size is fixed
// afterwards (WindowManager::FixSize). Without a border: nothing.
void XDesktopPort::SetToolWindowDecorations(const FormProperties& properties) {
  // The Motif window manager hints: flags, functions, decorations, input mode, status.
  constexpr long kFunctionsGiven = 1L << 0, kDecorationsGiven = 1L << 1;
  constexpr long kResize = 1L << 1, kMove = 1L << 2, kMinimize = 1L << 3, kMaximize = 1L << 4, kClose = 1L << 5;
  constexpr long kBorder = 1L << 1, kTitle = 1L << 3, kMenu = 1L << 4;
  long functions = kMove | kClose;
  if (properties.min_button) functions |= kMinimize;
  if (properties.max_button || properties.window_state == WindowState::Maximized) functions |= kResize | kMaximize;
  long hints[5] = {kFunctionsGiven | kDecorationsGiven, functions, kBorder | kTitle | kMenu, 0, 0};
  if (properties.border_style == BorderStyle::BSNone) {
    hints[0] = kDecorationsGiven;
    hints[2] = 0;
  }
  const Atom motif = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(TheDisplay(), window_, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                  5);
}

void XDesktopPort::SetProperties(const FormProperties& properties) {
  Display* display = TheDisplay();
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  IdentifyTopLevel(window_, properties.caption, &wm_hints);
  const bool tool_window = properties.border_style == BorderStyle::FixedToolWindow;
  const Atom type = Intern(tool_window ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(display, window_, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  // The states it is mapped with.
  std::vector<Atom> states;
  if (!properties.show_in_taskbar) {
    states.push_back(Intern("_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(Intern("_NET_WM_STATE_SKIP_PAGER"));
  }
  // Maximized from the first moment: a window manager maps it so, and one
  // that adopts it later reads the state here. Its normal size and place
  // stay in the size hints, for a window manager to restore it to.
  if (wants_maximize_) {
    states.push_back(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
    states.push_back(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
  }
  if (full_screen_) states.push_back(Intern("_NET_WM_STATE_FULLSCREEN"));
  XChangeProperty(display, window_, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  if (properties.icon) SetIcon();
  if (tool_window || properties.border_style == BorderStyle::BSNone) {
    SetToolWindowDecorations(properties);
  }
  frame_extents_ = Intern("_NET_FRAME_EXTENTS");
  wm_state_ = Intern("WM_STATE");
}

void XDesktopPort::TakeFocus() {
  // No window manager gives the focus to a window it does not manage.
  if (unmanaged_full_screen_) {
    XSetInputFocus(TheDisplay(), window_, RevertToParent, CurrentTime);
    return;
  }
  wm_->Activate();
}

void XDesktopPort::CheckShown() {
  shown_checked_ = true;
  if (full_screen_ && !unmanaged_full_screen_ && wm_->Present() &&
      (client_x_ != monitor_.x || client_y_ != monitor_.y || width_ != monitor_.width || height_ != monitor_.height)) {
    wm_->AskFullScreen(true);
  }
}

// The size and place when not maximized are the outer ones, frame and title
// bar included, in twips at the desktop's DPI: the drawing area is what is
// left inside the frame the window manager says it will add. The frame is
// asked for, not awaited: until it is known (it may come before the map, or
// with it), the drawing area is the whole outer size.
void XDesktopPort::PlaceNormally(const FormProperties& properties, double twips_per_pixel) {
  Display* display = TheDisplay();
  const WindowRequest request = ResolveWindow(properties, twips_per_pixel);
  normal_outer_width_ = request.normal_width;
  normal_outer_height_ = request.normal_height;
  wm_->RequestFrame();
  if (const auto frame = FrameExtents(display, window_)) frame_ = *frame;
  // Centred on the primary monitor: on two, the middle of the whole screen
  // is the seam between them.
  const PixelRect primary = Monitors(display).front();
  normal_x_ = primary.x + (primary.width - normal_outer_width_) / 2;
  normal_y_ = primary.y + (primary.height - normal_outer_height_) / 2;
  positioned_ = properties.start_up_position != StartUpPosition::WindowsDefault;
  SetNormalSize();
  // Later changes of the size reach the runner as configures.
  width_ = normal_width_;
  height_ = normal_height_;
}

void XDesktopPort::SetNormalSize() {
  Display* display = TheDisplay();
  normal_width_ = std::max(1, normal_outer_width_ - frame_.left - frame_.right);
  normal_height_ = std::max(1, normal_outer_height_ - frame_.top - frame_.bottom);
  XSizeHints hints{};
  hints.flags = PSize | PWinGravity;
  hints.width = normal_width_;
  hints.height = normal_height_;
  hints.win_gravity = NorthWestGravity;
  if (positioned_) {
    // Where the program asks to be: the window manager puts the frame's
    // top-left corner there.
    hints.flags |= USPosition;
    hints.x = normal_x_;
    hints.y = normal_y_;
    XMoveResizeWindow(display, window_, normal_x_, normal_y_, static_cast<unsigned>(normal_width_),
                      static_cast<unsigned>(normal_height_));
    client_x_ = normal_x_ + frame_.left;
    client_y_ = normal_y_ + frame_.top;
  } else {
    XResizeWindow(display, window_, static_cast<unsigned>(normal_width_), static_cast<unsigned>(normal_height_));
  }
  XSetWMNormalHints(display, window_, &hints);
}

bool XDesktopPort::Open(Runner& runner, Form& form) {
  Display* display = TheDisplay();
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  if (const std::string why = ImageSender::Unsupported(visual); !why.empty()) {
    ReportStartupFailure(program_, StartupFailure::CannotDraw, why);
    return false;
  }
  const FormProperties& properties = form.Properties();
  const double twips_per_pixel = TwipsPerPixel(XftDpi(display));
  const WindowRequest request = ResolveWindow(properties, twips_per_pixel);
  full_screen_ = request.placement == Placement::FullScreen;
  shown_checked_ = !full_screen_;  // only a full-screen window is looked at again after its map
  wants_maximize_ = request.placement == Placement::Maximized;

  // A full-screen window covers the primary monitor (the screen a desktop's
  // full-screen window means when nothing else is said) from the start, so
  // Load already sees its size, and a window manager makes it full screen
  // on the monitor it is on; any other starts at its normal size.
  monitor_ = Monitors(display).front();
  width_ = full_screen_ ? monitor_.width : request.normal_width;
  height_ = full_screen_ ? monitor_.height : request.normal_height;
  const int x = full_screen_ ? monitor_.x : 0;
  const int y = full_screen_ ? monitor_.y : 0;
  client_x_ = x;
  client_y_ = y;
  XSetWindowAttributes attributes{};
  // Black until the canvas is drawn, and where the server uncovers a part
  // of the window before the next frame reaches it: never what was behind.
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.border_pixel = 0;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                          KeymapStateMask | PropertyChangeMask;
  // A window manager that knows no full-screen state and ignores the Motif
  // hints (twm) would frame the window and have the user place it by hand:
  // it is kept out of its hands, as other full-screen programs there are.
  unmanaged_full_screen_ =
      full_screen_ && WindowManager::RedirectHeld(display) && !WindowManager::SupportsFullScreen(display);
  attributes.override_redirect = unmanaged_full_screen_ ? True : False;
  window_ = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 0, depth, InputOutput, visual,
                          CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask | CWOverrideRedirect, &attributes);
  if (window_ == 0) {
    ReportStartupFailure(program_, StartupFailure::NoWindow, "XCreateWindow failed");
    return false;
  }
  // A held key repeats as presses alone, not as releases and presses, so a
  // key held when the focus arrives stays one that does not count.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  wm_.emplace(display, window_);
  // Watched before the window manager is first asked for, so that one
  // arriving from now on is seen.
  wm_->WatchRoot();
  manager_check_window_ = wm_->CheckWindow();
  SetProperties(properties);
  frame_ = {};
  if (request.decorations != Decorations::Frameless) PlaceNormally(properties, twips_per_pixel);
  fixes_size_ = wants_maximize_ && properties.border_style == BorderStyle::FixedToolWindow;
  if (wants_maximize_) {
    placement_.emplace(*wm_, fixes_size_);
    if (manager_check_window_ == 0) {
      // Nobody will maximize it: it opens over the work area, so that the
      // first frame is already drawn at that size.
      const PixelRect area = wm_->WorkArea({client_x_, client_y_, width_, height_});
      client_x_ = area.x;
      client_y_ = area.y;
      width_ = area.width;
      height_ = area.height;
      XMoveResizeWindow(display, window_, area.x, area.y, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    }
  }
  if (!AddRunnerWindow(runner, form, window_, visual, depth, width_, height_, twips_per_pixel)) return false;
  runner.FrameChanged(0, frame_);
  return true;
}

void XDesktopPort::Show(std::size_t /*window*/) {
  XMapWindow(TheDisplay(), window_);
}
