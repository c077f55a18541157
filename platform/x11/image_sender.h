#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/canvas.h"

// Sends rectangles of a canvas to an X window without waiting for the
// server. Where the server takes MIT-SHM and the window's pixel format is the
// canvas's own (depth 24, 0x00RRGGBB), the canvas keeps its pixels in the
// shared-memory image itself (the sender is the canvas's PixelMemory), so
// they are held once. Small rectangles (a frame's dots and discs) go as plain
// PutImage requests, which Xlib copies out at once; large ones (a newly
// exposed or resized window) as shared-memory puts. The last shared put of a
// frame asks for a completion event: until it arrives the server may still
// read the image, so Busy() is true and nothing may be written into it (for
// a canvas kept in the image, no frame is drawn). Other formats (depth 16 or
// 32) are converted into the images, pixel by pixel; a server without
// MIT-SHM (a remote display) gets plain PutImage of the same rectangles, and
// so does a size whose segment cannot be had (a limit on shared memory, a
// server that refuses it): the canvas then keeps its own pixels, and shared
// memory is tried again at the next size. An image of an earlier size is
// detached once the canvas has moved out of it and the server has read it.
class ImageSender final : public PixelMemory {
 public:
  // Rectangles of at least this many pixels go through shared memory.
  static constexpr long long kSharedArea = 64 * 64;

  ImageSender(Display* display, Window window, Visual* visual, int depth);
  ~ImageSender();
  ImageSender(const ImageSender&) = delete;
  ImageSender& operator=(const ImageSender&) = delete;

  // Empty when the visual can show the canvas's colours (TrueColor), else why not.
  static std::string Unsupported(const Visual* visual);

  // Sizes the images for a window of this size, on a change of size only:
  // one round trip tells whether the server attached a shared image of
  // exactly this size; where it did not, the rectangles go plain at this
  // size (shared memory is tried again at the next size). False when not
  // even the plain image could be made (no memory).
  bool Resize(int width, int height);

  // True where a canvas may keep its pixels here: the server takes MIT-SHM
  // and the window's format is the canvas's own.
  bool LendsCanvas() const { return shared_offered_ && direct_; }
  // The shared image of the current size, if it is exactly width x height
  // and was never lent or written before, else null: only looks up, never
  // makes one.
  std::uint32_t* Lend(int width, int height) override;
  void Return(std::uint32_t* pixels) override;

  // Queues the rectangles of `canvas`; the caller flushes.
  void Send(const std::vector<PixelRect>& rects, const Canvas& canvas);
  // The server may still read the image the canvas keeps its pixels in:
  // nothing may be drawn.
  bool CanvasBeingRead() const;
  // True when `event` was the completion of a shared put.
  bool TakeEvent(const XEvent& event);

 private:
  // A shared-memory image and its segment, detached once neither the canvas
  // keeps its pixels in it nor the server may still read it.
  struct Shared {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool lent = false;       // the canvas keeps its pixels in it
    bool busy = false;       // a put's completion is awaited
    bool untouched = true;   // never lent nor written: all 0, as the segment was made
  };
  bool CanvasFormat(const XImage& image) const;
  // Writes the rectangle of the canvas into `image` in the window's format.
  void Convert(const Canvas& canvas, const PixelRect& rect, XImage& image) const;
  void SendPlain(const Canvas& canvas, const PixelRect& rect);
  void SendShared(const Canvas& canvas, const PixelRect& rect, bool last);
  std::unique_ptr<Shared> Attach(int width, int height);
  void Detach(std::unique_ptr<Shared> shared);
  // Detaches the earlier images nobody needs any more.
  void DetachRetired();
  void FreePlain();

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_;
  int width_ = 0;
  int height_ = 0;
  // The window's format is 32-bit 0x00RRGGBB: the canvas's rows are sent as they are.
  bool direct_ = false;
  // At depth 32, the alpha bits, set so that every pixel is opaque.
  unsigned long opaque_bits_ = 0;
  XImage* plain_ = nullptr;  // data: the canvas's (direct_) or plain_pixels_
  std::vector<std::uint32_t> plain_pixels_;
  bool shared_offered_ = false;
  // The shared image of the current size, puts go from it; null where this
  // size could not be shared.
  std::unique_ptr<Shared> shared_;
  // Images of earlier sizes, until the canvas returns them and the server
  // has read them.
  std::vector<std::unique_ptr<Shared>> retired_;
  int completion_event_ = 0;
  std::vector<const PixelRect*> large_;  // a frame's large rectangles
};
