// The demo generator: the places the playthrough looks for on screen, the
// one ADPCM voice as the engine decodes it, soft edges over a mask, and
// music that loops without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "generator/canvas.h"
#include "generator/palette.h"
#include "generator/pictures.h"
#include "generator/sounds.h"
#include "generator/wave_writer.h"
#include "sound/riff_wave.h"

namespace demo {
namespace {

uint8_t MaskAt(const Picture& p, int x, int y) { return p.Row(y)[x * 3]; }

TEST(DemoPalette, ProbedPlacesHoldTheirColourFullyOpaque) {
  Picture tw = DrawWindowFrame();
  for (int x : {160, 384, 600}) {
    EXPECT_EQ(tw.PixelAt(x, kWindowEdgeRow), kWindowEdge) << x;
    EXPECT_EQ(MaskAt(tw, x, kWindowHeight + kWindowEdgeRow), 255) << x;
  }
  for (bool lit : {false, true}) {
    Picture sw = DrawChoiceButton(lit);
    EXPECT_EQ(sw.PixelAt(kChoiceEdgeX, kChoiceEdgeRow), lit ? kChoiceHighlightEdge : kChoiceEdge);
    EXPECT_EQ(MaskAt(sw, kChoiceWidth + kChoiceEdgeX, kChoiceEdgeRow), 255);
  }
  const std::pair<Character, Colour> cast[] = {{Character::Koharu, kKoharuClothes},
                                               {Character::Akari, kAkariClothes},
                                               {Character::Minato, kMinatoClothes},
                                               {Character::Director, kDirectorClothes}};
  for (auto [who, clothes] : cast) {
    for (Expression e : {Expression::Calm, Expression::Bright}) {
      CharacterPicture p = DrawCharacter(who, e);
      // A little square around the probe, so that a detail drawn near it shows.
      for (int dy = -6; dy <= 6; dy += 3) {
        for (int dx = -6; dx <= 6; dx += 3) {
          EXPECT_EQ(p.colour.PixelAt(kCharacterProbeX + dx, kCharacterProbeY + dy), clothes);
          EXPECT_EQ(MaskAt(p.mask, kCharacterProbeX + dx, kCharacterProbeY + dy), 255);
        }
      }
    }
  }
}

// The touch scene's key lies in the middle of its area, in the part of the
// drawer that picture 1 (with the key) and picture 2 (without) both cover.
TEST(DemoPalette, TheKeyLiesInTheMiddleOfItsAreaOnTheDrawersInside) {
  const int x = (kKeyLeft + kKeyRight) / 2 - kOpenDrawerX, y = (kKeyTop + kKeyBottom) / 2 - kOpenDrawerY;
  const Picture with = DrawOpenDrawer(true), without = DrawOpenDrawer(false);
  ASSERT_EQ(with.Width(), kOpenDrawerWidth);
  for (int d = -3; d <= 3; d += 3) {
    EXPECT_EQ(with.PixelAt(x + d, y), kKeyGold) << d;
    EXPECT_EQ(without.PixelAt(x + d, y), kDrawerInside) << d;
  }
}

// The name row is a band of the window itself, the same wherever a name
// may stand, so a page without a speaker shows no empty plate; and no line
// crosses the rows where ruby over the first text line is drawn.
TEST(DemoWindowFrame, NoNamePlateAndNoLineUnderTheRuby) {
  Picture tw = DrawWindowFrame();
  auto maskAt = [&](int x, int y) { return MaskAt(tw, x, kWindowHeight + y); };
  for (int y = kWindowEdgeRow + 2; y <= kFirstTextRow; ++y) {
    for (int x : {30, 50, 80, 110, kNameRoomRight}) {
      ASSERT_EQ(tw.PixelAt(x, y), tw.PixelAt(20, y)) << x << "," << y;
      ASSERT_EQ(maskAt(x, y), maskAt(20, y)) << x << "," << y;
    }
  }
  // From row to row the look changes only gently here.
  auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
  for (int y = kFirstRubyRow - 2; y <= kFirstTextRow + 2; ++y) {
    for (int x = 20; x < kWindowWidth - 20; ++x) {
      const Colour a = tw.PixelAt(x, y), b = tw.PixelAt(x, y + 1);
      ASSERT_TRUE(near(Red(a), Red(b)) && near(Green(a), Green(b)) && near(Blue(a), Blue(b)) &&
                  near(maskAt(x, y), maskAt(x, y + 1)))
          << x << "," << y;
    }
  }
}

TEST(DemoCanvas, SoftEdgesOverAMaskKeepTheShapesColour) {
  struct Case {
    float under;  // coverage already painted with the first colour (0: nothing)
    float cover;  // coverage of the second colour
    Colour colour;
    uint8_t mask;
  } cases[] = {
      {0, 1, Rgb(200, 100, 50), 255},
      {0, 0.5f, Rgb(200, 100, 50), 128},      // not darkened towards black
      {1, 0.5f, Rgb(100, 100, 125), 255},     // half over the opaque first colour
      {0.5f, 0.5f, Rgb(133, 100, 100), 192},  // over a half-covered first colour
  };
  for (const Case& c : cases) {
    Picture colour(1, 1), mask(1, 1);
    Canvas canvas(colour, &mask);
    canvas.Blend(0, 0, Rgb(0, 100, 200), c.under);
    canvas.Blend(0, 0, Rgb(200, 100, 50), c.cover);
    EXPECT_EQ(colour.PixelAt(0, 0), c.colour) << c.under << " " << c.cover;
    EXPECT_EQ(MaskAt(mask, 0, 0), c.mask) << c.under << " " << c.cover;
  }
}

TEST(DemoVoices, ImaAdpcmDecodesBackThroughTheEnginesWaveLoader) {
  // Three blocks, the last one short: 2,500 frames of a 440 Hz tone.
  Pcm pcm;
  pcm.rate = 22050;
  pcm.channels = 1;
  for (int i = 0; i < 2500; ++i) {
    pcm.samples.push_back(int16_t(12000 * std::sin(2 * 3.14159265 * 440 * i / 22050)));
  }
  vellum::Bytes wave = EncodeWaveImaAdpcm(pcm);
  std::optional<vellum::PcmClip> back = vellum::DecodeWaveEntry(wave);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->rate, 22050);
  EXPECT_EQ(back->channels, 1);
  ASSERT_GE(back->samples.size(), pcm.samples.size());
  double signal = 0, noise = 0;
  for (size_t i = 0; i < pcm.samples.size(); ++i) {
    signal += double(pcm.samples[i]) * pcm.samples[i];
    double d = double(back->samples[i]) - pcm.samples[i];
    noise += d * d;
  }
  EXPECT_GT(10 * std::log10(signal / noise), 25) << "signal to noise in dB";
}

TEST(DemoMusic, EachTrackLoopsWithoutAJump) {
  for (const MusicTrack& m : MusicTracks()) {
    const Pcm& p = m.pcm;
    const size_t frames = p.Frames(), ch = size_t(p.channels);
    ASSERT_GT(m.loopStartFrame, 0u) << m.name;
    ASSERT_LT(m.loopStartFrame, frames) << m.name;
    // The step from the last frame to the loop start is an ordinary one: no
    // larger than 99 in 100 of the steps between neighbouring frames.
    std::vector<int> steps;
    for (size_t i = ch; i < p.samples.size(); ++i) {
      steps.push_back(std::abs(p.samples[i] - p.samples[i - ch]));
    }
    std::sort(steps.begin(), steps.end());
    const int usual = steps[steps.size() * 99 / 100];
    for (size_t c = 0; c < ch; ++c) {
      int seam = std::abs(p.samples[m.loopStartFrame * ch + c] - p.samples[(frames - 1) * ch + c]);
      EXPECT_LE(seam, usual) << m.name << " channel " << c;
    }
  }
}

}  // namespace
}  // namespace demo
