// The picture's own storage: a resize always gives black, copies are deep,
// a moved picture is left empty, equality looks at size and bytes, and the
// pixels start on a cache line however the block was made.
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vellum {
namespace {

bool AllBlack(const Picture& p) {
  return std::all_of(p.Data(), p.Data() + p.ByteSize(), [](uint8_t b) { return b == 0; });
}

TEST(PictureTest, ResizeGivesBlackWhetherTheBlockIsNewOrReused) {
  Picture p(300, 400);  // a block large enough to come straight from the system
  EXPECT_EQ(p.ByteSize(), 300u * 400 * 3);
  EXPECT_TRUE(AllBlack(p));
  for (auto [w, h] : {std::pair{200, 100}, std::pair{300, 400}, std::pair{800, 600},
                      std::pair{0, 5}, std::pair{-3, 7}, std::pair{1, 1}}) {
    p.Fill(0xFFFFFF);
    p.Resize(w, h);
    EXPECT_EQ(p.Width(), std::max(0, w));
    EXPECT_EQ(p.ByteSize(), size_t(std::max(0, w)) * size_t(h) * 3);
    EXPECT_TRUE(AllBlack(p)) << w << " x " << h;
  }
}

TEST(PictureTest, CopiesAreDeepAndMovesLeaveAnEmptyPicture) {
  Picture original(64, 32);
  original.FillRect({3, 4, 10, 10}, 0x123456);

  Picture copy = original;
  EXPECT_EQ(copy, original);
  copy.SetPixel(0, 0, 0xFFFFFF);
  EXPECT_NE(copy, original);
  EXPECT_EQ(original.PixelAt(0, 0), 0u);

  // Assigned over pictures both smaller and larger than itself.
  for (Picture target : {Picture(2, 2), Picture(800, 600)}) {
    target = original;
    EXPECT_EQ(target, original);
  }

  Picture moved = std::move(copy);
  EXPECT_EQ(moved.PixelAt(0, 0), 0xFFFFFFu);
  EXPECT_EQ(moved.PixelAt(3, 4), 0x123456u);
  EXPECT_EQ(copy, Picture());  // NOLINT(bugprone-use-after-move): what a move leaves
  EXPECT_EQ(copy.ByteSize(), 0u);
  copy = std::move(moved);
  EXPECT_EQ(copy.PixelAt(3, 4), 0x123456u);

  // Same bytes, other shape: not the same picture.
  Picture wide(32, 64);
  EXPECT_NE(Picture(64, 32), wide);
}

// Grey (one byte for all three) and other colours, clipped to the picture,
// the bytes in blue, green, red order.
TEST(PictureTest, FillRectFillsOnlyTheClippedRectangle) {
  for (Colour c : {Colour(0x808080), Colour(0x123456)}) {
    Picture p(10, 6);
    p.Fill(0x010101);
    p.FillRect({-2, 3, 5, 9}, c);  // clipped to (0, 3, 3, 3)
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(p.PixelAt(x, y), x < 3 && y >= 3 ? c : 0x010101u) << x << "," << y;
    }
    EXPECT_EQ(p.Row(3)[0], uint8_t(c >> 16));
    EXPECT_EQ(p.Row(3)[2], uint8_t(c));
    p.FillRect({10, 0, 5, 5}, c);  // wholly outside
    EXPECT_EQ(p.PixelAt(9, 0), 0x010101u);
  }
}

// The blends' speed rests on it (see the picture's storage): every way a
// block is made, from a resize, a copy or a move, small or large.
TEST(PictureTest, PixelsStartOnACacheLine) {
  auto onLine = [](const Picture& p) { return reinterpret_cast<uintptr_t>(p.Data()) % 64 == 0; };
  for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{24, 24}, std::pair{800, 600},
                      std::pair{0, 0}}) {
    Picture p(w, h);
    EXPECT_TRUE(onLine(p)) << w << " x " << h;
    Picture copy;
    copy = Picture(w + 1, h + 1);
    EXPECT_TRUE(onLine(copy)) << w << " x " << h << ", moved in";
    Picture smaller(1, 1);
    smaller = p;  // a larger block than it had
    EXPECT_TRUE(onLine(smaller)) << w << " x " << h << ", copied over";
  }
}

}  // namespace
}  // namespace vellum
