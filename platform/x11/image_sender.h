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
// MIT-SHM (a remote display) gets plain PutImage of the same rectangles.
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

  // Sizes the images for a canvas of this size (allocates: on a resize
  // only), with one round trip that tells whether the server could attach
  // the shared memory.
  void Resize(int width, int height);

  // True when the canvas may keep its pixels here (Lend will give some).
  bool LendsCanvas() const { return lends_canvas_; }
  std::uint32_t* Lend(int width, int height) override;
  void Return(std::uint32_t* pixels) override;

  // Queues the rectangles of `canvas`; the caller flushes.
  void Send(const std::vector<PixelRect>& rects, const Canvas& canvas);
  // The server may still read the shared image.
  bool Busy() const { return shared_busy_; }
  // True when `event` was the completion of a shared put.
  bool TakeEvent(const XEvent& event);

 private:
  // A shared-memory image and its segment.
  struct Shared {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
  };
  bool CanvasFormat(const XImage& image) const;
  // Writes the rectangle of the canvas into `image` in the window's format.
  void Convert(const Canvas& canvas, const PixelRect& rect, XImage& image) const;
  void SendPlain(const Canvas& canvas, const PixelRect& rect);
  void SendShared(const Canvas& canvas, const PixelRect& rect, bool last);
  std::unique_ptr<Shared> Attach(int width, int height);
  void Detach(std::unique_ptr<Shared> shared);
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
  bool lends_canvas_ = false;
  std::unique_ptr<Shared> shared_;  // the image puts go from
  std::unique_ptr<Shared> lent_;    // the one before, until the canvas returns it
  int completion_event_ = 0;
  bool shared_busy_ = false;
  std::vector<const PixelRect*> large_;  // a frame's large rectangles
};
