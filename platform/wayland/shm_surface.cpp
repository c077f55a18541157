#include "platform/wayland/shm_surface.h"

#include <algorithm>

namespace {
// The outputs the surface is on, for the scale to draw at. Named member by
// member: wl_surface gained preferred_buffer_scale and _transform in
// version 6, which the compositor is bound below and so never sends.
const wl_surface_listener kSurfaceListener = [] {
  wl_surface_listener listener{};
  listener.enter = [](void* data, wl_surface*, wl_output* output) {
    static_cast<std::vector<wl_output*>*>(data)->push_back(output);
  };
  listener.leave = [](void* data, wl_surface*, wl_output* output) {
    auto& outputs = *static_cast<std::vector<wl_output*>*>(data);
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
  };
  return listener;
}();
}  // namespace

ShmSurface::ShmSurface(WaylandSession& session) : session_(session) {
  surface_ = wl_compositor_create_surface(session.Compositor());
  wl_surface_add_listener(surface_, &kSurfaceListener, &outputs_);
}

ShmSurface::~ShmSurface() {
  DropBuffers();
  wl_surface_destroy(surface_);
}

void ShmSurface::DropBuffers() {
  // A buffer the compositor still holds may go: wl_shm's compositor keeps
  // what it needs of the contents.
  for (ShmBuffer& buffer : buffers_) DestroyShmBuffer(buffer);
}

void ShmSurface::SetSize(int width, int height, int scale) {
  if (width == ring_.Width() && height == ring_.Height() && scale == scale_ && ring_.Count() > 0) return;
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
  scale_ = scale;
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
  if (committed_scale_ != scale_) {
    wl_surface_set_buffer_scale(surface_, scale_);
    committed_scale_ = scale_;
  }
  wl_surface_attach(surface_, buffers_[*slot].buffer, 0, 0);
  for (const PixelRect& rect : damage) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
  wl_surface_commit(surface_);
}
