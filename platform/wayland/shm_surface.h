#pragma once

#include <wayland-client.h>

#include <array>
#include <cstddef>
#include <vector>

#include "platform/kit/canvas.h"
#include "platform/wayland/buffer_ring.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/surface_scale.h"
#include "platform/wayland/wayland_session.h"

// A wl_surface shown from shared-memory buffers, which are also the memory
// its canvas is kept in (the surface lends them): a tick draws into a buffer
// the compositor does not hold, which is damaged in buffer pixels and
// committed once; then the canvas moves on to a free buffer, brought up to
// date where it missed the last frames. A canvas not in the buffers (one
// that could not be lent them) has its changed rectangles copied into a free
// buffer instead. Its buffers are drawn in device pixels: at a whole scale
// N, N times its size in surface units with buffer scale N; at a fractional
// one (where the compositor offers fractional scale and viewports), that
// size rounded, shown through a viewport at the surface size. Each commit
// asks for a frame callback, and the next one waits until the compositor
// has answered it (it answers when it shows a frame of the output, never
// while the surface is hidden): the changes gather meanwhile, and the canvas
// goes on being drawn. A commit of a new size goes out at once, as the
// answer to the configure that asked for it.
struct wp_fractional_scale_v1;
struct wp_viewport;

class ShmSurface final : public PixelMemory {
 public:
  explicit ShmSurface(WaylandSession& session);
  // The canvas must have left the buffers (UseMemory elsewhere) before.
  ~ShmSurface();
  ShmSurface(const ShmSurface&) = delete;
  ShmSurface& operator=(const ShmSurface&) = delete;

  wl_surface* Surface() const { return surface_; }

  // The buffers' size in device pixels and how they are shown (ViewAt); a
  // change makes a buffer of the new size and drops the old ones (the next
  // commit damages all, and sets the new buffer scale and viewport with
  // it), but for the one the canvas is in, which goes once the canvas has
  // left it. Where none can be made, the canvas's buffer stays shown and
  // nothing is committed until a later call makes one.
  void SetSize(int width, int height, const SurfaceView& view);
  int Width() const { return ring_.Width(); }
  int Height() const { return ring_.Height(); }

  // `canvas` changed where its Dirty() says, which `rects` cover in at most
  // BufferRing::kDamageRectangles: copies the changes into a free buffer, damages `rects` and commits,
  // or keeps them for the commit that follows the next release.
  void Present(Canvas& canvas, const std::vector<PixelRect>& rects);
  // Commits whatever waits (after a release or a new size).
  void CommitPending(Canvas& canvas);
  // Moves `canvas` into a buffer of the current size where it is not in
  // one yet (it keeps its picture).
  void Take(Canvas& canvas);
  // Moves `canvas` off a buffer the compositor holds, to a free one brought
  // up to date, where there is one (after the events that released it).
  void MoveOn(Canvas& canvas);
  // False while the canvas is in a buffer the compositor holds.
  bool CanDraw() const;
  // The canvas is in one of the buffers.
  bool HasCanvas(const Canvas& canvas) const;
  // True while changes wait for a buffer to come back or for the
  // compositor's answer to the last frame request.
  bool Waiting() const { return ring_.Pending(); }
  // False from a commit until the compositor answers its frame request;
  // true again at once when a new size waits to be committed.
  bool FrameWanted() const { return frame_ == nullptr || new_size_; }
  // False when no buffer at all could be made (out of memory, a refusing
  // compositor): the surface has nothing to show.
  bool Healthy() const { return healthy_; }

  // The scale to draw at, in 120ths (ChosenScale of what the compositor
  // said of this surface), or 0 while it has said nothing.
  int Scale() const;
  // The outputs the surface is on, as wl_surface.enter and leave tell; the
  // largest scale among them, or 0 while it is on none.
  int OutputScale() const;

  // PixelMemory: a free buffer of the size asked that is still all black.
  std::uint32_t* Lend(int width, int height) override;
  void Return(std::uint32_t* pixels) override;
  std::uint32_t Spare() const override { return kOpaqueSpare; }

 private:
  static void Released(void* data, wl_buffer* buffer);
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);
  static void Entered(void* data, wl_surface* surface, wl_output* output);
  static void Left(void* data, wl_surface* surface, wl_output* output);
  static void PreferredBufferScale(void* data, wl_surface* surface, std::int32_t factor);
  static void PreferredFractionalScale(void* data, wp_fractional_scale_v1* fractional, std::uint32_t scale);
  void DropBuffers();
  // Hears the compositor give `buffer` back.
  void Listen(const ShmBuffer& buffer);
  // Makes a buffer of the ring's size and adds it to the ring.
  bool Grow();
  // Adds a buffer of the ring's size to the ring; `black` when it is new.
  void Adopt(const ShmBuffer& buffer, bool black);
  // The buffers have the canvas's size: it may be written into them.
  bool Fits(const Canvas& canvas) const;

  WaylandSession& session_;
  wl_surface* surface_ = nullptr;
  BufferRing ring_;
  std::array<ShmBuffer, BufferRing::kMostBuffers> buffers_{};
  // Where the compositor offers them both; else null.
  wp_fractional_scale_v1* fractional_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  int fractional_scale_ = 0;        // 120ths; 0 until sent
  int preferred_buffer_scale_ = 0;  // 0 until sent
  SurfaceView view_;
  SurfaceView committed_view_;
  // The buffer of an old size the canvas is still in, until it leaves.
  ShmBuffer retired_{};
  bool healthy_ = true;
  std::vector<wl_output*> outputs_;
  // The frame request of the last commit until the compositor answers it.
  wl_callback* frame_ = nullptr;
  // A buffer of a new size is made and not yet committed.
  bool new_size_ = false;
};
