#pragma once

#include <cstdint>
#include <optional>

#include "platform/kit/pixel_rect.h"
#include "platform/kit/running_window.h"

// What the placement asks of the window manager and reads back from it
// about the window (WindowManager on X11; a stand-in in the tests).
// Rectangles are pixels on the root window.
class PlacementPeer {
 public:
  // A window manager manages the screen.
  virtual bool Present() const = 0;
  // It says it has maximized states at all (_NET_SUPPORTED).
  virtual bool SupportsMaximized() const = 0;
  // The monitor that holds `window` (its centre; the primary monitor where
  // it lies on none).
  virtual PixelRect MonitorOf(const PixelRect& window) const = 0;
  // The area windows may cover on that monitor.
  virtual PixelRect WorkArea(const PixelRect& window) const = 0;
  // False once the window manager has said which actions it allows the
  // window and maximizing is not among them.
  virtual bool AllowsMaximize() const = 0;
  // The window's state has both maximized states (which may still be the
  // window's own request).
  virtual bool ReportsMaximized() const = 0;
  // Asks for the window's top-left corner at `x`, `y` and its client area
  // at `client_width` x `client_height` (a configure request: the window
  // manager decides where the frame goes).
  virtual void Place(int x, int y, int client_width, int client_height) const = 0;
  // Fixes the client area at one size, or takes the fixed size back.
  virtual void FixSize(int width, int height) const = 0;
  virtual void FreeSize() const = 0;
  // Asks for the maximized state; `afresh`, taken away first.
  virtual void AskMaximized(bool afresh) const = 0;

 protected:
  ~PlacementPeer() = default;
};

// Where a maximized desktop window goes, and keeping it there, as a small
// state machine. The port tells it when the window is mapped, when a window
// manager arrives, leaves or is replaced, when the work area changes, and
// after every pass of events how the window lies now (Follow). The port
// draws the first frame once the window has its size (HasSize), or a short
// while after the map, whichever comes first, and follows the sizes granted
// later.
//
// A window whose size is fixed (a tool window) goes through these states;
// each row is one thing seen in one state, what is done, and the next state:
//
//   state             seen                                      done                                next
//   ----------------  ----------------------------------------  ----------------------------------  ----------------
//   (start)           no window manager, or one without          fill the work area                  AwaitingFill
//                     maximized states
//   (start)           one with maximized states                  free the size, ask for maximized    AwaitingMaximize
//   AwaitingMaximize  a new size that looks maximized, and the   fix the size granted; its place is  HeldMaximized
//                     state or the work area covered exactly     the grant's
//                     (adopted: any size that looks maximized,
//                     with the state, unchanged for 150 ms)
//   AwaitingMaximize  maximizing not allowed, or the wait over:  fix the size it has; its place is   HeldMaximized
//                     a new size that looks maximized and lies   the grant's
//                     in the work area, without the state
//                     (Enlightenment leaves it out)
//   AwaitingMaximize  maximizing not allowed, or no grant in     fill the work area                  AwaitingFill
//                     time
//   AwaitingFill      the place asked                           -                                   Filled
//   AwaitingFill      the size asked elsewhere, the first time   ask again less that offset          AwaitingFill
//   AwaitingFill      not there in time, the first time          ask again                           AwaitingFill
//   AwaitingFill      not there in time again                    keep what it has, fixed at its size Filled
//   HeldMaximized     the client area where the grant put it,    the grant's rectangle is the frame  HeldMaximized
//                     another frame or no state                  round it
//   HeldMaximized     moved, still maximized at its size, its    the new place is the grant's        HeldMaximized
//                     frame still over the grant's rectangle
//   HeldMaximized     another size (granted against the fixed    fill the grant's rectangle          AwaitingFill
//                     one), or moved off the grant's rectangle
//   HeldMaximized     the maximized state taken away             ask for it again                    AwaitingReturn
//   HeldMaximized     ... and maximizing no longer allowed       fill the grant's rectangle          AwaitingFill
//   AwaitingReturn    maximized again, its size unchanged for    as in HeldMaximized                 HeldMaximized
//                     150 ms
//   AwaitingReturn    not maximized again in time                fill the grant's rectangle          AwaitingFill
//   Filled            moved or resized                           fill again                          AwaitingFill
//   Filled            within 3 s of a window manager's arrival,  fill again                          AwaitingFill
//                     another work area (a bar that came after
//                     it, with a strut and no _NET_WORKAREA)
//   Filled            maximized by the window manager            start again                         (start)
//   any               a window manager arrives, leaves or is     start again, as at the map          (start)
//                     replaced
//   any               the work area changes                      start again (once a grant is in)    (start)
//
// Filling asks for the frame's top-left corner on the area's, less the
// offset the window manager applied last time, with the client area the
// area less the frame; the area is the work area, cut to the grant's outer
// rectangle where this window manager granted a maximize (so a shelf that
// reserves no strut, under a work area that is not published, stays clear). A state the window manager leaves as the window asked for
// it (i3 4.24) grants nothing: a grant is a new size whose client area lies
// on its monitor and whose frame spans the work area's width or height.
//
// A window whose size is not fixed only asks for the maximized state and is
// settled once it is granted or the wait runs out. Times are nanoseconds on
// the port's clock; rectangles are pixels on the root window.
class MaximizedPlacement {
 public:
  MaximizedPlacement(const PlacementPeer& wm, bool fixes_size) : wm_(wm), fixes_size_(fixes_size) {}

  // The window was first mapped; `client` and `frame` are how it lies now,
  // the normal size the one it had before the maximized state was asked for
  // (another size is the maximize arriving).
  void Mapped(std::int64_t now, const PixelRect& client, const WindowFrame& frame, int normal_width,
              int normal_height);
  // A window manager arrived, left or was replaced: the same requests as at
  // the map. One adopting the window may first fit it to the screen, then
  // maximize it: a new size must stay a while before it is taken.
  void ManagerChanged(std::int64_t now, const PixelRect& client, const WindowFrame& frame);
  // The work area changed.
  void WorkAreaChanged(std::int64_t now);
  // How the window lies now (after each pass of events, and at the
  // deadline): takes the step the table above has for it.
  void Follow(std::int64_t now, const PixelRect& client, const WindowFrame& frame);

  // The window has its place (it may still be moved, and is then put back).
  bool Settled() const;
  // The window has the size it is to be shown at, granted or filled (its
  // place may still be corrected).
  bool HasSize() const;
  // When Follow must be called again if no event comes first.
  std::optional<std::int64_t> Deadline() const;

 private:
  enum class State { AwaitingMaximize, AwaitingFill, HeldMaximized, AwaitingReturn, Filled };

  void Begin(std::int64_t now, bool adopted);
  void FollowMaximize(std::int64_t now);
  void FollowFill(std::int64_t now);
  void FollowHeld(std::int64_t now);
  void FollowReturn(std::int64_t now);
  void FollowFilled(std::int64_t now);
  // Fixes the size where it has the grant's.
  void Hold();
  // Asks for `area`, frame included (fixed at that size where the size is
  // fixed).
  void Fill(std::int64_t now, const PixelRect& area);
  // The work area, cut to the grant's rectangle where there is one.
  PixelRect FillArea() const;
  // A filled window's work area is looked at again now (kAreaWatch).
  bool WatchesArea(std::int64_t now) const;
  // The client area lies on its monitor and the frame spans the work
  // area's width or height: what a maximize gives, and no state left as
  // asked, or a fit to the screen, does.
  bool LooksMaximized() const;
  PixelRect Outer() const;
  std::int64_t MaximizeWait() const;

  const PlacementPeer& wm_;
  const bool fixes_size_;
  State state_ = State::AwaitingMaximize;
  bool adopted_ = false;  // started again on the running window
  bool area_changed_ = false;  // the work area changed while a maximize was on its way
  bool refilled_ = false;  // the fill was asked again after the first went unanswered
  bool corrected_ = false;  // the fill was asked again, offset by where the first went
  // The window's maximized state, where it has one, is older than the last
  // fill: the window manager left it as asked, it maximized nothing.
  bool state_as_asked_ = false;
  // What the window manager did to the corner last asked for: the outer
  // top-left corner where it put the window, less the one that was wanted.
  int offset_x_ = 0;
  int offset_y_ = 0;
  int reference_width_ = 0;  // the client size before the maximize was asked for
  int reference_height_ = 0;
  std::int64_t asked_at_ = 0;  // the last request of the state the window is in
  std::int64_t resized_at_ = 0;  // when the client area last changed size
  std::int64_t followed_at_ = 0;  // the last Follow
  std::int64_t started_at_ = 0;  // when the placement last started (at the map, or again)
  std::int64_t area_looked_at_ = 0;  // when the work area was last looked at again
  PixelRect client_;
  WindowFrame frame_;
  // The outer rectangle, frame included, that this window manager's
  // maximize gave; empty when it gave none.
  PixelRect grant_;
  // The client area as the grant left it.
  PixelRect granted_client_;
  // Where the outer rectangle belongs, and the area the last fill was for.
  PixelRect target_;
  PixelRect fill_area_;
  // The last fill asked for: the corner and the client area's size.
  PixelRect asked_;
  // The client size fixed in the size hints.
  int fixed_width_ = 0;
  int fixed_height_ = 0;
  // The outer rectangle last acted on, so that one the window manager
  // insists on is not asked again and again.
  PixelRect acted_on_;
};
