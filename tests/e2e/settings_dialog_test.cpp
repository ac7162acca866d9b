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
constexpr const char* kCopyrightTab = "wclick 520 169";
// The font list on the text tab (the tab shown at the first opening), and
// its second entry once open (entries 16 pixels apart under it).
constexpr const char* kFontList = "wclick 300 231";
constexpr const char* kSecondFont = "wclick 300 263";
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

// The list opens over the dialog (focusing the dialog would close it at
// once); it starts on the face drawing the text, and a choice is the new
// face, at once and in the settings file.
TEST(SettingsDialog, TheFontListOpensOnTheFaceInUseAndChangesIt) {
  Game game(Scripts{{"main", "!S000=0\nことば\n\\\n"}});
  RunResult r =
      game.Play(At(1000, kSettingsButton) + At(1100, kFontList) +
                At(1200, "wscreenshot " + game.File("list.png").string()) + At(1300, kSecondFont) +
                DumpLine(game, 1400, "chosen") + At(1500, kCloseButton) + At(1900, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The open list: white entries under the box, the first (the face in
  // use, not the stored "ＭＳ 明朝") marked in the list's selection blue.
  const vellum::Picture list = ReadScreenshot(game.File("list.png"));
  constexpr vellum::Colour kMarked = 0xFDDEC4;
  EXPECT_EQ(list.PixelAt(430, 244), kMarked);
  EXPECT_EQ(list.PixelAt(430, 260), 0xFFFFFFu);
  EXPECT_EQ(list.PixelAt(430, 276), 0xFFFFFFu);
  const Json chosen = Dump(game, "chosen");
  const std::string face = chosen["settings"]["FontName"].string;
  EXPECT_NE(face, "ＭＳ 明朝");
  EXPECT_NE(face.find("IPA"), std::string::npos) << face;
  EXPECT_EQ(Setting(game, "FontName=" + face), "FontName=" + face);
}

// The notices wrap inside their box: nothing runs under its scroll bar.
TEST(SettingsDialog, TheCopyrightNoticesFitTheirBox) {
  Game game(Scripts{{"main", "!S000=0\nことば\n\\\n"}});
  RunResult r =
      game.Play(At(1000, kSettingsButton) + At(1100, kCopyrightTab) +
                At(1200, "wscreenshot " + game.File("notices.png").string()) + At(1300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vellum::Picture shot = ReadScreenshot(game.File("notices.png"));
  // The white box spans x 212..557 and rows 208..431 inside its border;
  // its scroll bar starts at 558.
  ASSERT_EQ(shot.PixelAt(400, 208), 0xFFFFFFu);
  ASSERT_EQ(shot.PixelAt(558, 300), 0xFCFCFCu);
  int text = 0;
  for (int y = 208; y < 432; ++y) {
    for (int x = 212; x < 558; ++x) {
      const bool ink = (shot.PixelAt(x, y) & 0xFF) < 0xA0;
      text += ink;
      // Wrapped lines end inside the box's padding.
      if (x >= 554) {
        ASSERT_FALSE(ink) << x << "," << y;
      }
    }
  }
  EXPECT_GT(text, 1000);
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

// The fields edit as any text field does: Home, End, Delete, select all,
// copy and paste.
TEST(NameEntry, TheFieldsTakeTheUsualEditingKeys) {
  Game game(NamedStory());
  RunResult r = game.Play(At(600, "text abcd") + At(610, "key Home") + At(620, "key Delete") +
                          At(630, "key End") + At(640, "key Backspace") + At(650, "key Home") +
                          At(660, "text x") + At(670, "key Ctrl+a") + At(680, "key Ctrl+c") +
                          At(690, "key End") + At(700, "key Ctrl+v") + At(800, "key Enter") +
                          DumpLine(game, 1500, "named") + At(1600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "named")["strings"][2].string, "xbcxbc");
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
