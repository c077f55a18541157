#include "platform/wayland/wayland_port.h"

WaylandPort::~WaylandPort() {
  session_.SetEvents(nullptr);
  // The surfaces go before the session's globals they were made from.
  for (std::size_t window = 0; window < windows_.size(); ++window) DropSurface(window);
  windows_.clear();
}

int WaylandPort::Run() {
  session_.SetEvents(this);
  return runner_.Run();
}

Form& WaylandPort::Adopt(std::unique_ptr<Form> form) {
  forms_.push_back(std::move(form));
  return *forms_.back();
}

WaylandPort::WindowSurface& WaylandPort::Entry(std::size_t window) {
  if (window >= windows_.size()) windows_.resize(window + 1);
  return windows_[window];
}

ShmSurface& WaylandPort::MakeSurface(std::size_t window) {
  WindowSurface& entry = Entry(window);
  LeaveSurface(window);
  entry.surface = std::make_unique<ShmSurface>(session_);
  entry.dropped = false;
  return *entry.surface;
}

ShmSurface* WaylandPort::SurfaceOf(std::size_t window) const {
  return window < windows_.size() ? windows_[window].surface.get() : nullptr;
}

void WaylandPort::LeaveSurface(std::size_t window) {
  // A canvas kept in the surface's buffers keeps its picture in memory of
  // its own before they go.
  if (SurfaceOf(window) != nullptr && windows_[window].canvas != nullptr) windows_[window].canvas->UseMemory(nullptr);
}

void WaylandPort::DropSurface(std::size_t window) {
  WindowSurface& entry = Entry(window);
  LeaveSurface(window);
  entry.surface.reset();
  entry.dropped = true;
}

void WaylandPort::ApplySize(std::size_t window, int width, int height, int scale) {
  ShmSurface* surface = SurfaceOf(window);
  if (surface == nullptr) return;
  const int device_width = DeviceLength(width, scale);
  const int device_height = DeviceLength(height, scale);
  surface->SetSize(device_width, device_height, ViewAt(width, height, scale));
  runner_.TwipsPerPixelChanged(window, TwipsPerDevicePixel(scale));
  Canvas& canvas = *windows_[window].canvas;
  if (device_width != canvas.Width() || device_height != canvas.Height()) {
    runner_.SizeGranted(window, device_width, device_height);
  }
  // The canvas is drawn in the buffers themselves (a resize has moved it
  // there already when it was in them).
  surface->Take(canvas);
}

void WaylandPort::Deliver(Runner& runner) {
  if (!session_.Dispatch()) {
    runner.DisplayLost("lost the Wayland display: " + session_.LostWhy());
    return;
  }
  if (session_.Signalled()) runner.EndSignal();
  AfterEvents();
  // A buffer given back frees the canvas that waited in the one shown.
  for (WindowSurface& entry : windows_) {
    if (entry.surface != nullptr && entry.canvas != nullptr) entry.surface->MoveOn(*entry.canvas);
  }
}

bool WaylandPort::CanDraw(std::size_t window) const {
  if (window >= windows_.size()) return true;
  if (windows_[window].dropped) return false;
  const ShmSurface* surface = windows_[window].surface.get();
  return surface == nullptr || surface->CanDraw();
}

void WaylandPort::Present(std::size_t window, const Canvas& /*shown*/, const std::vector<PixelRect>& rects) {
  ShmSurface* surface = SurfaceOf(window);
  if (surface == nullptr) return;
  // The canvas the runner made the window with (`shown` is the same one,
  // which the surface moves from buffer to buffer).
  Canvas& canvas = *windows_[window].canvas;
  if (rects.empty()) {
    surface->CommitPending(canvas);
  } else {
    surface->Present(canvas, rects);
  }
  if (!surface->Healthy()) Fail("cannot make a shared-memory buffer");
}

bool WaylandPort::FrameWaiting(std::size_t window) const {
  const ShmSurface* surface = SurfaceOf(window);
  return surface != nullptr && surface->Waiting();
}

bool WaylandPort::FrameWanted(std::size_t window) const {
  const ShmSurface* surface = SurfaceOf(window);
  return surface == nullptr || surface->FrameWanted();
}
