// The X11 desktop port, its events: what the server and the window manager
// say about the window (configures, maps, properties, the focus and the
// keys, the close command) in the runner's words, and the placement kept up
// to date with them. The window itself is made in desktop_window_build.cpp.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/key_shift.h"
#include "platform/kit/window_id.h"
#include "platform/x11/desktop_port.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x_key_codes.h"

namespace {

// KeyDown's shift argument from an X event's modifier state.
int ShiftOfState(unsigned state) {
  return KeyShift((state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}

// The runner's code of a key event; Num Lock is Mod2, as the X servers'
// default keymaps have it.
int KeyCodeOfEvent(const XKeyEvent& event) {
  auto key = const_cast<XKeyEvent&>(event);
  return KeyCodeOfKey(XLookupKeysym(&key, 0), XLookupKeysym(&key, 1), (event.state & Mod2Mask) != 0);
}

}  // namespace

std::optional<std::int64_t> XDesktopPort::OwnDeadline() const {
  if (!ever_mapped_) return std::nullopt;
  std::optional<std::int64_t> deadline;
  if (placement_) deadline = placement_->Deadline();
  if (!shown_checked_) {
    const std::int64_t check = mapped_at_ + kShownCheckDelay;
    deadline = deadline ? std::min(*deadline, check) : check;
  }
  if (placement_ && !TheRunner().IsOnScreen(0)) {
    const std::int64_t first_frame = mapped_at_ + kFirstFrameWait;
    deadline = deadline ? std::min(*deadline, first_frame) : first_frame;
  }
  return deadline;
}

// The window is on the screen once it is mapped and has its size, or
// kFirstFrameWait after the map: the first frame is drawn at the size it has
// then, and a size the window manager grants later (a maximize that comes
// late, or never comes) is followed as it arrives.
void XDesktopPort::AfterEvents(Runner& runner) {
  if (!ever_mapped_) return;
  const std::int64_t now = Now();
  if (!shown_checked_ && now >= mapped_at_ + kShownCheckDelay) CheckShown();
  if (placement_ && !placement_->Settled()) {
    // While it is being placed, where the window is on the root is asked
    // each pass: a window manager that moves its frame says so to the
    // window only later, if at all (fvwm, as it maximizes at the map).
    Window child = 0;
    XTranslateCoordinates(TheDisplay(), window_, DefaultRootWindow(TheDisplay()), 0, 0, &client_x_, &client_y_,
                          &child);
  }
  if (placement_) placement_->Follow(now, Client(), frame_);
  if (!runner.IsOnScreen(0) && (!placement_ || placement_->HasSize() || now >= mapped_at_ + kFirstFrameWait)) {
    runner.Shown(0);
  }
}

void XDesktopPort::ManagerChanged(Runner& runner) {
  const unsigned long check = wm_->CheckWindow();
  if (check == manager_check_window_) return;
  manager_check_window_ = check;
  if (check == 0) {
    // The window is on the root again, unframed.
    frame_ = {};
    runner.FrameChanged(0, frame_);
  }
  if (full_screen_ && check != 0) wm_->AskFullScreen();
  if (!placement_ || !ever_mapped_) return;
  placement_->ManagerChanged(Now(), Client(), frame_);
}

void XDesktopPort::ReadFrame(Runner& runner) {
  if (const auto frame = FrameExtents(TheDisplay(), window_)) {
    frame_ = *frame;
    runner.FrameChanged(0, frame_);
    // The answer to the frame request, before the map: the normal size is
    // the outer one less this frame.
    if (!ever_mapped_ && normal_outer_width_ > 0) SetNormalSize();
  }
}

bool XDesktopPort::Iconic() const {
  const std::vector<unsigned long> state = PropertyLongs(TheDisplay(), window_, "WM_STATE");
  return !state.empty() && state[0] == IconicState;
}

void XDesktopPort::Configured(Runner& runner, const XConfigureEvent& event) {
  if (event.send_event) {
    // A window manager's own report gives the place on the root.
    client_x_ = event.x;
    client_y_ = event.y;
  } else {
    // The server's is relative to the parent, which a window manager's frame
    // may be: asked once per change.
    Window child = 0;
    XTranslateCoordinates(TheDisplay(), window_, DefaultRootWindow(TheDisplay()), 0, 0, &client_x_, &client_y_, &child);
  }
  if (event.width != width_ || event.height != height_) {
    width_ = event.width;
    height_ = event.height;
    RunnerWindowResized(runner, 0, width_, height_);
  }
}

void XDesktopPort::PropertyChanged(Runner& runner, const XEvent& whole) {
  const XPropertyEvent& event = whole.xproperty;
  if (event.window == window_) {
    if (event.atom == frame_extents_) ReadFrame(runner);
    // A fixed tool window is not minimized: it comes straight back.
    if (event.atom == wm_state_ && fixes_size_ && event.state == PropertyNewValue && Iconic()) wm_->Restore();
    return;
  }
  if (wm_->IsManagerChange(&whole)) ManagerChanged(runner);
  if (placement_ && ever_mapped_ && wm_->IsWorkAreaChange(&whole)) {
    placement_->Follow(Now(), Client(), frame_);
    placement_->WorkAreaChanged(Now());
  }
}

void XDesktopPort::HandleEvent(Runner& runner, const XEvent& event) {
  switch (event.type) {
    case Expose:
      runner.Exposed(0, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_) Configured(runner, event.xconfigure);
      break;
    case MapNotify:
      if (event.xmap.window == window_) Mapped();
      break;
    case PropertyNotify:
      PropertyChanged(runner, event);
      break;
    case DestroyNotify:
      // Another client destroyed the window (XDestroyWindow, xdotool
      // windowclose): there is nothing left to draw into, or to destroy.
      if (event.xdestroywindow.window == window_) {
        window_ = 0;
        runner.WindowGone(0, WindowIdText(event.xdestroywindow.window));
      }
      break;
    case FocusIn:
    case FocusOut:
    case KeymapNotify:
    case KeyPress:
    case KeyRelease:
      Keyboard(runner, event);
      break;
    default:
      break;  // the mouse and everything else: nothing
  }
}

void XDesktopPort::Mapped() {
  // The first map only: later ones (a restore, a window manager taking the
  // window over) change nothing of ours.
  if (ever_mapped_) return;
  ever_mapped_ = true;
  mapped_at_ = Now();
  // The maximized or full-screen state again, as a request: a window
  // manager that took the window over before reading the property still
  // hears it.
  if (placement_) placement_->Mapped(Now(), Client(), frame_, normal_width_, normal_height_);
  if (full_screen_) wm_->AskFullScreen();
  TakeFocus();
}

void XDesktopPort::Keyboard(Runner& runner, const XEvent& event) {
  switch (event.type) {
    case FocusIn:
      break;  // the keys then held follow at once, in KeymapNotify
    case FocusOut:
      runner.FocusLost(0);
      break;
    case KeymapNotify: {
      // Sent right after the focus arrives, with the keys down then, named
      // as their presses will be (Num Lock asked once, at the focus).
      XkbStateRec keyboard{};
      const bool num_lock = XkbGetState(TheDisplay(), XkbUseCoreKbd, &keyboard) == Success &&
                            (keyboard.locked_mods & Mod2Mask) != 0;
      std::vector<int> down;
      for (int code = 8; code < 256; ++code) {
        if ((event.xkeymap.key_vector[code / 8] >> (code % 8) & 1) == 0) continue;
        const auto key = static_cast<KeyCode>(code);
        down.push_back(KeyCodeOfKey(XkbKeycodeToKeysym(TheDisplay(), key, 0, 0),
                                    XkbKeycodeToKeysym(TheDisplay(), key, 0, 1), num_lock));
      }
      runner.FocusGained(0, down);
      break;
    }
    case KeyPress:
      runner.KeyDown(0, KeyCodeOfEvent(event.xkey), ShiftOfState(event.xkey.state));
      break;
    case KeyRelease:
      runner.KeyUp(0, KeyCodeOfEvent(event.xkey));
      break;
    default:
      break;
  }
}

int RunX11DesktopWindow(Form& form, const char* program_name, std::string& why) {
  XDesktopPort port(program_name);
  if (const auto status = port.Start(why)) return *status;
  Runner runner(port, RunKind::Desktop, program_name);
  // A failure the runner was told of (the memory refused) it reports itself.
  if (!port.Open(runner, form)) return runner.Ended() ? runner.Run() : 1;
  return runner.Run();
}
