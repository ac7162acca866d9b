#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "support/engine_fixture.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;
using testing_support::FixtureOptions;

const std::string kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(SettingsDialogFonts, OnlyJapaneseNamesWithoutTheVerticalMarkAreListed) {
  const std::vector<std::string> names{"IPAMincho", "IPA明朝", "@ＭＳ 明朝", "DejaVu Sans",
                                       "ＭＳ ゴシック", "Emoji 😀字"};
  std::vector<std::string> listed;
  for (const std::string& name : JapaneseFontNames(names)) listed.push_back(Cp932ToUtf8Lossy(name));
  // The last has no CP932 form, so no setting could hold it.
  EXPECT_EQ(listed, (std::vector<std::string>{"IPA明朝", "ＭＳ ゴシック"}));
}

TEST(SettingsDialogFonts, AFontSetupOfPlainAsciiNamesListsNothing) {
  // Fontconfig setups of only the given files: their family names as the
  // system would give them.
  EXPECT_TRUE(JapaneseFontNames(FontLocator({kDejaVuSans}).FamilyNames()).empty());
  const std::vector<std::string> ipa = JapaneseFontNames(FontLocator({kIpaMincho}).FamilyNames());
  ASSERT_EQ(ipa.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8Lossy(ipa[0]), "IPA明朝");
}

struct SettingsDialogTest : ::testing::Test {
  FixtureOptions Options() {
    FixtureOptions options;
    options.fontFiles = {kIpaMincho};
    return options;
  }
  EngineFixture fixture{Options()};
  Engine& engine = fixture.Engine();
  SettingsDialog& dialog = engine.SystemMenu().SettingsDialog();
  std::string SettingsFile() { return engine.Store().Serialise(); }
};

TEST_F(SettingsDialogTest, EachFontSizeStepRedoesTheGlyphSetAtOnceWithinTwelveToEighteen) {
  dialog.Show();
  for (const auto& [asked, size] : std::vector<std::pair<int, int>>{{17, 17}, {18, 18}, {19, 18},
                                                                    {12, 12}, {3, 12}}) {
    dialog.SetFontSize(asked);
    EXPECT_EQ(engine.Glyphs().Settings().fontSize, size) << asked;
    EXPECT_NE(SettingsFile().find("FONTSIZE=" + std::to_string(size) + "\n"), std::string::npos);
  }
  dialog.SetBold(true);
  EXPECT_TRUE(engine.Glyphs().Settings().bold);
  dialog.SetSmoothing(1);
  EXPECT_FALSE(engine.Glyphs().Settings().antiAliased);
}

TEST_F(SettingsDialogTest, TextSpeedAndGraphicModeWaitForTheCloseWhileTheRestActsAtOnce) {
  dialog.Show();
  ASSERT_TRUE(engine.Run().TypingEnabled);
  dialog.SetTextSpeed(1);
  dialog.SetGraphicMode(1);
  dialog.SetSeen(false);
  dialog.SetCvThrough(true);
  dialog.SetRightClick(3);
  dialog.SetVoiceVolume(-5000);
  EXPECT_TRUE(engine.Run().TypingEnabled);
  EXPECT_EQ(engine.Settings().gMode, 0);
  EXPECT_EQ(engine.Settings().seen, 0);
  EXPECT_EQ(engine.Settings().cvThrough, 1);
  EXPECT_EQ(engine.Settings().rightClickMode, 3);
  EXPECT_EQ(engine.Settings().vol1, SettingsDialog::kVolumeMin);
  for (const char* line : {"Delay=1", "GMode=1", "Seen=0", "CV_THROUGH=1", "RightClickMode=3",
                           "Vol1=-3000"})
    EXPECT_NE(SettingsFile().find(std::string(line) + "\n"), std::string::npos) << line;
  dialog.ApplyAfterClose();
  EXPECT_FALSE(engine.Run().TypingEnabled);
  EXPECT_EQ(engine.Settings().gMode, 1);
}

TEST_F(SettingsDialogTest, ReopeningShowsWhatWasStoredAndThePageLastUsed) {
  EXPECT_EQ(dialog.ActiveTab(), SettingsDialog::kTextTab);
  dialog.Show();
  dialog.SetScreenMode(1);
  dialog.SetActiveTab(SettingsDialog::kSystemTab);
  dialog.Show();
  EXPECT_EQ(dialog.Controls().screenMode, 1);
  EXPECT_EQ(dialog.ActiveTab(), SettingsDialog::kSystemTab);
  // The face in use is the listed one selected: "ＭＳ 明朝" is not an
  // installed name, and the face drawing in its place is listed by its
  // Japanese name.
  ASSERT_EQ(dialog.FontNames().size(), 1u);
  EXPECT_EQ(dialog.Controls().font, 0);
  EXPECT_EQ(Cp932ToUtf8Lossy(dialog.FaceShown()), "IPA明朝");
  EXPECT_EQ(Cp932ToUtf8Lossy(engine.Settings().fontName), "ＭＳ 明朝");  // until one is chosen
  dialog.SetFont(0);
  dialog.ApplyAfterClose();  // the face is looked up by its new name
  EXPECT_EQ(Cp932ToUtf8Lossy(engine.Settings().fontName), "IPA明朝");
  dialog.Show();
  EXPECT_EQ(dialog.Controls().font, 0);
}

}  // namespace
}  // namespace vellum

namespace vellum {
namespace {

// The dialog reads the file again when it opens: what it shows is what the
// game uses, not the file's raw number.
TEST(SettingsDialogRanges, TheDialogShowsTheNumbersTheGameUses) {
  FixtureOptions options;
  options.fontFiles = {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"};
  options.settings = "[FARSTEAD]\nFONTSIZE=40\nRightClickMode=-2\nVol3=100\nSMode=7\n";
  EngineFixture fixture(options);
  Engine& engine = fixture.Engine();
  EXPECT_EQ(engine.Settings().fontSize, 18);
  EXPECT_EQ(engine.Glyphs().Settings().fontSize, 18);
  SettingsDialog& dialog = engine.SystemMenu().SettingsDialog();
  dialog.Show();
  EXPECT_EQ(dialog.Controls().fontSize, 18);
  EXPECT_EQ(dialog.Controls().rightClick, 0);
  EXPECT_EQ(dialog.Controls().musicVolume, 0);
  EXPECT_EQ(dialog.Controls().screenMode, 2);
  // The file is left as the player wrote it until a control changes it.
  EXPECT_NE(engine.Store().Serialise().find("FONTSIZE=40\n"), std::string::npos);
}

}  // namespace
}  // namespace vellum
