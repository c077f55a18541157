#include "platform/x11/placement.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How long a maximize may take to arrive before the window is left as it
// is (or, when its size is fixed, made to fill the work area).
constexpr std::int64_t kMaximizeWait = 2'000'000'000;
// The same for a window to be fixed at its maximized size, on its first
// map. Measured (Debian 12 and 13, every window manager of the desktop
// tests): those that maximize it do so within 21 ms of the map; i3 4.24 has
// the states in _NET_SUPPORTED (it reports them of tiled windows) but never
// acts on a request for them, so only a wait tells it apart. The window is
// drawn meanwhile, at the size it has.
constexpr std::int64_t kFixedMapMaximizeWait = 250'000'000;
// How long the window manager may take to carry out a fill, or to give the
// maximized state back.
constexpr std::int64_t kFillWait = 1'000'000'000;
// How long a maximized size must stay before it is fixed: a window manager
// adopting a window may first fit it to the screen, then maximize it.
constexpr std::int64_t kSizeQuiet = 150'000'000;
// How long after a window manager arrives the work area is looked at again,
// and how often: one that publishes none (i3) brings its bar a moment after
// it adopts the window, and the bar's strut changes nothing on the root.
constexpr std::int64_t kAreaWatch = 3'000'000'000;
constexpr std::int64_t kAreaWatchStep = 200'000'000;
// The most a window manager's rule moves a window from the corner asked for,
// in pixels on either axis: a frame's width (seen: 1 to 31).
constexpr int kMostOffset = 64;

bool Contains(const PixelRect& outside, const PixelRect& inside) {
  return inside.x >= outside.x && inside.y >= outside.y && inside.Right() <= outside.Right() &&
         inside.Bottom() <= outside.Bottom();
}

bool CentreOn(const PixelRect& monitor, const PixelRect& window) {
  const int x = window.x + window.width / 2;
  const int y = window.y + window.height / 2;
  return x >= monitor.x && x < monitor.Right() && y >= monitor.y && y < monitor.Bottom();
}

}  // namespace

void MaximizedPlacement::Mapped(std::int64_t now, const PixelRect& client, const WindowFrame& frame,
                                int normal_width, int normal_height) {
  client_ = client;
  frame_ = frame;
  Begin(now, false);
  // A window manager that maximized the window as it mapped it (icewm) has
  // given it its new size already.
  reference_width_ = normal_width;
  reference_height_ = normal_height;
}

void MaximizedPlacement::ManagerChanged(std::int64_t now, const PixelRect& client, const WindowFrame& frame) {
  client_ = client;
  frame_ = frame;
  Begin(now, true);
}

void MaximizedPlacement::Begin(std::int64_t now, bool adopted) {
  adopted_ = adopted;
  area_changed_ = false;
  refilled_ = false;
  grant_ = {};
  granted_client_ = {};
  acted_on_ = {};
  reference_width_ = client_.width;
  reference_height_ = client_.height;
  asked_at_ = now;
  started_at_ = now;
  area_looked_at_ = now;
  if (!wm_.Present()) {
    // Nobody answers a maximize request: the window covers the work area
    // itself (a window manager arriving later reads the maximized state
    // from the window's own _NET_WM_STATE).
    frame_ = {};
    offset_x_ = offset_y_ = 0;
    Fill(now, FillArea());
    return;
  }
  if (!wm_.SupportsMaximized()) {
    // A window manager without maximized states (i3 4.22, herbstluftwm)
    // grants none, whatever the window's state says.
    Fill(now, FillArea());
    return;
  }
  // A size fixed earlier (by this placement, under no window manager or
  // another one) would keep the window manager from maximizing the window.
  if (fixes_size_) wm_.FreeSize();
  wm_.AskMaximized(adopted);
  state_ = State::AwaitingMaximize;
}

void MaximizedPlacement::WorkAreaChanged(std::int64_t now) {
  if (!fixes_size_) return;
  switch (state_) {
    case State::AwaitingMaximize:
      // The size on its way may be one for the old area (a window manager
      // that has just arrived, before its panel took its part).
      area_changed_ = true;
      return;
    case State::HeldMaximized:
    case State::AwaitingReturn:
      // What the window manager grants over the new work area.
      Begin(now, true);
      return;
    case State::AwaitingFill:
    case State::Filled:
      if (grant_.Empty()) {
        Fill(now, FillArea());
      } else {
        Begin(now, true);
      }
      return;
  }
}

void MaximizedPlacement::Follow(std::int64_t now, const PixelRect& client, const WindowFrame& frame) {
  followed_at_ = now;
  if (client.width != client_.width || client.height != client_.height) resized_at_ = now;
  client_ = client;
  frame_ = frame;
  switch (state_) {
    case State::AwaitingMaximize:
      FollowMaximize(now);
      return;
    case State::AwaitingFill:
      FollowFill(now);
      return;
    case State::HeldMaximized:
      FollowHeld(now);
      return;
    case State::AwaitingReturn:
      FollowReturn(now);
      return;
    case State::Filled:
      FollowFilled(now);
      return;
  }
}

std::int64_t MaximizedPlacement::MaximizeWait() const {
  // A window manager adopting the window may first fit it to the screen
  // and maximize it only later.
  return fixes_size_ && !adopted_ ? kFixedMapMaximizeWait : kMaximizeWait;
}

PixelRect MaximizedPlacement::Outer() const {
  return {client_.x - frame_.left, client_.y - frame_.top, client_.width + frame_.left + frame_.right,
          client_.height + frame_.top + frame_.bottom};
}

bool MaximizedPlacement::LooksMaximized() const {
  const PixelRect outer = Outer();
  const PixelRect area = wm_.WorkArea(client_);
  return Contains(wm_.MonitorOf(client_), client_) && (outer.width >= area.width || outer.height >= area.height);
}

PixelRect MaximizedPlacement::FillArea() const {
  const PixelRect area = wm_.WorkArea(client_);
  if (grant_.Empty()) return area;
  // What the grant covered of the work area: a frame that reached past it
  // (fluxbox's borders, icewm's title bar off the screen) is left out, and
  // a shelf the work area does not know of (Enlightenment's) stays clear.
  const PixelRect covered = Intersection(grant_, area);
  return covered.Empty() ? area : covered;
}

void MaximizedPlacement::FollowMaximize(std::int64_t now) {
  const bool resized = client_.width != reference_width_ || client_.height != reference_height_;
  const bool timed_out = now - asked_at_ >= MaximizeWait();
  if (!fixes_size_) {
    if (resized || timed_out) state_ = State::HeldMaximized;
    return;
  }
  if (adopted_ && now - std::max(resized_at_, asked_at_) < kSizeQuiet) return;
  const bool maximized = wm_.ReportsMaximized();
  // fvwm maximizes the window as it maps it and leaves both states out of
  // its _NET_WM_STATE: a frame that covers the work area exactly shows the
  // grant as well.
  const bool arrived = resized && LooksMaximized() && (maximized || Outer() == wm_.WorkArea(client_));
  // A window manager that adopts the window at the size it already has (one
  // replacing another) changes nothing to see: its state says it, once the
  // size has stayed a while after the request. On a first map the state may
  // still be the window's own request, which a window manager that never
  // maximizes it (sway's X11 windows) leaves in place for a while: there
  // only a new size is a grant.
  if (arrived || (adopted_ && maximized && LooksMaximized())) {
    Hold();
    if (area_changed_) Begin(now, true);
    return;
  }
  // Some window managers never maximize a window about to be fixed, and
  // some say so in the actions they allow it: it fills the work area. The
  // actions a window manager that has just adopted the window reads may
  // still be those its predecessor allowed the fixed window.
  if ((adopted_ || wm_.AllowsMaximize()) && !timed_out) return;
  // Enlightenment maximizes the window as asked, often without ever
  // putting the states in its _NET_WM_STATE: a new size that spans the
  // work area and stays inside it is its grant all the same (filling the
  // work area instead would lay the window under a shelf it does not
  // publish).
  if (resized && LooksMaximized() && Contains(wm_.WorkArea(client_), Outer())) {
    Hold();
    return;
  }
  Fill(now, FillArea());
}

void MaximizedPlacement::Hold() {
  // The size the window manager grants is the one kept: its frame may sit
  // partly off the screen so that the client area covers the work area
  // (icewm), which no size worked out from the frame extents gives.
  fixed_width_ = client_.width;
  fixed_height_ = client_.height;
  wm_.FixSize(fixed_width_, fixed_height_);
  granted_client_ = client_;
  grant_ = Outer();
  target_ = grant_;
  acted_on_ = grant_;
  state_ = State::HeldMaximized;
}

void MaximizedPlacement::Fill(std::int64_t now, const PixelRect& area) {
  area_changed_ = false;
  corrected_ = false;
  target_ = area;
  fill_area_ = area;
  const int width = area.width - frame_.left - frame_.right;
  const int height = area.height - frame_.top - frame_.bottom;
  asked_ = {area.x - offset_x_, area.y - offset_y_, width, height};
  if (fixes_size_) {
    fixed_width_ = width;
    fixed_height_ = height;
    wm_.FixSize(width, height);
  }
  wm_.Place(asked_.x, asked_.y, width, height);
  // A maximized state the window has now came without the work area (i3
  // 4.24 leaves the window's own request in place): it is no maximize.
  state_as_asked_ = wm_.ReportsMaximized();
  state_ = State::AwaitingFill;
  asked_at_ = now;
  acted_on_ = Outer();
}

void MaximizedPlacement::FollowFill(std::int64_t now) {
  const PixelRect outer = Outer();
  if (outer == target_) {
    state_ = State::Filled;
    acted_on_ = outer;
    return;
  }
  const bool near = std::abs(outer.x - target_.x) <= kMostOffset && std::abs(outer.y - target_.y) <= kMostOffset;
  if (!corrected_ && near && outer != acted_on_ && client_.width == asked_.width && client_.height == asked_.height &&
      outer.width == target_.width && outer.height == target_.height && CentreOn(wm_.MonitorOf(client_), client_)) {
    // The size asked for, elsewhere on the monitor, once the window manager
    // has moved the window since the request: it put
    // the client area, not the frame, at the corner asked for (i3,
    // herbstluftwm), or moved it by some other rule of its own. Asked once
    // more, offset by what it did; later fills take the same offset off at
    // once. A client area whose centre is off its monitor is no such rule
    // (Window Maker moves a shaded window's client area up out of sight),
    // nor is one further off than a frame is wide (openbox moving the
    // window to its restore place before it reads the request).
    corrected_ = true;
    offset_x_ += outer.x - target_.x;
    offset_y_ += outer.y - target_.y;
    asked_.x = target_.x - offset_x_;
    asked_.y = target_.y - offset_y_;
    wm_.Place(asked_.x, asked_.y, asked_.width, asked_.height);
    asked_at_ = now;
    acted_on_ = outer;
    return;
  }
  if (outer != acted_on_ && corrected_) {
    // Moved again after the correction, by something else: asked again.
    acted_on_ = outer;
    wm_.Place(asked_.x, asked_.y, asked_.width, asked_.height);
    return;
  }
  if (now - asked_at_ < kFillWait) return;
  if (!refilled_) {
    // Asked once more: a window manager still adopting the window may have
    // passed over the first request.
    refilled_ = true;
    Fill(now, FillArea());
    return;
  }
  // The window manager keeps a size of its own (matchbox fits every window
  // into its frame, whatever its hints): the hints fix that one, so that
  // they say what the window has.
  if (fixes_size_ && (client_.width != fixed_width_ || client_.height != fixed_height_)) {
    fixed_width_ = client_.width;
    fixed_height_ = client_.height;
    wm_.FixSize(fixed_width_, fixed_height_);
  }
  state_ = State::Filled;
  acted_on_ = outer;
  target_ = outer;
}

void MaximizedPlacement::FollowHeld(std::int64_t now) {
  if (!fixes_size_) return;
  const PixelRect outer = Outer();
  if (outer == acted_on_) return;
  acted_on_ = outer;
  if (client_ == granted_client_) {
    // The client area is where the grant put it: the frame extents came
    // after the size (Enlightenment), or the frame changed with the state.
    // Some window managers take the maximized state away once the size is
    // fixed and leave the window where it is (Enlightenment): nothing to undo.
    grant_ = outer;
    target_ = outer;
    return;
  }
  if (wm_.ReportsMaximized()) {
    if (client_.width == fixed_width_ && client_.height == fixed_height_ && Contains(outer, grant_)) {
      // Still maximized at its size, over what the grant covered: where the
      // window manager puts it is its place.
      granted_client_ = client_;
      grant_ = outer;
      target_ = outer;
      return;
    }
    // Another size, though the size hints fix it (Window Maker carries out
    // another client's resize request so), or moved off what the grant
    // covered (Window Maker unshades it a pixel higher): put back over it,
    // with the correction a fill makes where the window manager puts it
    // beside the corner asked for.
    Fill(now, FillArea());
    return;
  }
  if (wm_.AllowsMaximize()) {
    // The maximized state was taken away and the window moved (a user's
    // unmaximize, which icewm carries out at the fixed size): asked for
    // again, it puts the window back where the window manager had it.
    wm_.AskMaximized(false);
    state_ = State::AwaitingReturn;
    asked_at_ = now;
    return;
  }
  // The window manager dropped the maximized state once the size was fixed
  // (openbox does, and then allows no maximize): the window fills what the
  // grant covered, with the frame it has now.
  Fill(now, FillArea());
}

void MaximizedPlacement::FollowReturn(std::int64_t now) {
  if (wm_.ReportsMaximized()) {
    // Given back. The size it comes back with may be the restore size for
    // a moment (icewm's, before it applies the fixed one): judged as in
    // HeldMaximized once it has stayed a while (Enlightenment gives it
    // back over its shelf, which is undone then).
    if (now - resized_at_ < kSizeQuiet) return;
    state_ = State::HeldMaximized;
    acted_on_ = {};
    FollowHeld(now);
    return;
  }
  // Not given back (ctwm now and then, after an unmaximize): the window
  // goes back over what the grant covered by itself.
  if (now - asked_at_ >= kFillWait) Fill(now, FillArea());
}

void MaximizedPlacement::FollowFilled(std::int64_t now) {
  if (!fixes_size_) return;
  if (WatchesArea(now) && now - area_looked_at_ >= kAreaWatchStep) {
    area_looked_at_ = now;
    if (wm_.WorkArea(client_) != fill_area_) {
      refilled_ = false;
      Fill(now, FillArea());
      return;
    }
  }
  const PixelRect outer = Outer();
  if (outer == acted_on_) return;
  acted_on_ = outer;
  const bool maximized = wm_.ReportsMaximized();
  if (!maximized) state_as_asked_ = false;
  if (outer == target_) return;
  if (grant_.Empty() && wm_.SupportsMaximized() && maximized && !state_as_asked_) {
    // Maximized (again) by the window manager at the size fixed for the
    // frame it had before: what it grants now is worked out afresh. A state
    // the window has had since it was made to fill the work area is none.
    Begin(now, true);
    return;
  }
  refilled_ = false;
  Fill(now, FillArea());
}

bool MaximizedPlacement::WatchesArea(std::int64_t now) const {
  return adopted_ && grant_.Empty() && now - started_at_ < kAreaWatch;
}

bool MaximizedPlacement::HasSize() const {
  switch (state_) {
    case State::AwaitingMaximize:
      return false;
    case State::AwaitingFill:
      return client_.width == asked_.width && client_.height == asked_.height;
    case State::HeldMaximized:
    case State::AwaitingReturn:
    case State::Filled:
      break;
  }
  return true;
}

bool MaximizedPlacement::Settled() const {
  return state_ == State::HeldMaximized || state_ == State::Filled;
}

std::optional<std::int64_t> MaximizedPlacement::Deadline() const {
  switch (state_) {
    case State::AwaitingMaximize:
      if (adopted_) {
        // Looked at again once the size has stayed a while.
        const std::int64_t quiet = std::max(resized_at_, asked_at_) + kSizeQuiet;
        if (quiet > followed_at_ && quiet < asked_at_ + MaximizeWait()) return quiet;
      }
      return asked_at_ + MaximizeWait();
    case State::AwaitingReturn:
      if (resized_at_ > asked_at_ && resized_at_ + kSizeQuiet > followed_at_) {
        return std::min(asked_at_ + kFillWait, resized_at_ + kSizeQuiet);
      }
      return asked_at_ + kFillWait;
    case State::AwaitingFill:
      return asked_at_ + kFillWait;
    case State::Filled:
      if (WatchesArea(area_looked_at_ + kAreaWatchStep)) return area_looked_at_ + kAreaWatchStep;
      break;
    case State::HeldMaximized:
      break;
  }
  return std::nullopt;
}
