#include "modes/touch_bend.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(BendMask, NestedEllipsesShrinkFromTheOutside) {
  BendMask mask;
  mask.Build(170, 100);
  // Frame 0: half-axes 85 × 50, the whole inscribed ellipse.
  EXPECT_TRUE(mask.Inside(0, 85, 50));
  EXPECT_TRUE(mask.Inside(0, 1, 50));
  EXPECT_FALSE(mask.Inside(0, 0, 0));
  EXPECT_FALSE(mask.Inside(0, 169, 99));
  // Frame 9: half-axes 21 × 12.
  EXPECT_TRUE(mask.Inside(9, 85, 50));
  EXPECT_TRUE(mask.Inside(9, 85 + 20, 50));
  EXPECT_FALSE(mask.Inside(9, 85 + 22, 50));
  EXPECT_FALSE(mask.Inside(9, 85, 50 + 13));
  // Each frame lies inside the one before it.
  for (int i = 1; i < BendMask::kFrames; ++i)
    for (int y = 0; y < 100; y += 3)
      for (int x = 0; x < 170; x += 3)
        if (mask.Inside(i, x, y)) {
          ASSERT_TRUE(mask.Inside(i - 1, x, y)) << i << " " << x << "," << y;
        }
}

Picture Gradient(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.SetPixel(x, y, Colour(x) << 8 | Colour(y));
  return p;
}

TEST(BendMask, DrawShiftsTheMiddleFurthest) {
  const Picture background = Gradient(300, 200);
  BendMask mask;
  mask.Build(110, 110);
  const Rect area{50, 40, 110, 110};
  Picture work;
  mask.Draw(background, area, 0, 0, work);
  Picture same(110, 110);
  same.CopyFrom(background, 50, 40, 110, 110, 0, 0);
  EXPECT_EQ(work, same);

  // Pulled 20 to the right: the centre takes the pixel 10 to its left (the
  // innermost ellipse moves by 20 / 2), the corners stay.
  mask.Draw(background, area, 20, 0, work);
  EXPECT_EQ(work.PixelAt(55, 55), background.PixelAt(50 + 45, 40 + 55));
  EXPECT_EQ(work.PixelAt(0, 0), background.PixelAt(50, 40));
  EXPECT_EQ(work.PixelAt(109, 109), background.PixelAt(159, 149));
  // Outside the background nothing is taken from it.
  mask.Draw(background, {250, 150, 110, 110}, 0, 0, work);
  EXPECT_EQ(work.PixelAt(100, 100), 0u);
}

TEST(BendMask, SnapBackWobblesAndSettlesByStep18) {
  const struct {
    int step;
    int x;
  } cases[] = {{1, 90}, {2, -90}, {3, -150}, {4, -90}, {5, 90}, {6, 100},
               {7, 60}, {12, 50}, {17, 30}, {18, 0}, {22, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(BendMask::SnapOffset(c.step, 200, 0).first, c.x) << c.step;
    EXPECT_EQ(BendMask::SnapOffset(c.step, 0, -200).second, -c.x) << c.step;
  }
}

}  // namespace
}  // namespace vellum
