// A canvas kept in lent memory (a window's shared image) across resizes:
// the picture is the one a canvas of its own keeps, and a resize into new
// black memory writes only the pixels that are not black, so the pages of a
// large new image that stay black are never touched.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "platform/kit/canvas.h"
#include "tests/canvas_pixels.h"

namespace {

// Lends fresh anonymous pages (all 0) of exactly the size asked and counts
// how many of them were touched.
class PageMemory final : public PixelMemory {
 public:
  ~PageMemory() {
    for (const Block& block : blocks_) munmap(block.pixels, block.bytes);
  }
  std::uint32_t* Lend(int width, int height) override {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) return nullptr;
    blocks_.push_back({static_cast<std::uint32_t*>(pixels), bytes});
    return blocks_.back().pixels;
  }
  void Return(std::uint32_t* pixels) override { returned_.push_back(pixels); }
  // Pages of the last block lent that are resident (were written).
  std::size_t TouchedPages() const {
    const Block& block = blocks_.back();
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((block.bytes + page - 1) / page);
    mincore(block.pixels, block.bytes, resident.data());
    std::size_t touched = 0;
    for (unsigned char r : resident) touched += r & 1u;
    return touched;
  }
  std::size_t Pages() const {
    return (blocks_.back().bytes + static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 1) / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  }
  const std::vector<std::uint32_t*>& Returned() const { return returned_; }

 private:
  struct Block {
    std::uint32_t* pixels;
    std::size_t bytes;
  };
  std::vector<Block> blocks_;
  std::vector<std::uint32_t*> returned_;
};

constexpr ColorValue kBlack = 0x000000;

struct Picture {
  const char* name;
  void (*draw)(Canvas&);
  // At most this many pages of the new 1920x1080 image may be written.
  std::size_t most_pages;
};

void Stars(Canvas& canvas) {
  // Dots spread over the whole canvas, as a star field's are: their box is
  // all of it, though few pixels are lit.
  for (int i = 0; i < 100; ++i) canvas.SetPixel((i * 37) % canvas.Width(), (i * 53) % canvas.Height(), 0xC0C0C0);
  canvas.SetPixel(0, 0, 0xFFFFFF);
  canvas.SetPixel(canvas.Width() - 1, canvas.Height() - 1, 0xFFFFFF);
}
void Discs(Canvas& canvas) {
  canvas.Ellipse(10, 10, 60, 50, 0xFF0000, 0x00FF00);
  canvas.FillRect({100, 80, 40, 30}, 0x0000FF);
  canvas.FillRect({110, 90, 10, 10}, kBlack);  // black inside the ink
}
void ClearedStars(Canvas& canvas) {
  Stars(canvas);
  canvas.FillRect(canvas.Bounds(), kBlack);
  canvas.SetPixel(5, 6, 0x808080);
}

TEST(CanvasInLentMemory, AResizeKeepsThePictureAndWritesOnlyItsLitPixels) {
  const Picture pictures[] = {
      {"stars spread over the canvas", Stars, 102},
      {"discs and fills", Discs, 250},
      {"stars cleared, one dot left", ClearedStars, 1},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    PageMemory memory;
    Canvas lent(640, 360, kBlack, &memory);
    Canvas own(640, 360, kBlack);
    ASSERT_TRUE(lent.InLentMemory());
    picture.draw(lent);
    picture.draw(own);
    lent.Resize(1920, 1080, kBlack);
    own.Resize(1920, 1080, kBlack);
    ASSERT_TRUE(lent.InLentMemory());
    // Counted before anything reads the new image.
    EXPECT_LE(memory.TouchedPages(), picture.most_pages) << "of " << memory.Pages();
    EXPECT_EQ(Pixels(lent), Pixels(own));
    ASSERT_EQ(memory.Returned().size(), 1u);  // the smaller image went back
    // Smaller again, and a coloured fill for the new part.
    lent.Resize(300, 200, 0x102030);
    own.Resize(300, 200, 0x102030);
    EXPECT_EQ(Pixels(lent), Pixels(own));
    lent.Resize(700, 400, 0x405060);
    own.Resize(700, 400, 0x405060);
    EXPECT_EQ(Pixels(lent), Pixels(own));
  }
}

// Lends memory filled with black in a spare byte of 0xFF, as a compositor's
// XRGB buffers are, a new block each time.
class OpaqueMemory final : public PixelMemory {
 public:
  std::uint32_t* Lend(int width, int height) override {
    blocks_.emplace_back(static_cast<std::size_t>(width) * height, 0xFF000000u);
    return blocks_.back().data();
  }
  void Return(std::uint32_t* pixels) override { returned_.push_back(pixels); }
  std::uint32_t Spare() const override { return 0xFF000000u; }
  const std::vector<std::uint32_t*>& Returned() const { return returned_; }

 private:
  std::vector<std::vector<std::uint32_t>> blocks_;
  std::vector<std::uint32_t*> returned_;
};

bool EverySpareByteIs(const Canvas& canvas, std::uint32_t spare) {
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if ((canvas.Row(y)[x] & 0xFF000000u) != spare) return false;
  return true;
}

// Every picture drawn in memory with a spare byte is the one a canvas of its
// own draws, with the byte set in every pixel, black ones included (those
// erased and those never drawn), and a black fill there writes nothing: the
// ink is what it would be. Moving a canvas into such memory, out of it and
// between sizes keeps the picture and gives every pixel the spare byte of
// where it is.
TEST(CanvasWithASpareByte, DrawsTheSamePictureWithTheByteSetEverywhere) {
  const Picture pictures[] = {
      {"stars spread over the canvas", Stars, 0},
      {"discs and fills", Discs, 0},
      {"stars cleared, one dot left", ClearedStars, 0},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    OpaqueMemory memory;
    Canvas opaque(640, 360, kBlack, &memory);
    Canvas own(640, 360, kBlack);
    ASSERT_TRUE(opaque.InLentMemory());
    EXPECT_EQ(opaque.Spare(), 0xFF000000u);
    picture.draw(opaque);
    picture.draw(own);
    EXPECT_EQ(Pixels(opaque), Pixels(own));
    EXPECT_TRUE(EverySpareByteIs(opaque, 0xFF000000u));
    EXPECT_EQ(opaque.DotInk(), own.DotInk());
    EXPECT_EQ(opaque.Ink().Count(), own.Ink().Count());
    // Black over black changes nothing.
    opaque.FillRect({600, 300, 40, 60}, kBlack);
    own.FillRect({600, 300, 40, 60}, kBlack);
    opaque.Dirty().Clear();
    opaque.FillRect({600, 300, 40, 60}, kBlack);
    opaque.SetPixel(610, 310, kBlack);
    opaque.Ellipse(620, 320, 630, 330, kBlack, kBlack);
    EXPECT_TRUE(opaque.Dirty().Empty());
    EXPECT_EQ(Pixels(opaque), Pixels(own));
    EXPECT_TRUE(EverySpareByteIs(opaque, 0xFF000000u));

    // A canvas of its own moves in, and out again.
    Canvas moving(640, 360, kBlack);
    Canvas reference(640, 360, kBlack);
    picture.draw(moving);
    picture.draw(reference);
    moving.UseMemory(&memory);
    ASSERT_TRUE(moving.InLentMemory());
    EXPECT_EQ(Pixels(moving), Pixels(reference));
    EXPECT_TRUE(EverySpareByteIs(moving, 0xFF000000u));
    moving.Resize(800, 400, 0x102030);
    reference.Resize(800, 400, 0x102030);
    EXPECT_EQ(Pixels(moving), Pixels(reference));
    EXPECT_TRUE(EverySpareByteIs(moving, 0xFF000000u));
    // The same memory again: into what it lends now, the old block back.
    const std::uint32_t* before_move = moving.Row(0);
    std::size_t returned = memory.Returned().size();
    moving.UseMemory(&memory);
    EXPECT_NE(moving.Row(0), before_move);
    ASSERT_EQ(memory.Returned().size(), returned + 1);
    EXPECT_EQ(memory.Returned().back(), before_move);
    EXPECT_EQ(Pixels(moving), Pixels(reference));
    returned = memory.Returned().size();
    moving.UseMemory(nullptr);
    EXPECT_FALSE(moving.InLentMemory());
    EXPECT_EQ(memory.Returned().size(), returned + 1);
    EXPECT_EQ(Pixels(moving), Pixels(reference));
    EXPECT_TRUE(EverySpareByteIs(moving, 0));
  }
}

}  // namespace
