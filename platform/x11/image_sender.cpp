#include "platform/x11/image_sender.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/x11/x_errors.h"

namespace {

constexpr int kNativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// One 8-bit channel scaled into the bits of `mask`: the top bits of the
// channel where the mask has fewer than 8 (a 16-bit visual's 5 or 6).
unsigned long Channel(std::uint32_t value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

ImageSender::ImageSender(Display* display, Window window, Visual* visual, int depth)
    : display_(display), window_(window), visual_(visual), depth_(depth) {
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
  shared_offered_ = XShmQueryExtension(display_) == True;
  if (shared_offered_) completion_event_ = XShmGetEventBase(display_) + ShmCompletion;
  // Depth 24 only: at depth 32 the top byte is alpha, which the canvas
  // leaves 0 (transparent under a compositor).
  direct_ = depth_ == 24 && visual_->red_mask == 0xFF0000 && visual_->green_mask == 0x00FF00 &&
            visual_->blue_mask == 0x0000FF;
  if (depth_ == 32) opaque_bits_ = ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask) & 0xFFFFFFFFul;
}

ImageSender::~ImageSender() {
  Detach(std::move(shared_));
  for (auto& retired : retired_) Detach(std::move(retired));
  FreePlain();
  XFreeGC(display_, gc_);
}

std::string ImageSender::Unsupported(const Visual* visual) {
  const int visual_class = visual->c_class;  // Xlib's name for `class` in C++
  if (visual_class == TrueColor) return {};
  return "the window's visual is not TrueColor (class " + std::to_string(visual_class) + ")";
}

bool ImageSender::CanvasFormat(const XImage& image) const {
  return direct_ && image.bits_per_pixel == 32 && image.byte_order == kNativeByteOrder &&
         image.bytes_per_line == image.width * 4;
}

void ImageSender::FreePlain() {
  if (plain_ == nullptr) return;
  plain_->data = nullptr;  // never Xlib's to free
  XDestroyImage(plain_);
  plain_ = nullptr;
}

bool ImageSender::Resize(int width, int height) {
  if (width == width_ && height == height_ && plain_ != nullptr) return true;
  width_ = width;
  height_ = height;
  FreePlain();
  plain_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (plain_ != nullptr) {
    // Pixels are written in this machine's order; Xlib swaps them for a
    // server of the other order.
    plain_->byte_order = kNativeByteOrder;
    if (!CanvasFormat(*plain_)) {
      plain_pixels_.assign(static_cast<std::size_t>(plain_->bytes_per_line) * height / 4 + 1, 0);
      plain_->data = reinterpret_cast<char*>(plain_pixels_.data());
    } else {
      plain_pixels_.clear();
      plain_pixels_.shrink_to_fit();
    }
  }
  large_.reserve(static_cast<std::size_t>(width / 64 + 1) * static_cast<std::size_t>(height / 64 + 1) + 256);
  if (shared_offered_ && (shared_ == nullptr || shared_->image->width != width || shared_->image->height != height)) {
    // The old image stays until the canvas has moved out of it and the
    // server has read it; the new one, if the server takes it, is used
    // from now on, else the rectangles go plain at this size.
    if (shared_ != nullptr) retired_.push_back(std::move(shared_));
    shared_ = Attach(width, height);
    DetachRetired();
  }
  return plain_ != nullptr;
}

std::uint32_t* ImageSender::Lend(int width, int height) {
  if (shared_ == nullptr || !shared_->untouched || shared_->image->width != width ||
      shared_->image->height != height || !CanvasFormat(*shared_->image)) {
    return nullptr;
  }
  shared_->lent = true;
  shared_->untouched = false;  // the canvas draws into it from now on
  return reinterpret_cast<std::uint32_t*>(shared_->image->data);
}

void ImageSender::Return(std::uint32_t* pixels) {
  if (shared_ != nullptr && reinterpret_cast<std::uint32_t*>(shared_->image->data) == pixels) shared_->lent = false;
  for (auto& retired : retired_) {
    if (reinterpret_cast<std::uint32_t*>(retired->image->data) == pixels) retired->lent = false;
  }
  DetachRetired();
}

bool ImageSender::CanvasBeingRead() const {
  if (shared_ != nullptr && shared_->lent && shared_->busy) return true;
  return std::any_of(retired_.begin(), retired_.end(), [](const auto& retired) { return retired->lent && retired->busy; });
}

void ImageSender::DetachRetired() {
  for (auto& retired : retired_) {
    if (!retired->lent && !retired->busy) Detach(std::move(retired));
  }
  std::erase(retired_, nullptr);
}

std::unique_ptr<ImageSender::Shared> ImageSender::Attach(int width, int height) {
  auto shared = std::make_unique<Shared>();
  shared->image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                                  &shared->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (shared->image == nullptr) return nullptr;
  XShmSegmentInfo& segment = shared->segment;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(shared->image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    // No segment of this size (a limit, or none left): plain puts, until
    // the next size.
    XDestroyImage(shared->image);
    return nullptr;
  }
  segment.shmaddr = shared->image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  bool attached = segment.shmaddr != reinterpret_cast<char*>(-1);
  if (attached) {
    const unsigned long errors_before = ErrorLog().errors;
    attached = XShmAttach(display_, &segment) == True;
    // A server on another machine (or one that may not see our memory)
    // refuses the segment with an error. The round trip also makes sure the
    // server has attached before the segment is marked for removal below:
    // once marked, it can no longer attach it. Once per size, never in a frame.
    if (attached) {
      XSync(display_, False);
      attached = ErrorLog().errors == errors_before;
    }
  }
  // Marked for removal now, so the segment goes when both sides let go of it,
  // however this process ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
    shared->image->data = nullptr;
    XDestroyImage(shared->image);
    return nullptr;
  }
  return shared;
}

void ImageSender::Detach(std::unique_ptr<Shared> shared) {
  if (shared == nullptr) return;
  XShmDetach(display_, &shared->segment);
  shmdt(shared->segment.shmaddr);
  shared->image->data = nullptr;
  XDestroyImage(shared->image);
}

void ImageSender::Convert(const Canvas& canvas, const PixelRect& rect, XImage& image) const {
  if (CanvasFormat(image)) {
    // A canvas kept in this very image is there already.
    if (reinterpret_cast<const std::uint32_t*>(image.data) == canvas.Row(0)) return;
    for (int y = rect.y; y < rect.Bottom(); ++y) {
      std::memcpy(image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line + rect.x * 4,
                  canvas.Row(y) + rect.x, static_cast<std::size_t>(rect.width) * 4);
    }
    return;
  }
  for (int y = rect.y; y < rect.Bottom(); ++y) {
    const std::uint32_t* row = canvas.Row(y);
    for (int x = rect.x; x < rect.Right(); ++x) {
      const std::uint32_t pixel = row[x];
      XPutPixel(&image, x, y,
                Channel((pixel >> 16) & 0xFF, visual_->red_mask) | Channel((pixel >> 8) & 0xFF, visual_->green_mask) |
                    Channel(pixel & 0xFF, visual_->blue_mask) | opaque_bits_);
    }
  }
}

void ImageSender::SendPlain(const Canvas& canvas, const PixelRect& rect) {
  if (plain_ == nullptr) return;
  if (CanvasFormat(*plain_)) {
    plain_->data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(canvas.Row(0)));
  } else {
    Convert(canvas, rect, *plain_);
  }
  XPutImage(display_, window_, gc_, plain_, rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.width),
            static_cast<unsigned>(rect.height));
}

void ImageSender::SendShared(const Canvas& canvas, const PixelRect& rect, bool last) {
  if (reinterpret_cast<const std::uint32_t*>(shared_->image->data) != canvas.Row(0)) shared_->untouched = false;
  Convert(canvas, rect, *shared_->image);
  XShmPutImage(display_, window_, gc_, shared_->image, rect.x, rect.y, rect.x, rect.y,
               static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), last ? True : False);
}

void ImageSender::Send(const std::vector<PixelRect>& rects, const Canvas& canvas) {
  // The port sizes the sender before the canvas; one it did not is sized
  // here, so that no put reads memory of another size.
  if (canvas.Width() != width_ || canvas.Height() != height_) Resize(canvas.Width(), canvas.Height());
  const bool shared_free = shared_ != nullptr && !shared_->busy && shared_->image->width == canvas.Width() &&
                           shared_->image->height == canvas.Height();
  large_.clear();
  for (const PixelRect& rect : rects) {
    if (rect.Empty()) continue;
    if (shared_free && rect.Area() >= kSharedArea && large_.size() < large_.capacity()) {
      large_.push_back(&rect);
    } else {
      SendPlain(canvas, rect);
    }
  }
  for (std::size_t i = 0; i < large_.size(); ++i) SendShared(canvas, *large_[i], i + 1 == large_.size());
  if (!large_.empty()) shared_->busy = true;
}

bool ImageSender::TakeEvent(const XEvent& event) {
  if (completion_event_ == 0 || event.type != completion_event_) return false;
  // Each completion frees the image it was asked on, the current one or
  // one of an earlier size.
  const ShmSeg segment = reinterpret_cast<const XShmCompletionEvent&>(event).shmseg;
  if (shared_ != nullptr && shared_->segment.shmseg == segment) shared_->busy = false;
  for (auto& retired : retired_) {
    if (retired->segment.shmseg == segment) retired->busy = false;
  }
  DetachRetired();
  return true;
}
