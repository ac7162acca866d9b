// The settings dialog behind the strip's 設定 button and the name entry of
// `setname`, played headless through window clicks, keys and typed text,
// and checked on dumps, the settings file and the page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// Where the settings dialog's controls are in the 800 × 624 window (the
// dialog is 401 × 353, centred, under a 19-pixel caption).
constexpr const char* kSettingsButton = "wclick 220 10";
constexpr const char* kSystemTab = "wclick 240 169";
constexpr const char* kFullScreenItem = "wclick 231 231";
constexpr const char* kCloseButton = "wclick 554 463";
// And the name entry's (372 × 96 under its caption, centred).
constexpr const char* kDefaultButton = "wclick 427 341";
constexpr const char* kOkButton = "wclick 526 333";

std::string Setting(const Game& game, const std::string& line) {
  const std::string text = ReadText(game.Config());
  return text.find(line + "\n") != std::string::npos ? line : "(not " + line + ")";
}

TEST(SettingsDialog, FullScreenIsChosenInTheDialogAndTakenOnClosing) {
  Game game(Scripts{{"main", "!S000=0\nことば\n\\\n"}});
  RunResult r = game.Play(At(1000, kSettingsButton) + DumpLine(game, 1100, "open") +
                          At(1200, kSystemTab) + At(1300, kFullScreenItem) +
                          DumpLine(game, 1400, "chosen") + At(1500, kCloseButton) +
                          DumpLine(game, 1800, "closed") + At(1900, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json open = Dump(game, "open");
  EXPECT_EQ(open["dialog"].string, "settings");
  EXPECT_TRUE(open["Busy"].boolean);
  EXPECT_FALSE(open["ScriptRunning"].boolean);
  // Written at once, taken only when the dialog closes.
  const Json chosen = Dump(game, "chosen");
  EXPECT_FALSE(chosen["FullScreenActive"].boolean);
  const Json closed = Dump(game, "closed");
  EXPECT_EQ(closed["dialog"].string, "");
  EXPECT_TRUE(closed["FullScreenActive"].boolean);
  EXPECT_FALSE(closed["Busy"].boolean);
  EXPECT_TRUE(closed["ScriptRunning"].boolean);
  EXPECT_EQ(Setting(game, "SMode=1"), "SMode=1");
}

// The opening asks for the name; the page then uses it.
Scripts NamedStory() {
  return {{"main", "!S000=0\n*setname\n!V001=1\n＄２＄１だ\n\\\n"}};
}

TEST(NameEntry, TypedNamesAreCutOnACharacterBoundaryAndUsedByTheStory) {
  Game game(NamedStory());
  // The surname field has the keyboard with its text selected: typing
  // replaces it. A fifth full-width character does not fit; in the given
  // name "abc一二三" the 三 would end at byte 9.
  RunResult r = game.Play(DumpLine(game, 500, "open") + At(600, "text 山田太郎花") +
                          At(700, "key Tab") + At(800, "text abc一二三") + At(900, "key Enter") +
                          DumpLine(game, 1500, "named") + At(1600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json open = Dump(game, "open");
  EXPECT_EQ(open["dialog"].string, "name");
  EXPECT_TRUE(open["Busy"].boolean);
  const Json named = Dump(game, "named");
  EXPECT_EQ(named["dialog"].string, "");
  EXPECT_EQ(named["strings"][2].string, "山田太郎");
  EXPECT_EQ(named["strings"][1].string, "abc一二");
  EXPECT_EQ(named["S"]["6"].Int(), 1);
  EXPECT_EQ(V(named, 1), 1);
  EXPECT_NE(named["page"][1].string.find("山田太郎abc一二だ"), std::string::npos)
      << named["page"][1].string;
  EXPECT_EQ(Setting(game, "Name3=山田太郎"), "Name3=山田太郎");
  EXPECT_EQ(Setting(game, "Name2=abc一二"), "Name2=abc一二");
}

TEST(NameEntry, TheDefaultNamesGiveS006Zero) {
  Game game(NamedStory());
  game.AddSettings("Name3=佐藤\nName2=花子\n");
  RunResult r = game.Play(DumpLine(game, 500, "open") + At(600, kDefaultButton) +
                          At(700, kOkButton) + DumpLine(game, 1500, "named") + At(1600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "open")["strings"][2].string, "佐藤");
  const Json named = Dump(game, "named");
  EXPECT_EQ(named["strings"][2].string, "真城");
  EXPECT_EQ(named["strings"][1].string, "航一");
  EXPECT_EQ(named["S"].Has("6"), false);  // S006 = 0
  EXPECT_EQ(Setting(game, "Name3=真城"), "Name3=真城");
}

}  // namespace
}  // namespace e2e
