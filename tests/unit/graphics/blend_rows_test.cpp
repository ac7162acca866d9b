#include "graphics/blend_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "unit/graphics/blend_kernel_checks.h"

namespace vellum {
namespace {

std::vector<const BlendKernels*> AllKernels() { return RunnableBlendKernels(); }

TEST(BlendRowsTest, ArithmeticOnHandComputedBytes) {
  struct Case {
    std::string op;
    int a, b, level;  // for the mask blend: destination, source, mask byte
    int expected;
  };
  std::vector<Case> cases = {
      {"fade", 200, 100, 0, 100},    // w = 0: the second row exactly
      {"fade", 200, 100, 256, 200},  // w = 256: the first row exactly
      {"fade", 200, 100, 128, 150},
      {"fade", 255, 0, 255, 254},
      {"fade", 7, 9, -40, 9},      // below 0 counts as 0
      {"fade", 7, 9, 999, 7},      // above 256 counts as 256
      {"mask", 0, 255, 255, 254},  // M = 255: source × 255 / 256
      {"mask", 0, 0, 255, 0},
      {"mask", 255, 0, 0, 254},  // M = 0: destination × 255 / 256, not unchanged
      {"mask", 100, 200, 128, 149},
      {"scale", 255, 0, 0, 0},
      {"scale", 255, 0, 256, 255},
      {"scale", 200, 0, 128, 100},
      {"scale", 255, 0, 128, 127},
      {"add", 200, 100, 256, 255},  // saturates
      {"add", 200, 100, 128, 200},
      {"add", 10, 20, 0, 20},
      {"add", 255, 255, 300, 255},
  };
  for (const BlendKernels* k : AllKernels()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k->name) + " " + c.op + " " + std::to_string(c.a) + "," +
                   std::to_string(c.b) + "," + std::to_string(c.level));
      std::vector<uint8_t> a(24, uint8_t(c.a)), b(24, uint8_t(c.b)), m(24, uint8_t(c.level));
      std::vector<uint8_t> out(24, 0xEE);
      if (c.op == "fade") k->crossFade(a.data(), b.data(), 3, c.level, out.data());
      if (c.op == "mask") k->maskBlend(a.data(), b.data(), 3, m.data(), out.data());
      if (c.op == "scale") k->scale(a.data(), 3, c.level, out.data());
      if (c.op == "add") k->addScaled(a.data(), b.data(), 3, c.level, out.data());
      EXPECT_EQ(out, std::vector<uint8_t>(24, uint8_t(c.expected)));
    }
  }
}

// Every kernel set, whether or not this machine runs it: a set it cannot
// run is skipped, not passed.
const BlendKernels* KernelSetNamed(const std::string& name) {
  if (name == "scalar") return &ScalarBlendKernels();
  if (name == "sse2") return Sse2BlendKernels();
  if (name == "avx2") return Avx2BlendKernels();
  if (name == "neon") return NeonBlendKernels();
  return nullptr;
}

using BlendKernelSetTest = testing::TestWithParam<std::string>;

TEST_P(BlendKernelSetTest, GivesTheRuleForEveryByteLevelAndMask) {
  const BlendKernels* k = KernelSetNamed(GetParam());
  if (!k) GTEST_SKIP() << GetParam() << " kernels are not built for or run on this machine";
  EXPECT_EQ(blend_checks::CheckEveryInput(*k), "");
}

// Lengths around every step and tail size, in place over each input, and
// the bytes after the last group untouched.
TEST_P(BlendKernelSetTest, MatchesTheScalarReferenceOnRows) {
  const BlendKernels* k = KernelSetNamed(GetParam());
  if (!k) GTEST_SKIP() << GetParam() << " kernels are not built for or run on this machine";
  EXPECT_EQ(blend_checks::CheckRowsAgainstReference(*k, ScalarBlendKernels()), "");
}

INSTANTIATE_TEST_SUITE_P(Sets, BlendKernelSetTest,
                         testing::Values("scalar", "sse2", "avx2", "neon"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

TEST(BlendRowsTest, TheFastestRunnableSetIsChosen) {
  const std::vector<const BlendKernels*> sets = RunnableBlendKernels();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front(), &ScalarBlendKernels());
  EXPECT_EQ(&BestBlendKernels(), sets.back());
  EXPECT_EQ(&Blender().Kernels(), sets.back());
#if defined(__x86_64__)
  __builtin_cpu_init();
  const char* expected = __builtin_cpu_supports("avx2") ? "avx2" : "sse2";
  EXPECT_STREQ(BestBlendKernels().name, expected);
#elif defined(__aarch64__)
  EXPECT_STREQ(BestBlendKernels().name, "neon");
#endif
}

TEST(BlendRowsTest, RowOperationsAndTheSharedLevel) {
  Blender blender;
  EXPECT_EQ(blender.FadeLevel(), 0);
  // 3 pixels = 9 bytes: one group; the ninth byte is not touched.
  std::vector<uint8_t> p(9, 0), q(9, 200), out(9, 7);
  blender.FadeRow(p.data(), q.data(), 3, 64, out.data());  // q weighted 64
  EXPECT_EQ(out, (std::vector<uint8_t>{50, 50, 50, 50, 50, 50, 50, 50, 7}));

  // FadeRowGroups sets the level that FadeRowShared and AddScaledRow use.
  blender.FadeRowGroups(p.data(), q.data(), 1, 192, out.data());
  EXPECT_EQ(blender.FadeLevel(), 192);
  std::fill(out.begin(), out.end(), 0);
  blender.FadeRowShared(p.data(), q.data(), 1, out.data());
  EXPECT_EQ(out[0], 150);
  blender.SetFadeLevel(128);
  std::vector<uint8_t> add(9, 100);
  blender.AddScaledRow(q.data(), add.data(), 1, add.data());  // in place: 200/2 + 100
  EXPECT_EQ(add, (std::vector<uint8_t>{200, 200, 200, 200, 200, 200, 200, 200, 100}));
  // Masked blend in place: mask 0 keeps 255/256 of the destination.
  std::vector<uint8_t> d(8, 255), s(8, 0), m(8, 0);
  blender.MaskBlendRow(d.data(), s.data(), 1, m.data(), d.data());
  EXPECT_EQ(d, std::vector<uint8_t>(8, 254));
}

TEST(BlendRowsTest, WholePictureOperations) {
  for (const BlendKernels* k : AllKernels()) {
    SCOPED_TRACE(k->name);
    Blender blender(*k);
    Picture newer(16, 4), older(16, 4), out(16, 4);
    newer.Fill(0xC8C8C8);                         // 200
    older.Fill(0x646464);                         // 100
    blender.FadeScreen(newer, older, 64, out);    // newer weighted 64
    EXPECT_EQ(out.PixelAt(15, 3), 0x7D7D7Du);     // (200·64 + 100·192) / 256 = 125
    blender.FadePictures(newer, older, 64, out);  // the second weighted 64
    EXPECT_EQ(out.PixelAt(0, 0), 0xAFAFAFu);      // (100·64 + 200·192) / 256 = 175

    // FadePictures works over the first picture's width: 5 pixels = 15
    // bytes = one group, so the eighth byte on is left alone.
    Picture a(5, 2), b(5, 2), o(5, 2);
    b.Fill(0xFFFFFF);
    o.Fill(0x010101);
    blender.FadePictures(a, b, 256, o);
    EXPECT_EQ(o.PixelAt(1, 1), 0xFFFFFFu);
    EXPECT_EQ(o.Row(1)[7], 0xFF);
    EXPECT_EQ(o.Row(1)[8], 0x01);
    EXPECT_EQ(o.PixelAt(4, 0), 0x010101u);

    Picture scaled(16, 4);
    scaled.Fill(0x123456);
    blender.ScaleScreen(newer, scaled, 0);  // w = 0 gives black
    EXPECT_EQ(scaled.PixelAt(15, 3), 0u);
    blender.ScaleScreen(newer, scaled, 128);
    EXPECT_EQ(scaled.PixelAt(0, 0), 0x646464u);

    Picture mask(16, 4);
    mask.FillRect({8, 0, 8, 4}, 0xFFFFFF);
    Picture work(16, 4);
    blender.MaskFadeScreen(older, newer, mask, work);  // mask 0 = previous × 255 / 256
    EXPECT_EQ(work.PixelAt(0, 0), 0x636363u);
    EXPECT_EQ(work.PixelAt(8, 0), 0xC7C7C7u);
  }
}

// With a copy (the paint box), the output is as without one, and the copy
// gets every byte of the output rows over the area all pictures cover (the
// bytes after the last group too, as the output has them) and nothing else.
TEST(BlendRowsTest, ScreenBlendsCopyTheirRowsOverTheCommonArea) {
  Blender blender;
  std::mt19937 rng(7);
  auto noise = [&](int w, int h) {
    Picture p(w, h);
    for (size_t i = 0; i < p.ByteSize(); ++i) p.Data()[i] = uint8_t(rng());
    return p;
  };
  // 13 pixels = 39 bytes: four groups and seven bytes after them.
  const Picture newer = noise(13, 5), older = noise(13, 5), mask = noise(13, 5);
  const Picture outBefore = noise(13, 5);
  for (auto [copyWidth, copyHeight] : {std::pair{13, 5}, std::pair{9, 3}, std::pair{20, 8}}) {
    SCOPED_TRACE(std::to_string(copyWidth) + " x " + std::to_string(copyHeight));
    for (bool masked : {false, true}) {
      Picture expected = outBefore, out = outBefore;
      const Picture copyBefore = noise(copyWidth, copyHeight);
      Picture copy = copyBefore;
      if (masked) {
        blender.MaskFadeScreen(older, newer, mask, expected);
        blender.MaskFadeScreen(older, newer, mask, out, &copy);
      } else {
        blender.FadeScreen(newer, older, 100, expected);
        blender.FadeScreen(newer, older, 100, out, &copy);
      }
      const int w = std::min(13, copyWidth), h = std::min(5, copyHeight);
      if (w == 13 && h == 5) {
        EXPECT_EQ(out, expected);
      }
      for (int y = 0; y < copyHeight; ++y) {
        for (int x = 0; x < copyWidth; ++x) {
          const bool inside = x < w && y < h;
          EXPECT_EQ(copy.PixelAt(x, y), inside ? out.PixelAt(x, y) : copyBefore.PixelAt(x, y))
              << (masked ? "masked " : "") << x << "," << y;
        }
      }
    }
  }
}

TEST(BlendRowsTest, FadeBlockTouchesOnlyItsBlock) {
  Blender blender;
  Picture previous(200, 130), composed(200, 130), work(200, 130);
  previous.Fill(0xFFFFFF);
  composed.Fill(0x000000);
  work.Fill(0x0A0A0A);
  blender.FadeBlock(previous, composed, 80, 60, 128, work);  // previous weighted 128
  EXPECT_EQ(work.PixelAt(80, 60), 0x7F7F7Fu);
  EXPECT_EQ(work.PixelAt(159, 119), 0x7F7F7Fu);
  EXPECT_EQ(work.PixelAt(79, 60), 0x0A0A0Au);
  EXPECT_EQ(work.PixelAt(160, 60), 0x0A0A0Au);
  EXPECT_EQ(work.PixelAt(80, 120), 0x0A0A0Au);
  const Picture before = work;
  blender.FadeBlock(previous, composed, 121, 0, 0, work);  // would pass the right edge
  blender.FadeBlock(previous, composed, -1, 0, 0, work);
  EXPECT_EQ(work, before);
}

// A colour picture whose column x is (x, x, x), with a full mask, drawn on
// a white destination: drawn columns show the source (× 255 / 256).
TEST(BlendRowsTest, DrawMaskedClipsAndRoundsDownToEightPixels) {
  struct Case {
    std::string name;
    int pictureWidth, x;
    int firstDrawn, drawnCount, firstSourceColumn;
  };
  std::vector<Case> cases = {
      {"203 wide draws 200", 203, 10, 10, 200, 0},
      {"x = -50 draws columns 50..193 at 0..143", 200, -50, 0, 144, 50},
      {"clipped on the right", 200, 650, 650, 144, 0},  // 150 visible → 144
      {"off the right edge", 200, 800, 0, 0, 0},
      {"off the left edge", 200, -200, 0, 0, 0},
  };
  for (const BlendKernels* k : AllKernels()) {
    Blender blender(*k);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k->name) + " " + c.name);
      Picture colour(c.pictureWidth, 3), mask(c.pictureWidth, 3), dest(800, 10);
      for (int x = 0; x < c.pictureWidth; ++x) colour.FillRect({x, 0, 1, 3}, Colour(x) * 0x010101);
      mask.Fill(0xFFFFFF);
      dest.Fill(0xFFFFFF);
      blender.DrawMasked(dest, colour, mask, c.x, 5);
      for (int x = 0; x < 800; ++x) {
        const bool drawn = x >= c.firstDrawn && x < c.firstDrawn + c.drawnCount;
        const int source = c.firstSourceColumn + x - c.firstDrawn;
        const Colour expected = drawn ? Colour(source * 255 / 256) * 0x010101 : 0xFFFFFF;
        ASSERT_EQ(dest.PixelAt(x, 6), expected) << "x " << x;
      }
      EXPECT_EQ(dest.PixelAt(c.firstDrawn, 4), 0xFFFFFFu);  // rows above stay
      EXPECT_EQ(dest.PixelAt(c.firstDrawn, 8), 0xFFFFFFu);  // rows below stay
    }
  }
  // A negative y skips the picture's top rows; a mask smaller than the
  // colour picture limits the draw to what both cover.
  Blender blender;
  Picture colour(16, 4), mask(8, 4), dest(32, 4);
  colour.Fill(0);
  for (int y = 0; y < 4; ++y) colour.FillRect({0, y, 16, 1}, Colour(y + 1) * 0x303030);
  mask.Fill(0xFFFFFF);
  dest.Fill(0xFFFFFF);
  blender.DrawMasked(dest, colour, mask, 0, -2);
  EXPECT_EQ(dest.PixelAt(0, 0), 0x8F8F8Fu);  // colour row 2: 0x90 × 255 / 256
  EXPECT_EQ(dest.PixelAt(7, 1), 0xBFBFBFu);  // colour row 3: 0xC0 × 255 / 256
  EXPECT_EQ(dest.PixelAt(8, 0), 0xFFFFFFu);  // beyond the mask
  EXPECT_EQ(dest.PixelAt(0, 2), 0xFFFFFFu);
}

TEST(BlendRowsTest, SheetsDrawWhenTheyFitAndSkipOtherwise) {
  Blender blender;
  // Side by side, 10 × 2: colour 5 pixels (one 8-byte group + 7 tail bytes
  // untouched), mask in the right half.
  Picture side(10, 2);
  side.FillRect({0, 0, 5, 2}, 0x000000);
  side.FillRect({5, 0, 5, 2}, 0xFFFFFF);
  Picture dest(20, 5);
  dest.Fill(0xFFFFFF);
  blender.DrawSheetSideBySide(dest, 3, 1, side);
  EXPECT_EQ(dest.PixelAt(3, 1), 0x000000u);
  EXPECT_EQ(dest.PixelAt(4, 2), 0x000000u);
  EXPECT_EQ(dest.Row(1)[3 * 3 + 7], 0);     // last byte of the group
  EXPECT_EQ(dest.Row(1)[3 * 3 + 8], 0xFF);  // first tail byte
  EXPECT_EQ(dest.PixelAt(3, 3), 0xFFFFFFu);

  // Stacked, 8 × 4: colour rows 0..1, mask rows 2..3.
  Picture stacked(8, 4);
  stacked.FillRect({0, 0, 8, 2}, 0x000000);
  stacked.FillRect({0, 2, 8, 2}, 0xFFFFFF);
  Picture dest2(8, 3);
  dest2.Fill(0xFFFFFF);
  blender.DrawSheetStacked(dest2, 0, 1, stacked);
  EXPECT_EQ(dest2.PixelAt(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dest2.PixelAt(7, 2), 0x000000u);

  // Too large, or at a negative position: skipped, nothing drawn.
  Picture big(400, 100);  // 200 wide once halved
  Picture screen(800, 600);
  screen.Fill(0x808080);
  const Picture before = screen;
  blender.DrawSheetSideBySide(screen, 700, 0, big);  // 700 + 200 > 800
  blender.DrawSheetSideBySide(screen, 0, 501, big);
  blender.DrawSheetSideBySide(screen, -1, 0, big);
  blender.DrawSheetStacked(screen, 401, 0, big);
  blender.DrawSheetStacked(screen, 0, 551, big);
  blender.DrawSheetStacked(screen, 0, -1, big);
  EXPECT_EQ(screen, before);
  blender.DrawSheetSideBySide(screen, 600, 500, big);  // exactly fits
  EXPECT_NE(screen, before);
}

}  // namespace
}  // namespace vellum
