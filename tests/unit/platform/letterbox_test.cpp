#include "platform/letterbox.h"

#include <gtest/gtest.h>

#include <utility>

namespace vellum {
namespace {

TEST(Letterbox, FitsWholeMultiplesOrTheSameShape) {
  const struct {
    int outW, outH, srcW, srcH;
    bool smoothAsked;
    Rect box;
    bool smooth;
  } cases[] = {
      {800, 624, 800, 624, false, {0, 0, 800, 624}, false},          // the window as opened
      {1920, 1080, 800, 600, false, {560, 240, 800, 600}, false},    // 1.8 fits only once
      {1920, 1080, 800, 600, true, {240, 0, 1440, 1080}, true},      // filled, bars left and right
      {2560, 1440, 800, 600, false, {480, 120, 1600, 1200}, false},  // twice
      {3840, 2160, 800, 600, false, {720, 180, 2400, 1800}, false},  // three times
      {1600, 1248, 800, 624, true, {0, 0, 1600, 1248}, false},       // smooth, yet exactly 2×
      {640, 480, 800, 600, false, {0, 0, 640, 480}, true},           // too small: shrunk
      {1000, 400, 800, 600, false, {233, 0, 533, 400}, true},        // too low: bars at the sides
      {801, 2000, 800, 600, true, {0, 699, 801, 601}, true},         // a narrow, tall window
      {0, 600, 800, 600, false, {0, 0, 0, 0}, false},                // minimised
  };
  for (const auto& c : cases) {
    const Letterbox fit = FitLetterbox(c.outW, c.outH, c.srcW, c.srcH, c.smoothAsked);
    EXPECT_EQ(fit.box, c.box) << c.outW << "x" << c.outH << " smooth " << c.smoothAsked;
    EXPECT_EQ(fit.smooth, c.smooth) << c.outW << "x" << c.outH << " smooth " << c.smoothAsked;
  }
  EXPECT_DOUBLE_EQ(FitLetterbox(2560, 1440, 800, 600, false).Scale(800), 2.0);
}

TEST(Letterbox, PointerMapsToThePicturePixelUnderIt) {
  const Letterbox twice = FitLetterbox(2560, 1440, 800, 600, false);  // box at (480, 120)
  const Letterbox shrunk = FitLetterbox(640, 480, 800, 600, false);
  const Letterbox filled = FitLetterbox(1920, 1080, 800, 600, true);  // 1.8×, box at (240, 0)
  const struct {
    const Letterbox* fit;
    int ox, oy, x, y;
  } cases[] = {
      {&twice, 480, 120, 0, 0},        {&twice, 481, 121, 0, 0},       {&twice, 482, 122, 1, 1},
      {&twice, 2079, 1319, 799, 599},  {&twice, 2080, 1320, 800, 600},  // just past the box
      {&twice, 479, 119, -1, -1},      {&twice, 0, 0, -240, -60},       // in the bars: outside
      {&shrunk, 639, 479, 798, 598},   {&shrunk, 4, 4, 5, 5},          {&filled, 240, 0, 0, 0},
      {&filled, 1679, 1079, 799, 599}, {&filled, 241, 1, 0, 0},        {&filled, 242, 2, 1, 1},
  };
  for (const auto& c : cases) {
    int x = 0, y = 0;
    OutputToSource(*c.fit, 800, 600, c.ox, c.oy, x, y);
    EXPECT_EQ(x, c.x) << c.ox << "," << c.oy;
    EXPECT_EQ(y, c.y) << c.ox << "," << c.oy;
  }
  // Warping the pointer to a picture pixel lands on that pixel again (where
  // the picture is not shrunk: then several share an output pixel).
  for (const Letterbox* fit : {&twice, &filled}) {
    for (auto [x, y] : {std::pair{0, 0}, std::pair{399, 300}, std::pair{799, 599}}) {
      int ox = 0, oy = 0, bx = 0, by = 0;
      SourceToOutput(*fit, 800, 600, x, y, ox, oy);
      OutputToSource(*fit, 800, 600, ox, oy, bx, by);
      EXPECT_EQ(bx, x);
      EXPECT_EQ(by, y);
    }
  }
}

}  // namespace
}  // namespace vellum
