// Playing with a game controller, headless: the buttons stand for the mouse
// and the keys, the stick glides the pointer, and the menus and dialogs take
// the pad while they are open.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

std::string Dump(const Game& game, int t, const std::string& name) {
  return At(t, "dump " + game.File(name + ".json").string());
}

// A page, three answers, then pages enough for skip and auto play.
Scripts Story() {
  std::string main =
      "!S000=0\n!S028=1\n一ページ目です\n\\\n"
      "*select\n{一\n!V001=1\n{二\n!V001=2\n{三\n!V001=3\n}\n";
  for (int i = 0; i < 40; ++i) main += "つづきのページ\n\\\n";
  return {{"main", main}};
}

TEST(Gamepad, ButtonsPlayTheStoryAsTheMouseAndKeysDo) {
  Game game(Story());
  game.AddPictures({{"sys_sw", ButtonSheet(200, 40, 0x806040)}, {"sys_sw2", ButtonSheet(200, 40, 0x40A0F0)}});
  RunResult r = game.Play(At(100, "move 10 10") +
                          // A finishes the typing and then turns the page, as clicks do.
                          At(300, "pad A") + At(600, "pad A") + Dump(game, 1200, "choice") +
                          // The D-pad is Up and Down on the rows: from outside the box
                          // Down goes to the last row, Up climbs one.
                          At(1300, "pad Down") + Dump(game, 1350, "down") + At(1400, "pad Up") +
                          Dump(game, 1450, "up") + At(1500, "pad A") + Dump(game, 2100, "answered") +
                          // The left shoulder toggles auto play.
                          At(2200, "pad LB") + Dump(game, 2250, "auto") + At(2300, "pad LB") +
                          Dump(game, 2350, "manual") +
                          // Back opens the backlog and closes it again.
                          At(2400, "pad Back") + Dump(game, 2450, "backlog") + At(2500, "pad Back") +
                          Dump(game, 2550, "story") +
                          // The right shoulder skips while it is held.
                          At(2600, "pad RB down") + Dump(game, 2650, "held") + At(2700, "pad RB up") +
                          Dump(game, 2750, "let-go") + At(2800, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json choice = ReadDump(game.File("choice.json"));
  EXPECT_EQ(choice["InputWait"].Int(), 1);
  EXPECT_EQ(ReadDump(game.File("down.json"))["choices"]["highlighted"].Int(), 3);
  EXPECT_EQ(ReadDump(game.File("up.json"))["choices"]["highlighted"].Int(), 2);
  // A presses where the pointer is: on the second row.
  EXPECT_EQ(ReadDump(game.File("answered.json"))["V"]["1"].Int(), 2);
  EXPECT_NE(ReadDump(game.File("auto.json"))["S"]["26"].Int(), 0);
  EXPECT_EQ(ReadDump(game.File("manual.json"))["S"]["26"].Int(), 0);
  EXPECT_TRUE(ReadDump(game.File("backlog.json"))["BacklogOpen"].boolean);
  EXPECT_FALSE(ReadDump(game.File("story.json"))["BacklogOpen"].boolean);
  EXPECT_EQ(ReadDump(game.File("held.json"))["SkipActive"].Int(), 1);
  EXPECT_EQ(ReadDump(game.File("let-go.json"))["SkipActive"].Int(), 0);
}

// Start opens the end menu; there the D-pad and A choose an item and B (or
// Start again) closes it. A question box takes A as its first button and B
// as its last; a dialog closes on B as on Esc.
TEST(Gamepad, MenusQuestionsAndDialogsTakeThePadWhileOpen) {
  Game game(Story());
  RunResult r = game.Play(At(100, "move 400 300") + At(300, "pad Start") + Dump(game, 350, "open") +
                          At(400, "pad B") + Dump(game, 450, "closed") + At(500, "pad Start") +
                          At(550, "pad Start") + Dump(game, 600, "toggled") +
                          // ゲーム終了 is the second item: B says no to its question.
                          At(700, "pad Start") + At(750, "pad Down") + At(800, "pad Down") +
                          At(850, "pad A") + At(1000, "pad B") + Dump(game, 1100, "stayed") +
                          At(1200, "wclick 220 10") + Dump(game, 1300, "settings") +
                          At(1400, "pad B") + Dump(game, 1500, "settings-closed") +
                          // This time A says yes: the game ends.
                          At(1600, "pad Start") + At(1650, "pad Down") + At(1700, "pad Down") +
                          At(1750, "pad A") + At(1900, "pad A") + Dump(game, 3000, "too-late") +
                          At(3100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadDump(game.File("open.json"))["popup"].string, "PopupMenu1");
  EXPECT_EQ(ReadDump(game.File("closed.json"))["popup"].string, "");
  EXPECT_EQ(ReadDump(game.File("toggled.json"))["popup"].string, "");
  EXPECT_NE(r.err.find("ゲームを終了しますか？"), std::string::npos) << r.err;
  Json stayed = ReadDump(game.File("stayed.json"));
  EXPECT_EQ(stayed["popup"].string, "");
  EXPECT_FALSE(stayed["QuitRequested"].boolean);
  EXPECT_EQ(ReadDump(game.File("settings.json"))["dialog"].string, "settings");
  EXPECT_EQ(ReadDump(game.File("settings-closed.json"))["dialog"].string, "");
  EXPECT_FALSE(fs::exists(game.File("too-late.json")));
}

// The stick's lean is a speed: none inside the dead zone, 800 pixels a
// second at full lean; the pointer stays inside the picture, and moving it
// over a row lights the row as the mouse does.
TEST(Gamepad, TheStickGlidesThePointer) {
  Game game(Story());
  game.AddPictures({{"sys_sw", ButtonSheet(200, 40, 0x806040)}, {"sys_sw2", ButtonSheet(200, 40, 0x40A0F0)}});
  RunResult r = game.Play(At(100, "move 100 300") + At(200, "stick 20 -20") + Dump(game, 700, "dead") +
                          At(700, "stick 100 0") + Dump(game, 1200, "half-second") +
                          At(1200, "stick 0 0") + Dump(game, 1500, "stopped") + At(1500, "stick 100 100") +
                          Dump(game, 3000, "corner") +
                          // To the choice box: the pointer ends over the first row.
                          At(3000, "pad A") + At(3300, "pad A") + At(3900, "move 400 40") +
                          At(3900, "stick 0 100") + At(4050, "stick 0 0") + Dump(game, 4100, "row") +
                          At(4200, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto pointer = [&](const std::string& name) {
    Json d = ReadDump(game.File(name + ".json"));
    return std::pair<int, int>(d["pointer"][0].Int(), d["pointer"][1].Int());
  };
  EXPECT_EQ(pointer("dead"), std::make_pair(100, 300));
  // 500 ms at 800 px/s, less the first pump of the glide (one idle pass).
  const auto [x, y] = pointer("half-second");
  EXPECT_GE(x, 100 + 400 - 40);
  EXPECT_LE(x, 100 + 400);
  EXPECT_EQ(y, 300);
  EXPECT_EQ(pointer("stopped"), pointer("half-second"));
  EXPECT_EQ(pointer("corner"), std::make_pair(799, 599));
  Json row = ReadDump(game.File("row.json"));
  EXPECT_EQ(row["InputWait"].Int(), 1);
  EXPECT_GE(row["pointer"][1].Int(), 127);
  EXPECT_EQ(row["choices"]["highlighted"].Int(), 1);
}

}  // namespace
}  // namespace e2e
