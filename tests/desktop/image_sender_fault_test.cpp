// The X11 image sender where the server or the system refuses shared
// memory (against a real X server, the display in DISPLAY): a refused size
// is never lent and goes by plain puts, the next size is tried again, an
// image is lent only of exactly the size asked and once, and an old image
// stays attached until the server has read it.
//
// The refusals are made here: this program has its own shmget, shmat and
// XShmAttach (tests/faults/shm_refusals.cpp), ahead of the system's, which
// fail while told to.

// GoogleTest first: Xlib defines None, which GoogleTest uses as a name.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <sys/shm.h>

#include <fstream>
#include <string>

#include "platform/x11/image_sender.h"
#include "platform/x11/x_errors.h"
#include "../faults/refused_call.h"

namespace {

// The call to refuse, and how many of its next calls.
std::string refused_call;
int refusals_left = 0;

}  // namespace

// The shared-memory calls (tests/faults/shm_refusals.cpp) fail while told to here.
bool Refused(const char* name) {
  if (refusals_left == 0 || refused_call != name) return false;
  --refusals_left;
  return true;
}

namespace {

// Shared-memory segments this process has attached (/proc/self/maps names them SYSV).
int AttachedSegments() {
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);) count += line.find("/SYSV") != std::string::npos ? 1 : 0;
  return count;
}

class ImageSenderFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    refusals_left = 0;
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server at DISPLAY";
    ASSERT_EQ(DefaultDepth(display, DefaultScreen(display)), 24);
    ASSERT_TRUE(XShmQueryExtension(display));
    // The server's refusals are counted, as the programs count them.
    InstallXErrorHandlers(display);
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
  }
  void TearDown() override {
    refusals_left = 0;
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  Visual* TheVisual() const { return DefaultVisual(display, DefaultScreen(display)); }
  // Every pixel of the window's w x h corner is the canvas's.
  void ExpectWindowShows(const Canvas& canvas, const char* when) {
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(canvas.Width()),
                              static_cast<unsigned>(canvas.Height()), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        wrong += (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF) != canvas.Row(y)[x] ? 1 : 0;
      }
    }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0) << when;
  }
  void TakeCompletions(ImageSender& sender) {
    XSync(display, False);
    XEvent event;
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      sender.TakeEvent(event);
    }
  }
  // A picture with large and small parts: shared and plain puts.
  static void Draw(Canvas& canvas, ColorValue color) {
    canvas.FillRect({10, 10, canvas.Width() - 20, canvas.Height() - 20}, color);
    canvas.SetPixel(3, 4, 0xFFFFFF);
    canvas.SetPixel(canvas.Width() - 1, canvas.Height() - 1, 0x00FF00);
  }

  Display* display = nullptr;
  Window window = 0;
};

struct Refusal {
  const char* call;
  bool at_first;  // else at the resize that follows
};

TEST_F(ImageSenderFaults, ARefusedSizeIsNeverLentGoesPlainAndTheNextSizeIsSharedAgain) {
  const Refusal rows[] = {{"shmget", true}, {"shmget", false}, {"shmat", true},
                          {"shmat", false}, {"XShmAttach", true}, {"XShmAttach", false}};
  for (const Refusal& row : rows) {
    SCOPED_TRACE(std::string(row.call) + (row.at_first ? " refused at the first image" : " refused at a resize"));
    ImageSender sender(display, window, TheVisual(), 24);
    refused_call = row.call;
    refusals_left = row.at_first ? 1 : 0;
    ASSERT_TRUE(sender.Resize(120, 80));
    EXPECT_EQ(refusals_left, 0);
    Canvas canvas(120, 80, 0x000000, &sender);
    EXPECT_EQ(canvas.InLentMemory(), !row.at_first);
    Draw(canvas, 0x336699);
    sender.Send({canvas.Bounds()}, canvas);
    TakeCompletions(sender);
    ExpectWindowShows(canvas, "first size");

    // Larger: the canvas may not be lent an image of its old size.
    refusals_left = row.at_first ? 0 : 1;
    ASSERT_TRUE(sender.Resize(260, 170));
    EXPECT_EQ(refusals_left, 0);
    EXPECT_EQ(sender.Lend(120, 80), nullptr);
    canvas.Resize(260, 170, 0x000000);
    EXPECT_EQ(canvas.InLentMemory(), row.at_first);
    Draw(canvas, 0x996633);
    sender.Send({canvas.Bounds()}, canvas);
    TakeCompletions(sender);
    ExpectWindowShows(canvas, "refused or shared size");

    // The next size is tried again, and shared.
    ASSERT_TRUE(sender.Resize(280, 190));
    canvas.Resize(280, 190, 0x000000);
    EXPECT_TRUE(canvas.InLentMemory());
    Draw(canvas, 0x669933);
    sender.Send({canvas.Bounds()}, canvas);
    TakeCompletions(sender);
    ExpectWindowShows(canvas, "the size after");
  }
}

TEST_F(ImageSenderFaults, AnImageIsLentOnlyOfExactlyTheSizeAskedAndOnce) {
  ImageSender sender(display, window, TheVisual(), 24);
  ASSERT_TRUE(sender.Resize(100, 60));
  EXPECT_EQ(sender.Lend(100, 61), nullptr);
  EXPECT_EQ(sender.Lend(99, 60), nullptr);
  EXPECT_EQ(sender.Lend(60, 100), nullptr);
  std::uint32_t* lent = sender.Lend(100, 60);
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(sender.Lend(100, 60), nullptr);  // a second canvas would share it
  sender.Return(lent);
  EXPECT_EQ(sender.Lend(100, 60), nullptr);  // written on since: not black
}

TEST_F(ImageSenderFaults, AnOldImageStaysAttachedUntilTheServerHasReadIt) {
  const int before = AttachedSegments();
  ImageSender sender(display, window, TheVisual(), 24);
  ASSERT_TRUE(sender.Resize(200, 150));
  Canvas canvas(200, 150, 0x000000, &sender);
  ASSERT_TRUE(canvas.InLentMemory());
  Draw(canvas, 0x204060);
  sender.Send({canvas.Bounds()}, canvas);
  ASSERT_TRUE(sender.CanvasBeingRead());
  EXPECT_EQ(AttachedSegments(), before + 1);
  // Resized while the server may still read the first image: the canvas
  // moves out of it, but it stays attached until its completion.
  ASSERT_TRUE(sender.Resize(220, 160));
  canvas.Resize(220, 160, 0x000000);
  EXPECT_TRUE(canvas.InLentMemory());
  EXPECT_FALSE(sender.CanvasBeingRead());
  EXPECT_EQ(AttachedSegments(), before + 2);
  TakeCompletions(sender);
  EXPECT_EQ(AttachedSegments(), before + 1);
  // Refused at the next size while busy: the canvas keeps its own pixels,
  // the image it left goes once read.
  sender.Send({canvas.Bounds()}, canvas);
  ASSERT_TRUE(sender.CanvasBeingRead());
  refused_call = "shmget";
  refusals_left = 1;
  ASSERT_TRUE(sender.Resize(240, 170));
  canvas.Resize(240, 170, 0x000000);
  EXPECT_FALSE(canvas.InLentMemory());
  EXPECT_EQ(AttachedSegments(), before + 1);
  TakeCompletions(sender);
  EXPECT_EQ(AttachedSegments(), before);
  Draw(canvas, 0x602040);
  sender.Send({canvas.Bounds()}, canvas);
  ExpectWindowShows(canvas, "plain puts at the refused size");
}

}  // namespace
