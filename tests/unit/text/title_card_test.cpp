// The `subtitle` title card: sizes by length, timing, and the two lines
// drawn white on black boxes, on the paint box alone.
#include "text/title_card.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "window_fixture.h"

namespace vellum::test {
namespace {

TEST(TitleCardTest, SizeFollowsTheLengthInBytes) {
  const std::pair<int, int> cases[] = {{0, 72}, {15, 72}, {16, 48}, {23, 48}, {24, 32}, {50, 32}};
  for (auto [length, points] : cases)
    EXPECT_EQ(TitleCardPoints(std::string(size_t(length), 'a')), points) << length;
  EXPECT_EQ(TitleCardPoints(std::string("abc\0defghijklmnopqrstuvwxyz", 27)), 72)
      << "the text ends at a NUL";
}

// The white pixels of the paint box in rows [top, bottom): their leftmost
// and rightmost columns, and whether every pixel of those rows that changed
// is black or white.
struct Line {
  int left = 800, right = -1;
  bool blackAndWhite = true;
};

Line Measure(const Picture& after, const Picture& before, int top, int bottom) {
  Line line;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Colour c = after.PixelAt(x, y);
      if (c == before.PixelAt(x, y)) continue;
      if (c == 0xFFFFFF) {
        line.left = std::min(line.left, x);
        line.right = std::max(line.right, x);
      } else if (c != 0) {
        line.blackAndWhite = false;
      }
    }
  }
  return line;
}

TEST_F(WindowTest, TitleCardFadesTwoLinesInAndHoldsThem) {
  const Picture composed = Composed();
  const Picture boxBefore = Box();
  const uint64_t start = Now();
  ShowTitleCard(E(), Sj("第一話"), Sj("はじまりの朝に"));
  // 300 ms, 64 frames of 20 ms per line, then 1.5 s.
  EXPECT_EQ(Now() - start, 300u + 2 * 64 * 20 + 1500);
  EXPECT_EQ(Composed(), composed);

  // 6 bytes at 72 points, centred on the left 640 pixels at y = 120; 14
  // bytes at 72 points, centred on the whole width at y = 260.
  const Line first = Measure(Box(), boxBefore, 120, 240);
  const Line second = Measure(Box(), boxBefore, 260, 380);
  EXPECT_TRUE(first.blackAndWhite);
  EXPECT_TRUE(second.blackAndWhite);
  EXPECT_NEAR((first.left + first.right) / 2, 320, 6);
  EXPECT_NEAR((second.left + second.right) / 2, 400, 6);
  EXPECT_GT(first.right - first.left, 3 * 80) << "three characters at 96 pixels an em";
  EXPECT_EQ(Box().PixelAt(5, 5), boxBefore.PixelAt(5, 5));
}

}  // namespace
}  // namespace vellum::test
