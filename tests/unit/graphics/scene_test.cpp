#include "graphics/scene.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;

// Characters 200 wide with full masks, each a colour of its own; a
// background of grey.
std::map<std::string, Picture> TestPictures() {
  std::map<std::string, Picture> p;
  p["A01"] = EngineFixture::Solid(800, 600, 0x404040);
  const char* names[] = {"B01", "B02", "B03", "B04", "B05", "B06", "B07"};
  for (int i = 0; i < 7; ++i) {
    p[names[i]] = EngineFixture::Solid(200, 600, Colour(0x10 * (i + 1)));
    std::string mask = names[i];
    mask[0] = 'M';
    p[mask] = EngineFixture::Solid(200, 600, 0xFFFFFF);
  }
  return p;
}

class SceneTest : public ::testing::Test {
 protected:
  EngineFixture fixture{TestPictures()};
  Scene& scene = fixture.Engine().Scene();
  Variables& vars = fixture.Engine().Vars();
  Colour Screen(int x, int y) { return fixture.Platform().PaintBox().PixelAt(x, y); }
};

TEST_F(SceneTest, SolidColoursTakeOneDigitPerChannelBlueFirst) {
  scene.ShowGraphic("S0g0");
  EXPECT_EQ(Screen(10, 10), 0x00FF00u);
  scene.ShowGraphic("Sf00");
  EXPECT_EQ(Screen(10, 10), 0xF00000u);  // blue 240
  EXPECT_EQ(scene.BackgroundName, "Sf00");
  EXPECT_EQ(ColourDigit('x'), 0);
  EXPECT_EQ(ColourDigit('G'), 255);
}

TEST_F(SceneTest, CharacterTextsPlaceCharactersAndGiveTheTransition) {
  struct Case {
    const char* text;
    int result;
    int layout;
    const char* names[4];
  } cases[] = {
      {"B01,B02,3", 3, 2, {"B01", "B02", "3", ""}},
      {"B01,B02", 1, 2, {"B01", "B02", "", ""}},
      {"b03,", 1, 2, {"B03", "", "", ""}},
      {"B01,-,B04", 1, 3, {"B01", "", "B04", ""}},
      {"", 0, 0, {"", "", "", ""}},
      {",,,", 0, 0, {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scene.SetCharacters(c.text), c.result) << c.text;
    EXPECT_EQ(scene.LayoutSize(), c.layout) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.PositionName(i), c.names[i]) << c.text << " " << i;
  }
  // '-' keeps the character already there.
  scene.SetCharacters("B01,B02");
  scene.SetCharacters("B03,-,B04");
  EXPECT_EQ(scene.PositionName(1), "B02");
}

TEST_F(SceneTest, SixthNewCharacterReplacesTheFirstSlot) {
  for (const char* n : {"B01", "B02", "B03", "B04", "B05"}) scene.SetCharacters(n);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(scene.SlotName(s), std::string("B0") + char('1' + s));
  scene.SetCharacters("B06");
  EXPECT_EQ(scene.SlotName(0), "B06");
  scene.SetCharacters("B07");
  EXPECT_EQ(scene.SlotName(1), "B07");
  scene.SetCharacters("B03");  // still cached: nothing replaced
  EXPECT_EQ(scene.SlotName(2), "B03");
}

TEST_F(SceneTest, CharactersStandAtTheirCentres) {
  scene.ShowGraphic("A01");
  scene.ShowGraphic("B01");
  // One character centred at 400: 300..499. Through a full mask the colour
  // byte 16 blends to 16 × 255 / 256 = 15.
  EXPECT_EQ(Screen(299, 300), 0x404040u);
  EXPECT_EQ(Screen(300, 300), 0x00000Fu);
  EXPECT_EQ(Screen(499, 300), 0x00000Fu);
  EXPECT_EQ(Screen(500, 300), 0x404040u);
  // B02 on the right drops the centred one and stands at 550.
  scene.ShowGraphic("B02,R");
  EXPECT_EQ(scene.PositionName(0), "");
  EXPECT_EQ(Screen(400, 300), 0x404040u);
  EXPECT_EQ(Screen(550, 300), 0x00001Fu);
  EXPECT_EQ(scene.CharacterText, ",B02");
}

TEST_F(SceneTest, ClearLeftKeepsTheSingleLayout) {
  scene.ShowGraphic("A01");
  scene.ShowGraphic("B01");
  scene.ClearCharacters("L");
  EXPECT_EQ(scene.LayoutSize(), 1);
  EXPECT_EQ(scene.PositionName(0), "");
  EXPECT_EQ(Screen(400, 300), 0x00000Fu);  // the slot is still drawn at S080
  scene.ClearCharacters("");
  EXPECT_EQ(scene.LayoutSize(), 0);
  EXPECT_EQ(Screen(400, 300), 0x404040u);
}

TEST_F(SceneTest, UpsideDownFilterTurnsTheWholeScene) {
  scene.ShowGraphic("S000");
  scene.ShowGraphic("B01 L");  // at S081 = 250: 150..349
  vars.SetS(11, 4);
  scene.UpdateScreen(-1);
  EXPECT_EQ(Screen(799 - 200, 599 - 10), 0x00000Fu);
  EXPECT_EQ(Screen(200, 10), 0u);
}

TEST_F(SceneTest, FastSkipOnlyRemembersTheBackgroundName) {
  scene.ShowGraphic("S0g0");
  fixture.Engine().Run().SkipActive = 3;
  scene.ShowGraphic("A01");
  EXPECT_EQ(scene.BackgroundName, "A01");
  EXPECT_EQ(Screen(10, 10), 0x00FF00u);
}

TEST_F(SceneTest, FastSkipNeverLeavesANewNameOverAnOldPicture) {
  // Five characters fill the slots; under fast skip B06 takes slot 0, which
  // still holds B01's picture. Once skip ends, the scene rebuilt from the
  // remembered text must show B06, not B01.
  scene.ShowGraphic("A01");
  for (const char* n : {"B01", "B02", "B03", "B04", "B05"}) scene.SetCharacters(n);
  fixture.Engine().Run().SkipActive = 3;
  scene.ShowGraphic("B06");
  fixture.Engine().Run().SkipActive = 0;
  scene.RebuildScene();
  scene.UpdateScreen(0);
  EXPECT_EQ(Screen(400, 300), 0x00005Fu);  // 0x60 through a full mask
}

TEST_F(SceneTest, HiddenWindowChangeShowsTheOldSceneFirst) {
  scene.ShowGraphic("S0g0");
  vars.SetS(55, 1);
  scene.ShowGraphic("B01");
  EXPECT_EQ(vars.S(55), 1);  // 2 while pending, back to 1 at the update
  EXPECT_FALSE(fixture.Engine().Run().WindowShown);
  EXPECT_EQ(scene.Previous().PixelAt(400, 300), 0x00FF00u);
}

}  // namespace
}  // namespace vellum
