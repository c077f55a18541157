#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/color.h"
#include "platform/kit/dirty_region.h"

// Memory a canvas may keep its pixels in instead of its own: an X server's
// shared-memory image or a compositor's buffers, so that a window's pixels
// are held once.
class PixelMemory {
 public:
  // Room for width x height pixels, `width` to a row, all black (Spare()),
  // or null when there is none to give (the canvas then keeps its pixels
  // itself).
  virtual std::uint32_t* Lend(int width, int height) = 0;
  // The canvas no longer uses `pixels`, which Lend gave (or Relocate moved
  // it to).
  virtual void Return(std::uint32_t* pixels) = 0;
  // The byte above red, green and blue in every pixel of this memory, black
  // ones included: 0, or 0xFF000000 where a reader may take it for alpha
  // (a compositor's XRGB buffers, which some screenshots read as ARGB).
  virtual std::uint32_t Spare() const { return 0; }

 protected:
  ~PixelMemory() = default;
};

// The software raster every window draws into: one 32-bit pixel per device
// pixel, 0xSSRRGGBB with S the spare byte of the memory it is kept in (0 in
// its own), rows top to bottom. Every primitive clips to the canvas
// and records the pixels it changed in Dirty(), so a backend shows only those.
// Coordinates are device pixels; the origin is the top-left corner.
class Canvas {
 public:
  // With `memory`, the pixels are kept there, on every size, wherever it
  // gives some; otherwise in the canvas's own. `memory` must outlive the canvas.
  Canvas(int width, int height, ColorValue fill, PixelMemory* memory = nullptr);
  ~Canvas();
  // A copy holds its pixels in memory of its own, never in memory a port lent
  // the canvas copied: that memory is a window's shared image, which a
  // second canvas drawing into it would change behind the window's back.
  Canvas(const Canvas& other);
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelRect Bounds() const { return {0, 0, width_, height_}; }

  // The pixel format a backend copies: Spare() | 0xRRGGBB, Width() pixels
  // per row.
  const std::uint32_t* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
  std::uint32_t Spare() const { return spare_; }
  ColorValue ColorAt(int x, int y) const;

  // New size; the pixels both sizes share are kept, the rest take `fill`.
  // The whole canvas counts as changed.
  void Resize(int width, int height, ColorValue fill);

  bool InLentMemory() const { return lent_ != nullptr; }
  // Keeps the pixels in `memory` (which must outlive the canvas) from now
  // on, on every size, wherever it gives some: the picture moves there now
  // if it lends room for this size (the memory it is in already included,
  // which gets its pixels back). Only pixels that may not be black are
  // written into the new memory.
  void UseMemory(PixelMemory* memory);
  // The picture is at `pixels` too, memory of the canvas's PixelMemory of
  // this size brought up to date by its owner (a compositor's buffer while
  // the last one is read): drawing goes on there. The memory left is not
  // returned; its owner knows it.
  void Relocate(std::uint32_t* pixels);

  // Sets one pixel; outside the canvas nothing happens.
  void SetPixel(int x, int y, ColorValue color);

  // Fills `rect`, clipped to the canvas. Filling with black costs what it
  // changes: only the parts that may hold other colours are visited.
  void FillRect(const PixelRect& rect, ColorValue color);

  // Outline of a circle, centre and radius in pixels (fractions allowed). A
  // circle under one pixel in radius is the one pixel containing its centre,
  // so the same centre always hits the same pixel; larger ones are the pixels
  // whose centres lie within half a pixel of the circle. Non-finite input and
  // any part outside the canvas draw nothing.
  void Circle(double centre_x, double centre_y, double radius, ColorValue color);

  // The ellipse inscribed in the box [left, right) x [top, bottom): the
  // pixels whose centres lie inside it or on it, those at its edge (a
  // neighbour left, right, above or below is outside) in `pen`, the rest in
  // `brush`, or left as they are when `brush` is empty. A 1x1 box is one
  // pixel, 2x2 four. Reversed boxes are put the right way round; clipped.
  void Ellipse(long long left, long long top, long long right, long long bottom, ColorValue pen,
               std::optional<ColorValue> brush);

  DirtyRegion& Dirty() { return dirty_; }
  const DirtyRegion& Dirty() const { return dirty_; }
  // Together cover every pixel that may not be black: the rectangles of
  // shapes and fills, and one box round all single pixels set.
  const DirtyRegion& Ink() const { return ink_; }
  const PixelRect& DotInk() const { return dot_ink_; }

  // The colour as 0x00RRGGBB.
  static std::uint32_t ToPixel(ColorValue color) {
    return (static_cast<std::uint32_t>(RedOf(color)) << 16) | (static_cast<std::uint32_t>(GreenOf(color)) << 8) |
           static_cast<std::uint32_t>(BlueOf(color));
  }

 private:
  static constexpr std::uint32_t kColorBits = 0x00FFFFFF;
  static bool Lit(std::uint32_t pixel) { return (pixel & kColorBits) != 0; }
  // The colour as stored here.
  std::uint32_t Value(ColorValue color) const { return ToPixel(color) | spare_; }
  std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // Moves the pixels to storage for `width` x `height` (lent when `memory_`
  // gives some), keeping the shared part and filling the rest with `fill`.
  void Reallocate(int width, int height, std::uint32_t fill);
  // Writes one pixel inside the canvas, recording the change and the ink.
  void PutDot(int x, int y, std::uint32_t value);
  // Sets the pixels of `area` (inside the canvas) to `value` and records
  // the box round those that changed.
  void FillAndRecord(const PixelRect& area, std::uint32_t value);
  void AddInk(const PixelRect& rect, std::uint32_t value) {
    if (Lit(value)) ink_.Add(rect);
  }

  // Which pixels of a small box an ellipse covers, row by row as bit masks,
  // and which of them are its edge.
  static constexpr int kSmallShape = 16;
  struct EllipseShape {
    std::array<std::uint16_t, kSmallShape> inside{};
    std::array<std::uint16_t, kSmallShape> edge{};
    bool known = false;
  };
  const EllipseShape& SmallShape(int w, int h);

  int width_;
  int height_;
  // Memory of its own, zeroed by the allocator, so that black pages stay
  // untouched.
  struct Freeing {
    void operator()(std::uint32_t* pixels) const;
  };
  using OwnPixels = std::unique_ptr<std::uint32_t[], Freeing>;
  static OwnPixels AllocateBlack(std::size_t count);
  std::uint32_t* pixels_ = nullptr;  // own_pixels_ or lent_
  OwnPixels own_pixels_;
  std::uint32_t spare_ = 0;  // in every pixel of pixels_
  PixelMemory* memory_ = nullptr;
  std::uint32_t* lent_ = nullptr;
  DirtyRegion dirty_;
  DirtyRegion ink_;
  // Single pixels (the dots of circles) come many a frame and are never
  // cleared by a fill in the programs that draw them, so one box is enough.
  PixelRect dot_ink_;
  std::array<EllipseShape, kSmallShape * kSmallShape> small_shapes_{};
};
