// The X11 port's image sender against a real X server (the display in
// DISPLAY, which the wrapper script starts): a canvas kept in the
// shared-memory image, what reaches the window, which requests carry it
// (plain or shared puts, counted as Xlib writes them), and the image held
// busy from a shared put until the server says it has read it.

// GoogleTest first: Xlib defines None, which GoogleTest uses as a name.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/x11/image_sender.h"

// Last: Xlib's internals (for XESetBeforeFlush) define min and max as macros.
#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#include <X11/extensions/shmproto.h>
#undef min
#undef max

namespace {

// Counts the image requests a connection writes: plain PutImage and MIT-SHM's
// ShmPutImage. Xlib hands every byte it writes to a before-flush hook, in
// order, a request's data sometimes apart from its header; the hook reads
// each request's opcodes and length and skips the rest of it.
class PutCounter {
 public:
  int plain = 0;
  int shared = 0;

  void Watch(Display* display) {
    int first_event = 0;
    int first_error = 0;
    XQueryExtension(display, "MIT-SHM", &shm_major_, &first_event, &first_error);
    XExtCodes* codes = XAddExtension(display);
    XESetBeforeFlush(display, codes->extension, &PutCounter::BeforeFlush);
    watching_ = this;
  }
  ~PutCounter() {
    if (watching_ == this) watching_ = nullptr;
  }
  void Reset() { plain = shared = 0; }

 private:
  static void BeforeFlush(Display* /*display*/, XExtCodes* /*codes*/, const char* data, long length) {
    if (watching_ != nullptr) watching_->Read(reinterpret_cast<const unsigned char*>(data), length);
  }
  void Read(const unsigned char* data, long length) {
    while (length > 0) {
      if (skip_ > 0) {
        const long skipped = std::min(skip_, length);
        skip_ -= skipped;
        data += skipped;
        length -= skipped;
        continue;
      }
      // The header: opcode, minor opcode or data, length in words (0: a
      // big request, whose length follows in the next word).
      header_[held_++] = *data++;
      --length;
      if (held_ < 4) continue;
      const long words = header_[2] | header_[3] << 8;
      if (words == 0 && held_ < 8) continue;
      const long total = 4 * (words != 0 ? words
                                         : static_cast<long>(header_[4]) | header_[5] << 8 | header_[6] << 16 |
                                               static_cast<long>(header_[7]) << 24);
      if (header_[0] == X_PutImage) ++plain;
      if (header_[0] == shm_major_ && header_[1] == X_ShmPutImage) ++shared;
      skip_ = total - held_;
      held_ = 0;
    }
  }

  static inline PutCounter* watching_ = nullptr;
  int shm_major_ = -1;
  unsigned char header_[8] = {};
  int held_ = 0;
  long skip_ = 0;
};

class ImageSenderOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server at DISPLAY";
    ASSERT_EQ(DefaultDepth(display, DefaultScreen(display)), 24);
    ASSERT_TRUE(XShmQueryExtension(display));
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 150, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    puts.Watch(display);
  }
  void TearDown() override {
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  // The image requests written since the last call, as "plain N, shared N".
  std::string PutsSinceLast() {
    XSync(display, False);
    const std::string seen = "plain " + std::to_string(puts.plain) + ", shared " + std::to_string(puts.shared);
    puts.Reset();
    return seen;
  }
  // The window's pixel at (x, y), as the colour it shows.
  ColorValue WindowPixel(int x, int y) {
    XSync(display, False);
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return MakeColor(static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                     static_cast<int>(pixel & 0xFF));
  }
  // Waits for the completion of the last shared put and hands it over.
  void TakeCompletion(ImageSender& sender) {
    XSync(display, False);
    XEvent event;
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      sender.TakeEvent(event);
    }
  }

  Display* display = nullptr;
  Window window = 0;
  PutCounter puts;
};

TEST_F(ImageSenderOnX, TheCanvasLivesInTheSharedImageAndReachesTheWindowExactly) {
  ImageSender sender(display, window, DefaultVisual(display, DefaultScreen(display)), 24);
  sender.Resize(200, 150);
  ASSERT_TRUE(sender.LendsCanvas());
  Canvas canvas(200, 150, 0x000000, &sender);
  EXPECT_TRUE(canvas.InLentMemory());
  canvas.FillRect({0, 0, 200, 150}, 0x102030);  // large: a shared put
  canvas.SetPixel(7, 9, 0xFFEEDD);
  PutsSinceLast();
  sender.Send({{0, 0, 200, 150}}, canvas);
  EXPECT_TRUE(sender.CanvasBeingRead());
  EXPECT_EQ(PutsSinceLast(), "plain 0, shared 1");
  TakeCompletion(sender);
  EXPECT_FALSE(sender.CanvasBeingRead());
  EXPECT_EQ(+WindowPixel(7, 9), 0xFFEEDD);
  EXPECT_EQ(+WindowPixel(150, 100), 0x102030);
  // A small rectangle goes plain and leaves the image free.
  canvas.SetPixel(3, 4, 0xABCDEF);
  PutsSinceLast();
  sender.Send({{3, 4, 1, 1}}, canvas);
  EXPECT_FALSE(sender.CanvasBeingRead());
  EXPECT_EQ(PutsSinceLast(), "plain 1, shared 0");
  EXPECT_EQ(+WindowPixel(3, 4), 0xABCDEF);
}

TEST_F(ImageSenderOnX, TheImageStaysBusyUntilTheServerHasReadIt) {
  ImageSender sender(display, window, DefaultVisual(display, DefaultScreen(display)), 24);
  sender.Resize(200, 150);
  Canvas canvas(200, 150, 0x000000, &sender);
  PutsSinceLast();
  sender.Send({{0, 0, 200, 150}}, canvas);
  // However long the completion takes to be read, the image is busy until
  // it is: the run loop draws no frame meanwhile.
  EXPECT_EQ(PutsSinceLast(), "plain 0, shared 1");
  EXPECT_TRUE(sender.CanvasBeingRead());
  // Another frame's large rectangles meanwhile go plain, not shared.
  canvas.FillRect({0, 0, 100, 100}, 0x445566);
  canvas.FillRect({120, 60, 80, 90}, 0x665544);
  sender.Send({{0, 0, 100, 100}, {120, 60, 80, 90}}, canvas);
  EXPECT_EQ(PutsSinceLast(), "plain 2, shared 0");
  EXPECT_EQ(+WindowPixel(50, 50), 0x445566);
  EXPECT_EQ(+WindowPixel(150, 100), 0x665544);
  TakeCompletion(sender);
  EXPECT_FALSE(sender.CanvasBeingRead());
}

TEST_F(ImageSenderOnX, AResizedCanvasMovesToANewImageKeepingItsPixels) {
  ImageSender sender(display, window, DefaultVisual(display, DefaultScreen(display)), 24);
  sender.Resize(200, 150);
  Canvas canvas(200, 150, 0x000000, &sender);
  canvas.SetPixel(10, 10, 0x00FF00);
  sender.Resize(120, 80);
  canvas.Resize(120, 80, 0x0000FF);
  EXPECT_TRUE(canvas.InLentMemory());
  EXPECT_EQ(canvas.ColorAt(10, 10), 0x00FF00u);
  sender.Resize(180, 140);
  canvas.Resize(180, 140, 0x0000FF);
  EXPECT_EQ(canvas.ColorAt(10, 10), 0x00FF00u);
  EXPECT_EQ(canvas.ColorAt(170, 130), 0x0000FFu);
  sender.Send({{0, 0, 180, 140}}, canvas);
  TakeCompletion(sender);
  EXPECT_EQ(+WindowPixel(10, 10), 0x00FF00);
  EXPECT_EQ(+WindowPixel(170, 130), 0x0000FF);
}

}  // namespace
