// Recollection mode played headless: scenes unlocked by the story and kept
// in save0.dat, the scene list and its highlights, record slots built,
// played back to back and named, the end menu's シーンスキップ and
// 回想モード終了, and the slots kept in kaiso.dat across a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/text_encoding.h"
#include "e2e/harness.h"
#include "graphics/picture.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using Scripts = std::map<std::string, std::string>;

// Entries: 0 :MIWA1, 1 *FIRST DAYS, 2 OPENING, 3 SECOND, 4 *LATER, 5 THIRD,
// 6 :KAORU1, 7 FOURTH, 8 :END. With all unlocked, tab 0 puts the first
// header in cell 0, OPENING in 3, SECOND in 4, the second header in 6 and
// THIRD in 9.
constexpr const char* kList =
    ":MIWA1\n*FIRST DAYS\nOPENING,s01\nSECOND,s02\n*LATER\nTHIRD,s03\n:KAORU1\nFOURTH,s04\n:END\n";

// The story's scripts unlock by loading; the scenes are "k_" + label. Each
// scene waits at a page end; the second then leaves by `exit`.
Scripts Story(const std::string& main) {
  return {{"main", main},
          {"main2", "!V060=1\n*exit\n!V061=1\nおわり\n\\\n"},
          {"sys_flashbak", kList},
          {"s01", "!V001=1\n"},
          {"s02", "!V002=1\n"},
          {"s03", "!V003=1\n"},
          {"s04", "!V004=1\n"},  // its scene script k_s04 is missing
          {"k_s01", "!V011=1\nいち\n\\\n"},
          {"k_s02", "!V012=1\nに\n\\\n*exit\n!V099=1\n"},
          {"k_s03", "!V013=1\nさん\n\\\n"}};
}
const std::string kUnlockAll = "*call s01\n*call s02\n*call s03\n";
const std::string kScreen = "*kaisou\n!V050=1\nおわり\n\\\n";

// Picture-area points: the middle of a cell's text, the buttons, the slot
// buttons.
std::string Cell(int k) {
  return std::to_string(25 + 150 * (k % 3) + 10) + " " + std::to_string(140 + 12 * (k / 3) + 5);
}
constexpr const char* kLeave = "712 17";
constexpr const char* kPlaySlot = "747 561";
constexpr const char* kDeleteEntry = "660 561";
constexpr const char* kPlayScene = "167 531";
constexpr const char* kNameSlot = "513 561";
std::string SlotButton(int s) {
  return std::to_string(470 + 66 * (s % 5) + 33) + " " + std::to_string(467 + 32 * (s / 5) + 16);
}
// Window points: the strip's 終了 button and the rows of its menu.
constexpr const char* kEndMenu = "wclick 28 10";
std::string EndMenuRow(int row) { return "wclick 40 " + std::to_string(34 + 20 * row); }

std::vector<int64_t> Ints(const Json& array) {
  std::vector<int64_t> out;
  for (const Json& v : array.array) out.push_back(v.Int());
  return out;
}

bool HasColour(const Picture& p, const vellum::Rect& r, Colour c) {
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x)
      if (p.PixelAt(x, y) == c) return true;
  return false;
}

constexpr Colour kScreenColour = 0x402010;
constexpr Colour kLitColour = 0x00C0FF;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kLime = 0x00FF00;

TEST(Recollection, ScenesUnlockedInPlayAreListedAfterARestart) {
  Scripts scripts = Story("*call s01\n*call s03\nまって\n\\\n");
  Game game(scripts);
  game.AddPictures({{"ss_kaiso", SolidPicture(800, 600, kScreenColour)},
                    {"ss_kaiso2", SolidPicture(800, 600, kLitColour)}});
  RunResult r = game.Play(At(900, "answer ok") + At(1000, "close"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The marks of OPENING and THIRD and of their headers: bits 1, 2, 4, 5.
  const std::string save0 = ReadText(game.File("save0.dat"));
  ASSERT_EQ(save0.size(), 10880u);
  EXPECT_EQ(uint8_t(save0[384]), 0x36);

  scripts["main"] = kScreen;
  PackScripts(game.Dir(), scripts);
  r = game.Play(DumpLine(game, 1000, "screen") + ShotLine(game, 1000, "screen") +
                At(1100, "move " + Cell(3)) + ShotLine(game, 1200, "hover") +
                At(1300, "move " + std::string(kPlaySlot)) + ShotLine(game, 1400, "button") +
                DumpLine(game, 1400, "button") + At(1500, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json screen = Dump(game, "screen");
  EXPECT_EQ(screen["EngineMode"].Int(), 8);
  const Json& rec = screen["recollection"];
  EXPECT_EQ(rec["tab"].Int(), 0);
  EXPECT_EQ(rec["hovered"].Int(), -1);
  EXPECT_TRUE(rec["queue"].array.empty());
  EXPECT_EQ(rec["slot_name"].string, "Record Slot 1");
  // SECOND was never loaded: its cell stays empty; the shown header of
  // THIRD starts the next row.
  EXPECT_EQ(Ints(rec["cells"]), (std::vector<int64_t>{0, 0, 0, 2, 0, 0, 0, 0, 0, 5}));

  const Picture shot = ReadScreenshot(game.File("screen.png"));
  // Tab 0 and slot 1's button lit, the rest of the screen as it is.
  EXPECT_EQ(shot.PixelAt(90, 80), kLitColour);
  EXPECT_EQ(shot.PixelAt(150, 80), kScreenColour);
  EXPECT_EQ(shot.PixelAt(500, 480), kLitColour);
  EXPECT_EQ(shot.PixelAt(560, 480), kScreenColour);
  // The header, OPENING and the slot's name in white; nothing in SECOND's cell.
  EXPECT_TRUE(HasColour(shot, {25, 140, 150, 12}, kWhite));
  EXPECT_TRUE(HasColour(shot, {25, 152, 150, 12}, kWhite));
  EXPECT_FALSE(HasColour(shot, {175, 152, 150, 12}, kWhite));
  EXPECT_TRUE(HasColour(shot, {508, 45, 200, 14}, kWhite));

  // The pointer lights OPENING in lime, then the play button from ss_kaiso2.
  const Picture hover = ReadScreenshot(game.File("hover.png"));
  EXPECT_TRUE(HasColour(hover, {25, 152, 150, 12}, kLime));
  const Picture button = ReadScreenshot(game.File("button.png"));
  EXPECT_FALSE(HasColour(button, {25, 152, 150, 12}, kLime));
  EXPECT_EQ(button.PixelAt(710, 540), kLitColour);
  EXPECT_EQ(button.PixelAt(700, 540), kScreenColour);
  EXPECT_EQ(Dump(game, "button")["recollection"]["hovered"].Int(), 302);
}

// Without any of the mode's pictures: a slot of two scenes plays back to
// back (the first ends with its script, the second by `exit`), the screen
// comes back with track 10, and leaving it lets the script go on.
TEST(Recollection, ASlotOfTwoScenesPlaysBackToBackAndReturnsToTheScreen) {
  Game game(Story(kUnlockAll + kScreen));
  RunResult r = game.Play(
      At(1100, "click " + Cell(3)) + At(1200, "click " + Cell(3)) + At(1300, "click " + Cell(4)) +
      At(1400, "click " + Cell(4)) + DumpLine(game, 1500, "built") +
      At(1600, "click " + std::string(kPlaySlot)) + DumpLine(game, 2600, "first") +
      At(2700, "click 400 300") + DumpLine(game, 3700, "second") + At(3800, "click 400 300") +
      DumpLine(game, 4800, "back") + At(4900, "click " + std::string(kLeave)) +
      DumpLine(game, 5900, "left") + At(6000, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json built = Dump(game, "built");
  EXPECT_EQ(Ints(built["recollection"]["slot_entries"]), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(built["recollection"]["scene"].Int(), 3);

  const Json first = Dump(game, "first");
  EXPECT_EQ(first["EngineMode"].Int(), 0);
  EXPECT_EQ(first["ReplayFlag"].Int(), 2);
  EXPECT_EQ(first["LoadedName"].string, "k_S01");
  EXPECT_EQ(Ints(first["recollection"]["queue"]), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(first["recollection"]["position"].Int(), 0);
  EXPECT_TRUE(first["recollection"]["scene_skip"].boolean);
  EXPECT_TRUE(first["recollection"]["end_replay"].boolean);
  EXPECT_EQ(V(first, 11), 1);

  const Json second = Dump(game, "second");
  EXPECT_EQ(second["LoadedName"].string, "k_S02");
  EXPECT_EQ(second["recollection"]["position"].Int(), 1);
  EXPECT_FALSE(second["recollection"]["scene_skip"].boolean);
  EXPECT_TRUE(second["recollection"]["end_replay"].boolean);

  const Json back = Dump(game, "back");
  EXPECT_EQ(back["EngineMode"].Int(), 8);
  EXPECT_EQ(back["ReplayFlag"].Int(), 0);
  EXPECT_EQ(back["LoadedName"].string, "main");
  EXPECT_EQ(back["ScriptName"].string, "main");
  EXPECT_EQ(back["music"]["asked"].Int(), 10);
  EXPECT_TRUE(back["recollection"]["queue"].array.empty());
  EXPECT_FALSE(back["recollection"]["end_replay"].boolean);
  EXPECT_EQ(back["recollection"]["scene"].Int(), 0);
  EXPECT_EQ(V(back, 12), 1);
  EXPECT_EQ(V(back, 99), 0);  // nothing after `exit` ran
  EXPECT_EQ(V(back, 50), 0);

  const Json left = Dump(game, "left");
  EXPECT_EQ(left["EngineMode"].Int(), 0);
  EXPECT_TRUE(left["recollection"].type == Json::Type::Null);
  EXPECT_EQ(V(left, 50), 1);
}

// Three scenes: シーンスキップ is offered for the first two and moves on;
// on the third only 回想モード終了 is, and it returns to the screen at once.
TEST(Recollection, SceneSkipAndEndReplayFromTheEndMenu) {
  Game game(Story(kUnlockAll + kScreen));
  std::string input;
  int t = 1100;
  for (int k : {3, 4, 9}) {
    input += At(t, "click " + Cell(k)) + At(t + 100, "click " + Cell(k));
    t += 200;
  }
  input += At(t, "click " + std::string(kPlaySlot));
  // Skip twice, then end.
  input += At(2500, kEndMenu) + At(2600, EndMenuRow(2)) + DumpLine(game, 3500, "second") +
           At(3600, kEndMenu) + At(3700, EndMenuRow(2)) + DumpLine(game, 4600, "third") +
           At(4700, kEndMenu) + At(4800, EndMenuRow(2)) + DumpLine(game, 4900, "back") +
           At(5000, "quit");
  RunResult r = game.Play(input);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json second = Dump(game, "second");
  EXPECT_EQ(second["LoadedName"].string, "k_S02");
  EXPECT_TRUE(second["recollection"]["scene_skip"].boolean);
  const Json third = Dump(game, "third");
  EXPECT_EQ(third["LoadedName"].string, "k_S03");
  EXPECT_EQ(Ints(third["recollection"]["queue"]), (std::vector<int64_t>{2, 3, 5}));
  EXPECT_FALSE(third["recollection"]["scene_skip"].boolean);
  EXPECT_TRUE(third["recollection"]["end_replay"].boolean);
  const Json back = Dump(game, "back");
  EXPECT_EQ(back["EngineMode"].Int(), 8);
  EXPECT_EQ(back["ReplayFlag"].Int(), 0);
  EXPECT_EQ(back["music"]["asked"].Int(), 10);
  EXPECT_EQ(V(back, 13), 1);
  EXPECT_EQ(back["popup"].string, "");
}

// タイトルへ戻る from a replayed scene leaves the replay for good: the title's
// `exit` does nothing and play goes on there.
TEST(Recollection, ReturningToTheTitleEndsTheReplay) {
  Game game(Story(kUnlockAll + kScreen));
  RunResult r =
      game.Play(At(1100, "click " + Cell(3)) + At(1200, "click " + std::string(kPlayScene)) +
                DumpLine(game, 2000, "scene") + At(2100, kEndMenu) + At(2200, EndMenuRow(0)) +
                At(2300, "move 330 205") + At(2400, "click 330 205") +
                DumpLine(game, 3500, "title") + At(3600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json scene = Dump(game, "scene");
  EXPECT_EQ(scene["LoadedName"].string, "k_S01");
  EXPECT_FALSE(scene["recollection"]["scene_skip"].boolean);
  const Json title = Dump(game, "title");
  EXPECT_EQ(title["ReplayFlag"].Int(), 0);
  EXPECT_EQ(title["EngineMode"].Int(), 0);
  EXPECT_EQ(title["LoadedName"].string, "MAIN2");
  EXPECT_EQ(V(title, 61), 1);
  EXPECT_TRUE(title["recollection"].type == Json::Type::Null);
}

// The close button over the naming dialog is asked once the dialog closes.
TEST(Recollection, TheCloseButtonOverTheRecordDialogIsAskedOnceItCloses) {
  Game game(Story(kUnlockAll + kScreen));
  RunResult r = game.Play(At(0, "answer ok") + At(1000, std::string("click ") + kNameSlot) +
                          At(1100, "close") + DumpLine(game, 1200, "naming") + At(1300, "key Esc") +
                          DumpLine(game, 3000, "never"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json naming = Dump(game, "naming");
  EXPECT_EQ(naming["dialog"].string, "record");
  EXPECT_TRUE(naming["ClosePending"].boolean);
  EXPECT_TRUE(naming["messages"].array.empty());
  EXPECT_NE(r.err.find("ゲームを終了しますか？"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(game.File("never.json")));
}

// Naming: OK keeps 36 bytes cut on a character boundary, Cancel keeps the
// name, an empty name shows the slot's number; the names and entries are
// in kaiso.dat and come back after a restart. Deleting a slot's last entry
// selects the one before.
TEST(Recollection, RecordSlotsAreNamedAndKeptAcrossARestart) {
  Game game(Story(kUnlockAll + kScreen));
  const std::string click = "click ";
  RunResult r = game.Play(
      At(1000, click + kNameSlot) + DumpLine(game, 1200, "naming") +
      At(1300, "text aほしぞらのきおくをたどるものがたりです") + At(1400, "key Enter") +
      DumpLine(game, 1600, "named") +
      // Slot 2: Cancel, then an empty name.
      At(1700, click + SlotButton(1)) + At(1800, click + kNameSlot) + At(2000, "text xyz") +
      At(2100, "key Esc") + DumpLine(game, 2300, "cancelled") + At(2400, click + kNameSlot) +
      At(2600, "key Backspace") + At(2700, "key Enter") + DumpLine(game, 2900, "emptied") +
      // Three entries in slot 2; the last selected and deleted.
      At(3000, click + Cell(3)) + At(3100, click + Cell(3)) + At(3200, click + Cell(9)) +
      At(3300, click + Cell(9)) + At(3400, click + Cell(4)) + At(3500, click + Cell(4)) +
      At(3600, "click 520 125") + At(3700, click + kDeleteEntry) + DumpLine(game, 3800, "deleted") +
      At(3900, "answer ok") + At(4000, "close"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json naming = Dump(game, "naming");
  EXPECT_EQ(naming["dialog"].string, "record");
  EXPECT_TRUE(naming["Busy"].boolean);
  // "a" and 18 full-width characters are 37 bytes: the last one goes.
  const std::string kept = "aほしぞらのきおくをたどるものがたり";
  const Json named = Dump(game, "named");
  EXPECT_EQ(named["dialog"].string, "");
  EXPECT_FALSE(named["Busy"].boolean);
  EXPECT_EQ(named["recollection"]["slot_name"].string, kept);
  EXPECT_EQ(Dump(game, "cancelled")["recollection"]["slot_name"].string, "Record Slot 2");
  const Json emptied = Dump(game, "emptied");
  EXPECT_EQ(emptied["recollection"]["slot"].Int(), 1);
  EXPECT_EQ(emptied["recollection"]["slot_name"].string, "Record Slot 2");
  const Json deleted = Dump(game, "deleted");
  EXPECT_EQ(Ints(deleted["recollection"]["slot_entries"]), (std::vector<int64_t>{2, 5}));
  EXPECT_EQ(deleted["recollection"]["entry"].Int(), 2);

  const std::string kaiso = ReadText(game.File("kaiso.dat"));
  ASSERT_EQ(kaiso.size(), 2640u);
  auto entry = [&](int slot, int i) {
    int32_t v;
    std::memcpy(&v, kaiso.data() + 200 * slot + 4 * i, 4);
    return v;
  };
  EXPECT_EQ(entry(1, 0), 2);
  EXPECT_EQ(entry(1, 1), 5);
  EXPECT_EQ(entry(1, 2), 0);
  EXPECT_EQ(std::string(kaiso.c_str() + 2000), vellum::Cp932Text(kept));
  EXPECT_EQ(std::string(kaiso.c_str() + 2064), "Record Slot 2");

  r = game.Play(DumpLine(game, 1000, "again") + At(1100, click + SlotButton(1)) +
                DumpLine(game, 1200, "again2") + At(1300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "again")["recollection"]["slot_name"].string, kept);
  EXPECT_EQ(Ints(Dump(game, "again2")["recollection"]["slot_entries"]),
            (std::vector<int64_t>{2, 5}));
}

// A scene whose script is missing is passed over: alone it does nothing,
// in a slot the next scene plays.
TEST(Recollection, AMissingSceneScriptIsPassedOver) {
  Game game(Story("*call s01\n*call s04\n" + kScreen));
  const std::string click = "click ";
  RunResult r = game.Play(
      At(1000, "click 150 80") + At(1100, click + Cell(0)) + At(1200, click + kPlayScene) +
      DumpLine(game, 1500, "alone") + At(1600, click + Cell(0)) + At(1700, "click 90 80") +
      At(1800, click + Cell(3)) + At(1900, click + Cell(3)) + At(2000, click + kPlaySlot) +
      DumpLine(game, 2500, "slot") + At(2600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json alone = Dump(game, "alone");
  EXPECT_EQ(alone["EngineMode"].Int(), 8);
  EXPECT_EQ(alone["ReplayFlag"].Int(), 0);
  EXPECT_EQ(alone["recollection"]["tab"].Int(), 1);
  EXPECT_EQ(alone["recollection"]["scene"].Int(), 7);
  const Json slot = Dump(game, "slot");
  EXPECT_EQ(Ints(slot["recollection"]["queue"]), (std::vector<int64_t>{7, 2}));
  EXPECT_EQ(slot["recollection"]["position"].Int(), 1);
  EXPECT_EQ(slot["LoadedName"].string, "k_S01");
  EXPECT_EQ(slot["ReplayFlag"].Int(), 2);
  EXPECT_FALSE(slot["recollection"]["scene_skip"].boolean);
}

}  // namespace
}  // namespace e2e
