#include "platform/wayland/wayland_port.h"

WaylandPort::~WaylandPort() {
  session_.SetEvents(nullptr);
  // The surfaces go before the session's globals they were made from.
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
  entry.surface = std::make_unique<ShmSurface>(session_);
  entry.dropped = false;
  return *entry.surface;
}

ShmSurface* WaylandPort::SurfaceOf(std::size_t window) const {
  return window < windows_.size() ? windows_[window].surface.get() : nullptr;
}

void WaylandPort::DropSurface(std::size_t window) {
  WindowSurface& entry = Entry(window);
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
  const Canvas& canvas = runner_.Driver(window).TheCanvas();
  if (device_width != canvas.Width() || device_height != canvas.Height()) {
    runner_.SizeGranted(window, device_width, device_height);
  }
}

void WaylandPort::Deliver(Runner& runner) {
  if (!session_.Dispatch()) {
    runner.DisplayLost("lost the Wayland display: " + session_.LostWhy());
    return;
  }
  if (session_.Signalled()) runner.EndSignal();
  AfterEvents();
}

bool WaylandPort::CanDraw(std::size_t window) const { return window >= windows_.size() || !windows_[window].dropped; }

void WaylandPort::Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) {
  ShmSurface* surface = SurfaceOf(window);
  if (surface == nullptr) return;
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
