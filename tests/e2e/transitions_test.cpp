// Screen transitions started by the `gra` command, end to end: scripts
// packed at test time, run headless, checked on screenshots and dumps.
//
// Timing in these runs: the first idle pass (t = 0) loads "main" and the
// step at t = 30 runs its lines. A `gra` whose transition runs to its end
// goes on with the next line in the same step; one cut short ends the step.
// Solid colour backgrounds (S + three colour digits) need no picture
// archive.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// Black, then white through transition `number`, then a mark in V001.
Scripts BlackToWhite(int number) {
  return {{"main", "*gra S000\n*gra Sggg," + std::to_string(number) + "\n!V001=1\n"}};
}

int64_t Cell(const Json& dump, const char* set, int index) {
  const Json& cells = dump[set];
  return cells.Has(std::to_string(index)) ? cells[std::to_string(index)].Int() : 0;
}

vellum::Colour Pixel(const fs::path& shot, int x, int y) {
  return ReadScreenshot(shot).PixelAt(x, y);
}

TEST(Transitions, GraFadesStepByStepThenGoesOn) {
  Game game(BlackToWhite(13));
  // The fade starts at t = 30 and shows level 2k at t = 30 + 50k; a
  // screenshot or a dump is taken at its own time, even inside a step.
  RunResult r = game.Play("560 screenshot " + game.File("mid.png").string() + "\n" + "560 dump " +
                          game.File("mid.json").string() + "\n" + "6600 screenshot " +
                          game.File("end.png").string() + "\n" + "6600 dump " +
                          game.File("end.json").string() + "\n" + "6700 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // At t = 560 the step of t = 530 shows: level 20 of 256, 255 × 20 / 256
  // = 19 on every byte.
  EXPECT_EQ(Pixel(game.File("mid.png"), 400, 300), 0x131313u);
  const Json mid = ReadDump(game.File("mid.json"));
  EXPECT_EQ(mid["time_ms"].Int(), 560);
  EXPECT_TRUE(mid["Busy"].boolean);
  EXPECT_TRUE(mid["EffectRunning"].boolean);
  EXPECT_EQ(Cell(mid, "V", 1), 0);
  // 129 levels of 50 ms: over at t = 6480, and the script went on.
  EXPECT_EQ(Pixel(game.File("end.png"), 400, 300), 0xFFFFFFu);
  const Json end = ReadDump(game.File("end.json"));
  EXPECT_FALSE(end["Busy"].boolean);
  EXPECT_FALSE(end["EffectRunning"].boolean);
  EXPECT_EQ(Cell(end, "V", 1), 1);
}

TEST(Transitions, AClickEndsTheFadeAtOnce) {
  Game game(BlackToWhite(13));
  RunResult r = game.Play(
      "1000 click 400 300\n"
      "1100 screenshot " +
      game.File("shot.png").string() + "\n" + "1100 dump " + game.File("d.json").string() + "\n" +
      "1200 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pixel(game.File("shot.png"), 10, 590), 0xFFFFFFu);
  const Json d = ReadDump(game.File("d.json"));
  EXPECT_FALSE(d["Busy"].boolean);
  EXPECT_EQ(d["EffectInterrupt"].Int(), 0);
  // The fades do not report the click in S019; the next step went on.
  EXPECT_EQ(Cell(d, "S", 19), 0);
  EXPECT_EQ(Cell(d, "V", 1), 1);
}

TEST(Transitions, TheCloseButtonEndsTheTransitionAndAsksAfterIt) {
  {
    // Cancel: the game goes on from the cut-short transition.
    Game game(BlackToWhite(3));
    RunResult r = game.Play(
        "0 answer cancel\n500 close\n"
        "2000 screenshot " +
        game.File("shot.png").string() + "\n" + "2000 dump " + game.File("d.json").string() + "\n" +
        "2100 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Pixel(game.File("shot.png"), 799, 0), 0xFFFFFFu);
    const Json d = ReadDump(game.File("d.json"));
    ASSERT_EQ(d["messages"].array.size(), 1u);
    EXPECT_EQ(d["messages"][0]["caption"].string, "確認");
    EXPECT_EQ(d["messages"][0]["text"].string, "ゲームを終了しますか？");
    EXPECT_EQ(Cell(d, "S", 19), 1);
    EXPECT_EQ(d["EffectInterrupt"].Int(), 0);
    EXPECT_EQ(Cell(d, "V", 1), 1);
  }
  {
    // OK: the program ends at the next idle pass, without a second question.
    Game game(BlackToWhite(3));
    RunResult r = game.Play(
        "0 answer ok\n500 close\n"
        "5000 dump " +
        game.File("d.json").string() + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(game.File("d.json")));
    EXPECT_NE(r.err.find("ゲームを終了しますか？"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ゲームを終了しますか？"), r.err.rfind("ゲームを終了しますか？")) << r.err;
  }
}

TEST(Transitions, GModeShowsEveryChangeAtOnce) {
  Game game(BlackToWhite(13));
  WriteText(game.Config(), "[FARSTEAD]\nGMode=1\n");
  RunResult r = game.Play("40 screenshot " + game.File("shot.png").string() + "\n" + "40 dump " +
                          game.File("d.json").string() + "\n" + "100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pixel(game.File("shot.png"), 400, 300), 0xFFFFFFu);
  EXPECT_EQ(Cell(ReadDump(game.File("d.json")), "V", 1), 1);
}

}  // namespace
}  // namespace e2e
