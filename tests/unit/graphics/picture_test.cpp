// The picture's own storage: a resize always gives black, copies are deep,
// a moved picture is left empty, and equality looks at size and bytes.
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace vellum
