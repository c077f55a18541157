#include "platform/x11/placement.h"

namespace {

// How long a maximize may take to arrive before the window is shown as it
// is (or, when its size is fixed, made to fill the work area).
constexpr std::int64_t kMaximizeWait = 2'000'000'000;
// The same for a window to be fixed at its maximized size, on its first
// map. Measured (Debian 12 and 13, every window manager of the desktop
// tests): those that maximize it do so within 21 ms of the map; i3 4.24 has
// the states in _NET_SUPPORTED (it reports them of tiled windows) but never
// acts on a request for them, so only a wait tells it apart. The first
// frame waits for the size, so this wait is seen as a late first picture.
constexpr std::int64_t kFixedMapMaximizeWait = 250'000'000;
// How long the window manager may take to give the window the work area.
constexpr std::int64_t kFillWait = 1'000'000'000;
// How long a maximized size must stay before it is fixed: a window manager
// adopting a window may first fit it to the screen, then maximize it.
constexpr std::int64_t kSizeQuiet = 150'000'000;

}  // namespace

void MaximizedPlacement::Start(std::int64_t now, int reference_width, int reference_height) {
  Begin(now, reference_width, reference_height, false);
}

void MaximizedPlacement::Restart(std::int64_t now, int reference_width, int reference_height) {
  Begin(now, reference_width, reference_height, true);
}

void MaximizedPlacement::Begin(std::int64_t now, int reference_width, int reference_height, bool adopted) {
  adopted_ = adopted;
  area_changed_ = false;
  refilled_ = false;
  const bool managed = wm_.Present();
  granted_ = false;
  reference_width_ = reference_width;
  reference_height_ = reference_height;
  started_at_ = now;
  acted_on_ = {};
  if (!managed) {
    // Nobody answers a maximize request: the window covers the work area
    // itself (a window manager arriving later reads the maximized state
    // from the window's own _NET_WM_STATE).
    frame_ = {};
    offset_x_ = offset_y_ = 0;
    FillWorkArea();
    return;
  }
  if (!wm_.SupportsMaximized()) {
    // A window manager without maximized states (i3, herbstluftwm) grants
    // none, whatever the window's state says: the window fills the work area
    // at once.
    FillWorkArea();
    return;
  }
  // A size fixed earlier (by this placement, under no window manager or
  // another one) would keep the window manager from maximizing the window.
  if (fixes_size_) wm_.FreeSize();
  wm_.AskMaximized(adopted);
  stage_ = Stage::AwaitingMaximize;
}

std::int64_t MaximizedPlacement::MaximizeWait() const {
  // A window manager adopting the window may first fit it to the screen
  // and maximize it only later.
  return fixes_size_ && !adopted_ ? kFixedMapMaximizeWait : kMaximizeWait;
}

void MaximizedPlacement::Seen(std::int64_t now, const PixelRect& client, const WindowFrame& frame) {
  if (client.width != client_.width || client.height != client_.height) resized_at_ = now;
  client_ = client;
  frame_ = frame;
}

PixelRect MaximizedPlacement::Outer() const {
  return {client_.x - frame_.left, client_.y - frame_.top, client_.width + frame_.left + frame_.right,
          client_.height + frame_.top + frame_.bottom};
}

// Gives the window the work area, frame included (fixed at that size where
// it is to be fixed), and waits a while for it to get there.
// Asked at the corner where the frame's top-left corner belongs, less the
// offset the window manager applied last time.
void MaximizedPlacement::FillWorkArea() {
  work_area_ = wm_.WorkArea(client_);
  area_changed_ = false;
  corrected_ = false;
  target_ = work_area_;
  const int width = work_area_.width - frame_.left - frame_.right;
  const int height = work_area_.height - frame_.top - frame_.bottom;
  asked_ = {work_area_.x - offset_x_, work_area_.y - offset_y_, width, height};
  if (fixes_size_) wm_.FixSize(width, height);
  wm_.Place(asked_.x, asked_.y, width, height);
  // A maximized state the window has now came without the work area (i3
  // 4.24 leaves the window's own request in place): it is no maximize.
  state_as_asked_ = wm_.ReportsMaximized();
  stage_ = Stage::AwaitingFill;
  fill_asked_at_ = started_at_;
  acted_on_ = Outer();
}

bool MaximizedPlacement::HasSize() const {
  switch (stage_) {
    case Stage::AwaitingMaximize:
      return false;
    case Stage::AwaitingFill:
      return client_.width == asked_.width && client_.height == asked_.height;
    case Stage::AwaitingReturn:
    case Stage::Fixed:
      break;
  }
  return true;
}

bool MaximizedPlacement::Settle(std::int64_t now) {
  switch (stage_) {
    case Stage::AwaitingMaximize: {
      const bool resized = client_.width != reference_width_ || client_.height != reference_height_;
      if (!fixes_size_) {
        if (!resized && now - started_at_ < MaximizeWait()) return false;
        stage_ = Stage::Fixed;
        return true;
      }
      // Granted: the maximized state and a new size that has stayed a while.
      if (resized && adopted_ && now - resized_at_ < kSizeQuiet) return false;
      const bool maximized = wm_.SupportsMaximized() && wm_.ReportsMaximized();
      // fvwm maximizes the window as it maps it and leaves both states out
      // of its _NET_WM_STATE: a frame that covers the work area exactly
      // shows the grant as well.
      const bool arrived =
          resized && wm_.SupportsMaximized() && (maximized || Outer() == wm_.WorkArea(client_));
      // A window manager that adopts the window at the size it already has
      // (one replacing another) changes nothing to see: its state says it.
      // On a first map the state may still be the window's own request,
      // which a window manager that never maximizes it (sway's X11 windows)
      // leaves in place for a while: there only a new size is a grant.
      const bool timed_out = now - started_at_ >= MaximizeWait();
      if (arrived || (timed_out && adopted_ && maximized)) {
        // The size the window manager grants is the one kept: its frame may
        // sit partly off the screen so that the client area covers the work
        // area (icewm), which no size worked out from the frame extents gives.
        granted_ = true;
        wm_.FixSize(client_.width, client_.height);
        target_ = Outer();
        acted_on_ = target_;
        stage_ = Stage::Fixed;
        if (area_changed_) Restart(now, client_.width, client_.height);
        return true;
      }
      // Some window managers never maximize a window about to be fixed, and
      // some say so in the actions they allow it: it fills the work area.
      // The actions a window manager that has just adopted the window reads
      // may still be those its predecessor allowed the fixed window.
      if ((adopted_ || wm_.AllowsMaximize()) && !timed_out) return false;
      started_at_ = now;
      FillWorkArea();
      return false;
    }
    case Stage::AwaitingFill: {
      const PixelRect outer = Outer();
      if (outer != target_ && !corrected_ && HasSize() && outer.width == target_.width &&
          outer.height == target_.height) {
        // The size asked for, elsewhere: the window manager put the client
        // area, not the frame, at the corner asked for (i3, herbstluftwm), or
        // moved it by some other rule of its own. Asked once more, offset by
        // what it did; later fills take the same offset off at once.
        corrected_ = true;
        offset_x_ += outer.x - target_.x;
        offset_y_ += outer.y - target_.y;
        asked_.x = target_.x - offset_x_;
        asked_.y = target_.y - offset_y_;
        wm_.Place(asked_.x, asked_.y, asked_.width, asked_.height);
        fill_asked_at_ = now;
        acted_on_ = outer;
        return false;
      }
      if (outer != target_ && now - fill_asked_at_ < kFillWait) return false;
      if (Outer() != target_ && !refilled_) {
        // Asked once more: a window manager still adopting the window may
        // have passed over the first request.
        refilled_ = true;
        started_at_ = now;
        FillWorkArea();
        return false;
      }
      stage_ = Stage::Fixed;
      return true;
    }
    case Stage::AwaitingReturn:
      if (wm_.ReportsMaximized()) {
        stage_ = Stage::Fixed;
        return true;
      }
      if (now - fill_asked_at_ < kFillWait) return true;
      granted_ = false;
      started_at_ = now;
      FillWorkArea();
      return true;
    case Stage::Fixed:
      return true;
  }
  return true;
}

std::optional<std::int64_t> MaximizedPlacement::Deadline() const {
  switch (stage_) {
    case Stage::AwaitingMaximize:
      if (adopted_ && resized_at_ > started_at_ && resized_at_ + kSizeQuiet < started_at_ + MaximizeWait()) {
        return resized_at_ + kSizeQuiet;
      }
      return started_at_ + MaximizeWait();
    case Stage::AwaitingFill:
    case Stage::AwaitingReturn:
      return fill_asked_at_ + kFillWait;
    case Stage::Fixed:
      break;
  }
  return std::nullopt;
}

void MaximizedPlacement::Keep(std::int64_t now) {
  if (!fixes_size_ || stage_ == Stage::AwaitingMaximize) return;
  const PixelRect outer = Outer();
  if (outer == acted_on_) return;
  acted_on_ = outer;
  const bool maximized = wm_.ReportsMaximized();
  if (!maximized) state_as_asked_ = false;
  if (granted_ && maximized) {
    // Still maximized: where the window manager puts it is its place (the
    // frame extents may have come after the size).
    target_ = outer;
    return;
  }
  if (outer == target_) return;
  if (!granted_ && wm_.SupportsMaximized() && maximized && !state_as_asked_) {
    // Maximized (again) by the window manager at the size fixed for the
    // frame it had before: what it grants now is worked out afresh. A state
    // the window has had since it was made to fill the work area is none.
    Restart(now, client_.width, client_.height);
    return;
  }
  if (granted_ && wm_.AllowsMaximize()) {
    // The maximized state was taken away (a user's unmaximize, which icewm
    // carries out at the fixed size): asked for again, it puts the window
    // back where the window manager had it.
    wm_.AskMaximized(false);
    stage_ = Stage::AwaitingReturn;
    fill_asked_at_ = now;
    return;
  }
  // The window manager dropped the maximized state once the size was fixed
  // (openbox does, and then allows no maximize), or does not give it back:
  // the window fills the work area with the frame it has now.
  granted_ = false;
  started_at_ = now;
  FillWorkArea();
}

void MaximizedPlacement::WorkAreaChanged(std::int64_t now) {
  if (!fixes_size_) return;
  if (stage_ == Stage::AwaitingMaximize) {
    // The size on its way may be one for the old area (a window manager
    // that has just arrived, before its panel took its part).
    area_changed_ = true;
    return;
  }
  if (granted_) {
    // What the window manager grants over the new work area.
    Restart(now, client_.width, client_.height);
    return;
  }
  started_at_ = now;
  FillWorkArea();
}
