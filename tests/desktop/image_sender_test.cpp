// The X11 port's image sender against a real X server (the display in
// DISPLAY, which the wrapper script starts): a canvas kept in the
// shared-memory image, what reaches the window, and the image held busy from
// a shared put until the server says it has read it.

// GoogleTest first: Xlib defines None, which GoogleTest uses as a name.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <vector>

#include "platform/x11/image_sender.h"

namespace {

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
  }
  void TearDown() override {
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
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
};

TEST_F(ImageSenderOnX, TheCanvasLivesInTheSharedImageAndReachesTheWindowExactly) {
  ImageSender sender(display, window, DefaultVisual(display, DefaultScreen(display)), 24);
  sender.Resize(200, 150);
  ASSERT_TRUE(sender.LendsCanvas());
  Canvas canvas(200, 150, 0x000000, &sender);
  EXPECT_TRUE(canvas.InLentMemory());
  canvas.FillRect({0, 0, 200, 150}, 0x102030);  // large: a shared put
  canvas.SetPixel(7, 9, 0xFFEEDD);
  sender.Send({{0, 0, 200, 150}}, canvas);
  EXPECT_TRUE(sender.Busy());
  TakeCompletion(sender);
  EXPECT_FALSE(sender.Busy());
  EXPECT_EQ(+WindowPixel(7, 9), 0xFFEEDD);
  EXPECT_EQ(+WindowPixel(150, 100), 0x102030);
  // A small rectangle goes plain and leaves the image free.
  canvas.SetPixel(3, 4, 0xABCDEF);
  sender.Send({{3, 4, 1, 1}}, canvas);
  EXPECT_FALSE(sender.Busy());
  EXPECT_EQ(+WindowPixel(3, 4), 0xABCDEF);
}

TEST_F(ImageSenderOnX, TheImageStaysBusyUntilTheServerHasReadIt) {
  ImageSender sender(display, window, DefaultVisual(display, DefaultScreen(display)), 24);
  sender.Resize(200, 150);
  Canvas canvas(200, 150, 0x000000, &sender);
  sender.Send({{0, 0, 200, 150}}, canvas);
  // However long the completion takes to be read, the image is busy until
  // it is: the run loop draws no frame meanwhile.
  XSync(display, False);
  EXPECT_TRUE(sender.Busy());
  // Another frame's large rectangles meanwhile go plain, not shared.
  canvas.FillRect({0, 0, 100, 100}, 0x445566);
  sender.Send({{0, 0, 100, 100}}, canvas);
  EXPECT_EQ(+WindowPixel(50, 50), 0x445566);
  TakeCompletion(sender);
  EXPECT_FALSE(sender.Busy());
}

TEST_F(ImageSenderOnX, AResizedCanvasMovesToANewImageKeepingItsPixels) {
  ImageSender sender(display, window, DefaultVisual(display, DefaultScreen(display)), 24);
  sender.Resize(200, 150);
  Canvas canvas(200, 150, 0x000000, &sender);
  canvas.SetPixel(10, 10, 0x00FF00);
  canvas.Resize(120, 80, 0x0000FF);
  EXPECT_TRUE(canvas.InLentMemory());
  EXPECT_EQ(canvas.ColorAt(10, 10), 0x00FF00u);
  canvas.Resize(180, 140, 0x0000FF);
  EXPECT_EQ(canvas.ColorAt(10, 10), 0x00FF00u);
  EXPECT_EQ(canvas.ColorAt(170, 130), 0x0000FFu);
  sender.Send({{0, 0, 180, 140}}, canvas);
  TakeCompletion(sender);
  EXPECT_EQ(+WindowPixel(10, 10), 0x00FF00);
  EXPECT_EQ(+WindowPixel(170, 130), 0x0000FF);
}

}  // namespace
