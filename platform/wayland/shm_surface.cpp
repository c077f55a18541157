#include "platform/wayland/shm_surface.h"

#include <algorithm>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

ShmSurface::ShmSurface(WaylandSession& session) : session_(session) {
  // The outputs the surface is on and the scale the compositor prefers for
  // it. Named member by member: wl_surface gained preferred_buffer_scale and
  // _transform in version 6, which older headers do not know (the
  // compositor is then bound below 6 and never sends them).
  static const wl_surface_listener kSurfaceListener = [] {
    wl_surface_listener listener{};
    listener.enter = Entered;
    listener.leave = Left;
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    listener.preferred_buffer_scale = PreferredBufferScale;
    listener.preferred_buffer_transform = [](void*, wl_surface*, std::uint32_t) {};
#endif
    return listener;
  }();
  surface_ = wl_compositor_create_surface(session.Compositor());
  wl_surface_add_listener(surface_, &kSurfaceListener, this);
  if (session.FractionalScaleManager() != nullptr && session.Viewporter() != nullptr) {
    static const wp_fractional_scale_v1_listener kFractionalListener = [] {
      wp_fractional_scale_v1_listener listener{};
      listener.preferred_scale = PreferredFractionalScale;
      return listener;
    }();
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(session.FractionalScaleManager(), surface_);
    wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
    viewport_ = wp_viewporter_get_viewport(session.Viewporter(), surface_);
  }
}

ShmSurface::~ShmSurface() {
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  DropBuffers();
  DestroyShmBuffer(retired_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
  wl_surface_destroy(surface_);
}

void ShmSurface::Entered(void* data, wl_surface* /*surface*/, wl_output* output) {
  static_cast<ShmSurface*>(data)->outputs_.push_back(output);
}

void ShmSurface::Left(void* data, wl_surface* /*surface*/, wl_output* output) {
  auto& outputs = static_cast<ShmSurface*>(data)->outputs_;
  outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
}

void ShmSurface::PreferredBufferScale(void* data, wl_surface* /*surface*/, std::int32_t factor) {
  static_cast<ShmSurface*>(data)->preferred_buffer_scale_ = std::max(0, factor);
}

void ShmSurface::PreferredFractionalScale(void* data, wp_fractional_scale_v1* /*fractional*/, std::uint32_t scale) {
  static_cast<ShmSurface*>(data)->fractional_scale_ = static_cast<int>(std::min<std::uint32_t>(scale, 120 * 64));
}

int ShmSurface::Scale() const {
  return ChosenScale({fractional_scale_, preferred_buffer_scale_, OutputScale()}, viewport_ != nullptr);
}

void ShmSurface::DropBuffers() {
  // A buffer the compositor still holds may go: wl_shm's compositor keeps
  // what it needs of the contents.
  for (ShmBuffer& buffer : buffers_) DestroyShmBuffer(buffer);
}

void ShmSurface::SetSize(int width, int height, const SurfaceView& view) {
  if (width == ring_.Width() && height == ring_.Height() && view == view_ && ring_.Count() > 0) return;
  // The buffers the canvas is not in go before the new one is made, so that
  // no more than two are ever held; the canvas's own stays until the canvas
  // leaves it for the new size (or stays shown where none can be made).
  ShmBuffer kept{};
  bool kept_held = false;
  if (const std::optional<std::size_t> current = ring_.Current()) {
    kept = buffers_[*current];
    kept_held = ring_.Held(*current);
    buffers_[*current] = {};
  }
  DropBuffers();
  const int old_width = ring_.Width(), old_height = ring_.Height();
  ShmBuffer made = MakeShmBuffer(session_.Shm(), width, height);
  if (made.buffer == nullptr) {
    ring_.Reset(old_width, old_height, kOpaqueSpare);
    if (kept.buffer == nullptr) {
      if (retired_.buffer == nullptr) healthy_ = false;  // nothing to show at all
      return;
    }
    Adopt(kept, false);
    ring_.SetCurrent(0);
    if (kept_held) ring_.Hold(0);
    return;
  }
  DestroyShmBuffer(retired_);
  retired_ = kept;
  ring_.Reset(width, height, kOpaqueSpare);
  // A viewport only where the compositor offers them (ViewAt sets one only
  // for a fractional scale, which is chosen only then).
  view_ = view;
  if (viewport_ == nullptr) view_.view_width = view_.view_height = 0;
  Listen(made);
  Adopt(made, true);
  new_size_ = true;
}

void ShmSurface::Listen(const ShmBuffer& buffer) {
  static const wl_buffer_listener kBufferListener = [] {
    wl_buffer_listener listener{};
    listener.release = Released;
    return listener;
  }();
  wl_buffer_add_listener(buffer.buffer, &kBufferListener, this);
}

void ShmSurface::Adopt(const ShmBuffer& buffer, bool black) { buffers_[ring_.Add(buffer.pixels, black)] = buffer; }

bool ShmSurface::Grow() {
  ShmBuffer made = MakeShmBuffer(session_.Shm(), ring_.Width(), ring_.Height());
  if (made.buffer == nullptr) return false;
  Listen(made);
  Adopt(made, true);
  return true;
}

bool ShmSurface::Fits(const Canvas& canvas) const {
  return ring_.Count() > 0 && canvas.Width() == ring_.Width() && canvas.Height() == ring_.Height();
}

bool ShmSurface::HasCanvas(const Canvas& canvas) const {
  const std::optional<std::size_t> current = ring_.Current();
  return current && Fits(canvas) && canvas.Row(0) == ring_.Pixels(*current);
}

bool ShmSurface::CanDraw() const { return !ring_.CanvasHeld(); }

int ShmSurface::OutputScale() const {
  int largest = 0;
  for (wl_output* output : outputs_) {
    if (const WaylandOutput* known = session_.OutputOf(output)) largest = std::max(largest, known->scale);
  }
  return largest;
}

void ShmSurface::FrameDone(void* data, wl_callback* callback, std::uint32_t /*time*/) {
  auto* self = static_cast<ShmSurface*>(data);
  wl_callback_destroy(callback);
  if (self->frame_ == callback) self->frame_ = nullptr;
}

void ShmSurface::Released(void* data, wl_buffer* buffer) {
  auto* self = static_cast<ShmSurface*>(data);
  for (std::size_t i = 0; i < self->ring_.Count(); ++i) {
    if (self->buffers_[i].buffer == buffer) self->ring_.Released(i);
  }
}

std::uint32_t* ShmSurface::Lend(int width, int height) { return ring_.LendBlack(width, height); }

void ShmSurface::Return(std::uint32_t* pixels) {
  if (pixels == retired_.pixels) {
    DestroyShmBuffer(retired_);
    return;
  }
  if (const std::optional<std::size_t> current = ring_.Current(); current && ring_.Pixels(*current) == pixels) {
    // The buffer holds the picture as the canvas left it; from now on it
    // gathers what changes like any other.
    ring_.SetCurrent(std::nullopt);
  }
}

void ShmSurface::Take(Canvas& canvas) {
  if (HasCanvas(canvas) || !Fits(canvas)) return;
  canvas.UseMemory(this);
}

void ShmSurface::MoveOn(Canvas& canvas) {
  if (!HasCanvas(canvas) || CanDraw()) return;
  // One more buffer where the compositor holds all there are; without
  // one, a release moves the canvas.
  if (ring_.CanGrow()) Grow();
  ring_.MoveCanvasOn(canvas);
}

void ShmSurface::Present(Canvas& canvas, const std::vector<PixelRect>& rects) {
  // Buffers of another size wait for new ones, which are written whole.
  if (!Fits(canvas)) return;
  // The canvas's own changes (still recorded while it is being presented)
  // say what to copy; the planned rectangles what to damage.
  ring_.Changed(canvas.Dirty(), rects);
  CommitPending(canvas);
}

void ShmSurface::CommitPending(Canvas& canvas) {
  if (!ring_.Pending() || ring_.Width() <= 0 || ring_.Height() <= 0 || !Fits(canvas)) return;
  // Nothing the compositor would not show: the changes wait for its answer
  // to the last frame request (a new size answers a configure and goes now).
  if (frame_ != nullptr && !new_size_) return;
  std::optional<std::size_t> slot;
  if (HasCanvas(canvas)) {
    if (!CanDraw()) return;  // drawn while held: never, the runner waits
    slot = ring_.Current();
  } else {
    // One more buffer where the compositor holds all there are; without
    // one, the next release commits.
    if (ring_.CanGrow()) Grow();
    slot = ring_.Free();
  }
  if (!slot) return;  // all held: the next release commits
  const std::vector<PixelRect>& damage = ring_.Write(*slot, canvas);
  if (committed_view_.buffer_scale != view_.buffer_scale) wl_surface_set_buffer_scale(surface_, view_.buffer_scale);
  if (viewport_ != nullptr &&
      (committed_view_.view_width != view_.view_width || committed_view_.view_height != view_.view_height)) {
    // -1, -1 takes the destination away: the surface is the buffer's size
    // divided by its scale again.
    const bool none = view_.view_width <= 0 || view_.view_height <= 0;
    wp_viewport_set_destination(viewport_, none ? -1 : view_.view_width, none ? -1 : view_.view_height);
  }
  committed_view_ = view_;
  wl_surface_attach(surface_, buffers_[*slot].buffer, 0, 0);
  for (const PixelRect& rect : damage) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
  static const wl_callback_listener kFrameListener = [] {
    wl_callback_listener listener{};
    listener.done = FrameDone;
    return listener;
  }();
  // While one request is out (a new size's commit), no second one.
  if (frame_ == nullptr) {
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &kFrameListener, this);
  }
  new_size_ = false;
  wl_surface_commit(surface_);
  // On at once, to a new buffer where the compositor holds all there are:
  // it answers nothing until the next commit (sway gives a buffer back
  // only then), and the canvas may not be drawn before.
  MoveOn(canvas);
}
