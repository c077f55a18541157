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
  DestroyShmBuffer(retired_);
  wl_surface_destroy(surface_);
}

void ShmSurface::DropBuffers() {
  // A buffer the compositor still holds may go: wl_shm's compositor keeps
  // what it needs of the contents.
  for (ShmBuffer& buffer : buffers_) DestroyShmBuffer(buffer);
}

void ShmSurface::SetSize(int width, int height, int scale) {
  if (width == ring_.Width() && height == ring_.Height() && scale == scale_ && ring_.Count() > 0) return;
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
  scale_ = scale;
  Listen(made);
  Adopt(made, true);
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
  if (committed_scale_ != scale_) {
    wl_surface_set_buffer_scale(surface_, scale_);
    committed_scale_ = scale_;
  }
  wl_surface_attach(surface_, buffers_[*slot].buffer, 0, 0);
  for (const PixelRect& rect : damage) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
  wl_surface_commit(surface_);
  // On at once, to a new buffer where the compositor holds all there are:
  // it answers nothing until the next commit (sway gives a buffer back
  // only then), and the canvas may not be drawn before.
  MoveOn(canvas);
}
