#pragma once

// The X11 desktop port: a form in a top-level window of its own, made from
// its property table with the window manager's conventions (ICCCM and EWMH):
// title, class, icon, type and states, Motif decorations, WM_DELETE_WINDOW
// and _NET_WM_PING. A maximized window is maximized from its first moment (a
// tool window then fixed there, MaximizedPlacement), also where no window
// manager runs yet; a borderless maximized one is full screen on its
// monitor, and where a window manager runs that knows no full-screen state
// (twm) it is an override-redirect window over the monitor that takes the
// keyboard itself. A window manager that arrives or is replaced later finds
// the same requests. No call waits for the window manager: the window is
// drawn from its first map at the size it has, and follows what is granted
// later (the first frame waits at most kFirstFrameWait for a maximize on its
// way); a window it never maps leaves the program running, drawing once it
// is shown.
//
// Made from the form's properties in desktop_window_build.cpp; its events
// translated in desktop_window.cpp.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

#include "platform/form/form.h"
#include "platform/kit/runner.h"
#include "platform/x11/client_window.h"
#include "platform/x11/monitor_geometry.h"
#include "platform/x11/placement.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/x_properties.h"
#include "platform/x11/x_port.h"

class XDesktopPort final : public XPort {
 public:
  explicit XDesktopPort(const char* program) : XPort(program) {}
  ~XDesktopPort();

  // Makes the window, sized and placed as it will be shown, and adds its
  // runner's window; false once the failure is reported (or, for memory
  // refused, told to the runner, which reports it).
  bool Open(Runner& runner, Form& form);
  void Show(std::size_t window) override;

 private:
  Atom Intern(const char* name) const { return XInternAtom(TheDisplay(), name, False); }
  void SetProperties(const FormProperties& properties);
  void SetIcon();
  void SetToolWindowDecorations(const FormProperties& properties);
  void PlaceNormally(const FormProperties& properties, double twips_per_pixel);
  // The normal (restore) size: the outer size less the frame known now,
  // asked of the server (the configure that follows tells the runner).
  void SetNormalSize();
  // A program's new window gets the keyboard: asked of the window manager,
  // or set directly where there is none or it does not manage the window.
  void TakeFocus();
  // A while after the first map: a full-screen window that is not over its
  // monitor asks for the state once more (awesome places one that is full
  // screen at map time below its bar, one asking afterwards at 0,0).
  void CheckShown();
  static constexpr std::int64_t kShownCheckDelay = 200'000'000;
  // How long after the map the first frame waits for a maximize on its way
  // (every window manager tried that grants one does so within 21 ms of the
  // map), so that the picture starts at its size; one that never comes
  // holds it up no longer than this, so that the first picture still comes
  // within 100 ms of the start where nothing maximizes (sway's Xwayland maps
  // the window some 45 ms after the exec).
  static constexpr std::int64_t kFirstFrameWait = 40'000'000;

  void HandleEvent(Runner& runner, const XEvent& event) override;
  void AfterEvents(Runner& runner) override;
  std::optional<std::int64_t> OwnDeadline() const override;
  void Configured(Runner& runner, const XConfigureEvent& event);
  // The window was mapped.
  void Mapped();
  // The focus and the keys, posted as they come (the runner decides which count).
  void Keyboard(Runner& runner, const XEvent& event);
  void PropertyChanged(Runner& runner, const XEvent& whole);
  void ReadFrame(Runner& runner);
  bool Iconic() const;
  // A window manager arrived, left or was replaced.
  void ManagerChanged(Runner& runner);
  // The window as it lies now, frame included.
  PixelRect Client() const { return {client_x_, client_y_, width_, height_}; }

  Window window_ = 0;
  int width_ = 0;
  int height_ = 0;
  int client_x_ = 0;  // the drawing area's top-left corner on the root
  int client_y_ = 0;
  WindowFrame frame_;
  bool full_screen_ = false;
  // Full screen with no window manager's help: override-redirect.
  bool unmanaged_full_screen_ = false;
  // The primary monitor, which a full-screen window covers.
  PixelRect monitor_;
  // A full-screen window first shown elsewhere than over its monitor
  // (awesome puts one full screen at map time below its bar) asks once more.
  std::int64_t mapped_at_ = 0;
  bool shown_checked_ = false;
  bool wants_maximize_ = false;
  // The outer size when not maximized, and the client size within it.
  int normal_outer_width_ = 0;
  int normal_outer_height_ = 0;
  int normal_width_ = 0;
  int normal_height_ = 0;
  // Where the frame's top-left corner goes when not maximized, where the
  // program asks for a place at all.
  bool positioned_ = false;
  int normal_x_ = 0;
  int normal_y_ = 0;
  bool ever_mapped_ = false;
  Atom frame_extents_ = 0;
  Atom wm_state_ = 0;
  std::optional<WindowManager> wm_;
  // The window manager's check window last seen on the root (0: none).
  unsigned long manager_check_window_ = 0;
  // A maximized tool window is fixed at its maximized size and kept there.
  bool fixes_size_ = false;
  std::optional<MaximizedPlacement> placement_;
};
