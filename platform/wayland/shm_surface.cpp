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
  DropBuffers();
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
  // The first buffer of the new size is made before the old ones go: where
  // it cannot be, the compositor keeps showing those, nothing is committed
  // while the canvas has another size, and the next configure tries again.
  ShmBuffer made = MakeShmBuffer(session_.Shm(), width, height);
  if (made.buffer == nullptr) {
    if (ring_.Count() == 0) healthy_ = false;  // nothing to show at all
    return;
  }
  DropBuffers();
  ring_.Reset(width, height);
  // A viewport only where the compositor offers them (ViewAt sets one only
  // for a fractional scale, which is chosen only then).
  view_ = view;
  if (viewport_ == nullptr) view_.view_width = view_.view_height = 0;
  Adopt(made);
}

void ShmSurface::Adopt(const ShmBuffer& made) {
  static const wl_buffer_listener kBufferListener = [] {
    wl_buffer_listener listener{};
    listener.release = Released;
    return listener;
  }();
  wl_buffer_add_listener(made.buffer, &kBufferListener, this);
  buffers_[ring_.Add(made.pixels)] = made;
}

bool ShmSurface::Fits(const Canvas& canvas) const {
  return ring_.Count() > 0 && canvas.Width() == ring_.Width() && canvas.Height() == ring_.Height();
}

int ShmSurface::OutputScale() const {
  int largest = 0;
  for (wl_output* output : outputs_) {
    if (const WaylandOutput* known = session_.OutputOf(output)) largest = std::max(largest, known->scale);
  }
  return largest;
}

void ShmSurface::Released(void* data, wl_buffer* buffer) {
  auto* self = static_cast<ShmSurface*>(data);
  for (std::size_t i = 0; i < self->ring_.Count(); ++i) {
    if (self->buffers_[i].buffer == buffer) self->ring_.Released(i);
  }
}

void ShmSurface::Present(const Canvas& canvas, const std::vector<PixelRect>& rects) {
  // Buffers of another size wait for new ones, which are written whole.
  if (!Fits(canvas)) return;
  // The canvas's own changes (still recorded while it is being presented)
  // say what to copy; the planned rectangles what to damage.
  ring_.Changed(canvas.Dirty(), rects);
  CommitPending(canvas);
}

void ShmSurface::CommitPending(const Canvas& canvas) {
  if (!ring_.Pending() || ring_.Width() <= 0 || ring_.Height() <= 0 || !Fits(canvas)) return;
  if (!ring_.Free() && ring_.CanGrow()) {
    // One more buffer where the compositor holds all there are; without
    // one, the next release commits.
    if (ShmBuffer made = MakeShmBuffer(session_.Shm(), ring_.Width(), ring_.Height()); made.buffer != nullptr) {
      Adopt(made);
    }
  }
  const std::optional<std::size_t> slot = ring_.Free();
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
  wl_surface_commit(surface_);
}
