#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/canvas.h"

// Sends rectangles of a canvas to an X window without waiting for the
// server. Small rectangles (a frame's dots and discs) go as plain PutImage
// requests read straight from the canvas's pixels when the window's pixel
// format is the canvas's own; large ones (a newly exposed or resized window)
// go through a shared-memory image when the server offers MIT-SHM, so the
// pixels do not travel through the socket. A shared image is not written
// while the server may still read it: the last shared put of a frame asks
// for a completion event, and until it arrives large rectangles go plain.
class ImageSender {
 public:
  // Rectangles of at least this many pixels go through shared memory.
  static constexpr long long kSharedArea = 64 * 64;

  ImageSender(Display* display, Window window, Visual* visual, int depth);
  ~ImageSender();
  ImageSender(const ImageSender&) = delete;
  ImageSender& operator=(const ImageSender&) = delete;

  // Empty when the visual can show the canvas's colours (TrueColor), else why not.
  static std::string Unsupported(const Visual* visual);

  // Sizes the images for a canvas of this size (allocates: on a resize only).
  // The first call sets up shared memory, with the one round trip that
  // tells whether the server could attach it.
  void Resize(int width, int height);

  // Queues the rectangles of `canvas` (the size last given to Resize); the
  // caller flushes.
  void Send(const std::vector<PixelRect>& rects, const Canvas& canvas);

  // True when `event` was the completion of a shared put.
  bool TakeEvent(const XEvent& event);

 private:
  bool CanvasFormat(const XImage& image) const;
  // Writes the rectangle of the canvas into `image` in the window's format.
  void Convert(const Canvas& canvas, const PixelRect& rect, XImage& image) const;
  void SendPlain(const Canvas& canvas, const PixelRect& rect);
  void SendShared(const Canvas& canvas, const PixelRect& rect, bool last);
  bool AttachShared(int width, int height);
  void DetachShared();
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
  bool shared_tried_ = false;
  XImage* shared_ = nullptr;
  XShmSegmentInfo segment_{};
  int completion_event_ = 0;
  bool shared_busy_ = false;
  std::vector<const PixelRect*> large_;  // a frame's large rectangles
};
