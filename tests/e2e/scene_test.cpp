// The scene commands end to end: screenshots compared pixel by pixel with
// the picture the composition rules give, computed here.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;
using vellum::Picture;

// A background with a gradient, so a misplaced copy shows.
Picture Background() {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) p.SetPixel(x, y, vellum::Colour((x / 4) << 16 | (y / 3) << 8 | 0x20));
  return p;
}

// A character 160 wide (480 bytes: whole 8-byte groups, so every pixel is
// drawn) with a mask that fades from 0 on the left to 255 on the right.
Picture Character(vellum::Colour c) { return SolidPicture(160, 600, c); }
Picture FadingMask() {
  Picture p(160, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 160; ++x) {
      uint8_t m = uint8_t(x * 255 / 159);
      p.SetPixel(x, y, vellum::Colour(m) << 16 | vellum::Colour(m) << 8 | m);
    }
  return p;
}

// (d × (255 − m) + s × m) / 256 on every byte of the character's area.
void DrawMaskedByRule(Picture& scene, const Picture& colour, const Picture& mask, int left) {
  for (int y = 0; y < colour.Height(); ++y)
    for (int x = 0; x < colour.Width(); ++x) {
      int sx = left + x;
      if (sx < 0 || sx >= 800) continue;
      uint8_t* d = scene.Row(y) + sx * 3;
      const uint8_t* s = colour.Row(y) + x * 3;
      const uint8_t* m = mask.Row(y) + x * 3;
      for (int c = 0; c < 3; ++c) d[c] = uint8_t((d[c] * (255 - m[c]) + s[c] * m[c]) / 256);
    }
}

int CountDifferences(const Picture& a, const Picture& b) {
  int n = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
  return n;
}

class SceneScript : public ::testing::Test {
 protected:
  void SetUp() override {
    game.AddPictures({{"A10", Background()},
                      {"B01", Character(0x2040F0)},
                      {"M01", FadingMask()},
                      {"B02", Character(0xF04020)},
                      {"M02", FadingMask()},
                      {"B03", Character(0x20F040)},
                      {"M03", FadingMask()}});
  }
  Picture Shot(const std::string& input, const std::string& name) {
    RunResult r = game.Play(input + "5000 screenshot " + game.File(name).string() + "\n5100 quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadScreenshot(game.File(name));
  }
  Game game{Scripts{{"main", ""}}};
};

TEST_F(SceneScript, CharactersStandAtTheirCentresOverTheBackground) {
  struct Case {
    const char* script;
    std::vector<std::pair<const char*, int>> drawn;  // picture, centre, in drawing order
  } cases[] = {
      {"*gra A10\n*gra B01\n", {{"B01", 400}}},
      {"*gra A10\n*spr B01,B02\n", {{"B01", 250}, {"B02", 550}}},
      {"*gra A10\n*spr B01,B02,B03\n", {{"B01", 200}, {"B03", 600}, {"B02", 400}}},
      {"*gra A10\n*spr B01,B02,B03,B01\n", {{"B01", 100}, {"B02", 300}, {"B01", 700}, {"B03", 500}}},
      {"*gra A10\n!S024=1\n*spr B01,B02\n", {{"B02", 550}, {"B01", 250}}},
      {"*gra A10\n*gra B01\n*gra B02,R\n", {{"B02", 550}}},
      {"*gra A10\n*spr B01,B02\n*clrb L\n", {{"B02", 550}}},
      {"*gra A10\n*spr B01,\n", {{"B01", 250}}},
  };
  const Picture background = Background();
  int n = 0;
  for (const auto& c : cases) {
    PackScripts(game.Dir(), {{"main", c.script}});
    Picture expected = background;
    for (const auto& [name, centre] : c.drawn) {
      vellum::Colour colour = name[2] == '1' ? 0x2040F0 : name[2] == '2' ? 0xF04020 : 0x20F040;
      DrawMaskedByRule(expected, Character(colour), FadingMask(), centre - 80);
    }
    Picture shot = Shot("", "s" + std::to_string(n++) + ".png");
    EXPECT_EQ(CountDifferences(shot, expected), 0) << c.script;
  }
}

TEST_F(SceneScript, SolidColoursFiltersAndTheNoUpdateMark) {
  struct Case {
    const char* script;
    vellum::Colour at100;  // the pixel at (100, 100)
  } cases[] = {
      {"*gra S0g0\n", 0x00FF00},
      {"*gra Sf00\n", 0xF00000},
      {"*gra S84g\n", 0x8040FF},
      // Brightness 8/16 of every byte.
      {"!S011=1\n!S013=8\n*gra S8g4\n", 0x407F20},
      // Grey: (128 + 255 + 64) / 3 = 149 in every channel.
      {"!S011=3\n*gra S8g4\n", 0x959595},
      // A later grb changes nothing on screen until an update.
      {"*gra S0g0\n*grb Sf00\n", 0x00FF00},
      {"*gra S0g0\n*grb Sf00\n*update\n", 0x00FF00},
      {"*gra S0g0\n*grb Sf00\n*spr -\n", 0xF00000},
  };
  int n = 0;
  for (const auto& c : cases) {
    PackScripts(game.Dir(), {{"main", c.script}});
    Picture shot = Shot("", "c" + std::to_string(n++) + ".png");
    EXPECT_EQ(shot.PixelAt(100, 100), c.at100) << c.script;
  }
}

}  // namespace
}  // namespace e2e
