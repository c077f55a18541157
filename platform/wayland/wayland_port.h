#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/runner.h"
#include "platform/wayland/shm_surface.h"
#include "platform/wayland/wayland_session.h"

// What the Wayland desktop window and the screen saver share as ports of the
// kit's runner: the session's clock, wait and events; one ShmSurface a
// window, by the runner's numbers, and presenting through it (a frame that
// waited for a buffer goes out at the runner's next pass); the drawing area
// at an output's scale; and the failure that ends a run, told in one line.
// A port adds its shell role (a toplevel, a layer surface) and its input.
class WaylandPort : public RunnerPort, protected SessionEvents {
 public:
  WaylandPort(const WaylandPort&) = delete;
  WaylandPort& operator=(const WaylandPort&) = delete;

  // The runner's run with the session's events coming here; after a
  // failure, "<program>: <what failed>" on stderr and status 1.
  int Run();

 protected:
  WaylandPort(WaylandSession& session, const char* program, RunKind kind)
      : session_(session), program_(program), runner_(*this, kind, program) {}
  ~WaylandPort();

  // Wayland reports no logical DPI, so a surface unit counts as a pixel at
  // 96 DPI; a device pixel at `scale` (in 120ths, as surface_scale.h counts)
  // is 120/scale of one.
  static double TwipsPerDevicePixel(int scale) { return TwipsPerDevicePixelAt(scale); }

  WaylandSession& Session() const { return session_; }
  Runner& TheRunner() { return runner_; }
  const char* Program() const { return program_; }
  // Keeps a form the port made itself until the runner's drivers are gone.
  Form& Adopt(std::unique_ptr<Form> form);

  // A new surface for the runner's window `window`, which it shows from now on.
  ShmSurface& MakeSurface(std::size_t window);
  // Null before MakeSurface and once dropped.
  ShmSurface* SurfaceOf(std::size_t window) const;
  // The surface goes (its output went); the window is never drawn again.
  void DropSurface(std::size_t window);
  // The window's canvas leaves its surface's buffers for memory of its own.
  void LeaveSurface(std::size_t window);
  // The window's drawing area is `width` x `height` surface units drawn at
  // `scale` (120ths): its buffers and its canvas that many device pixels
  // (DeviceLength), shown at that surface size (ViewAt).
  void ApplySize(std::size_t window, int width, int height, int scale);
  // Ends the run with status 1; Run then tells `what` failed.
  void Fail(const std::string& what) { runner_.Fail(what); }

  // After the events of a pass were dispatched.
  virtual void AfterEvents() {}

  // RunnerPort
  std::int64_t Now() const override { return WaylandSession::Now(); }
  void Wait(std::optional<std::int64_t> deadline) override { session_.Wait(deadline); }
  void Deliver(Runner& runner) override;
  bool CanDraw(std::size_t window) const override;
  void Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) override;
  bool FrameWaiting(std::size_t window) const override;
  bool FrameWanted(std::size_t window) const override;
  void Flush() override { session_.Flush(); }
  void CanvasMade(std::size_t window, Canvas& canvas) override { Entry(window).canvas = &canvas; }
  std::size_t MostRectangles(std::size_t /*window*/) const override { return BufferRing::kDamageRectangles; }

 private:
  // What a window of the runner is shown from.
  struct WindowSurface {
    std::unique_ptr<ShmSurface> surface;
    bool dropped = false;
    // The runner's canvas, which the port moves from buffer to buffer.
    Canvas* canvas = nullptr;
  };
  WindowSurface& Entry(std::size_t window);

  WaylandSession& session_;
  const char* program_;
  std::vector<WindowSurface> windows_;  // by the runner's window numbers
  // Before the runner, so the forms outlive the drivers that point at them.
  std::vector<std::unique_ptr<Form>> forms_;
  Runner runner_;
};
