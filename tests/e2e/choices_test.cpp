// Choice lists, click maps and switches, played headless.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

constexpr vellum::Colour kButton = 0x806040;
constexpr vellum::Colour kLit = 0x40A0F0;
// A full mask blends a colour byte v to v × 255 / 256.
constexpr vellum::Colour kButtonShown = 0x7F5F3F;
constexpr vellum::Colour kLitShown = 0x3F9FEF;

// Buttons 200 wide and 40 high, so that the 42-pixel rows show a gap.
void AddButtons(Game& game) {
  game.AddPictures({{"sys_sw", ButtonSheet(200, 40, kButton)}, {"sys_sw2", ButtonSheet(200, 40, kLit)}});
}

TEST(Choices, ThreeAnswersStandInRowsFromY127AndTheStoryFollowsTheAnswer) {
  Game game(Scripts{{"main",
                     "*select\n"
                     "{一つ目\n!V001=1\n"
                     "{(V099=1)隠れた答え\n!V001=9\n"
                     "{二つ目\n!V001=2\n"
                     "{三つ目\n!V001=3\n"
                     "}\n"
                     "!V002=1\n"}});
  AddButtons(game);
  RunResult r = game.Play("200 move 400 180\n"
                          "230 screenshot " + game.File("box.png").string() + "\n"
                          "230 dump " + game.File("box.json").string() + "\n"
                          "260 click 400 180\n"
                          "1000 dump " + game.File("after.json").string() + "\n"
                          "1000 screenshot " + game.File("after.png").string() + "\n"
                          "1100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json box = ReadDump(game.File("box.json"));
  EXPECT_EQ(box["InputWait"].Int(), 1);
  // The answer whose condition fails takes no number.
  ASSERT_EQ(box["choices"]["count"].Int(), 3);
  EXPECT_EQ(box["choices"]["texts"][1].string, "二つ目");
  EXPECT_EQ(box["choices"]["highlighted"].Int(), 2);

  vellum::Picture shot = ReadScreenshot(game.File("box.png"));
  // Top 190 − 21·3 = 127, rows 42 apart, left (800 − 200) / 2 = 300.
  for (int row : {127, 169, 211}) {
    EXPECT_EQ(shot.PixelAt(300, row), row == 169 ? kLitShown : kButtonShown) << row;
    EXPECT_EQ(shot.PixelAt(300, row - 1), 0u) << row;
    EXPECT_EQ(shot.PixelAt(299, row), 0u) << row;
  }
  EXPECT_EQ(shot.PixelAt(300, 127 + 39), kButtonShown);
  EXPECT_EQ(shot.PixelAt(300, 211 + 40), 0u);

  Json after = ReadDump(game.File("after.json"));
  EXPECT_EQ(after["InputWait"].Int(), 0);
  EXPECT_EQ(after["V"]["1"].Int(), 2);  // only the chosen block ran
  EXPECT_EQ(after["V"]["2"].Int(), 1);  // and the story went on after the list
  // The box is gone: the screen before the list is back.
  EXPECT_EQ(ReadScreenshot(game.File("after.png")).PixelAt(300, 127), 0u);
}

TEST(Choices, ClickMapEntriesAnswerToEitherButtonAndKeepTheirMapText) {
  Game game(Scripts{
      {"main",
       "*clickmap room\n"
       "{\n!V001=1\n"
       "{(V099=1)扉\n!V001=2\n"
       "}\n"},
      {"map", ";rooms\n:room\n2\n窓,300,200,100,100\n扉,500,100,700,300\n:other\n1\nx,0,0,1,1\n"}});
  RunResult r = game.Play("200 move 650 200\n"
                          "230 dump " + game.File("disabled.json").string() + "\n"
                          "260 move 200 150\n"
                          "290 dump " + game.File("lit.json").string() + "\n"
                          "290 screenshot " + game.File("lit.png").string() + "\n"
                          "300 click 200 150 right\n"
                          "500 dump " + game.File("after.json").string() + "\n"
                          "600 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json disabled = ReadDump(game.File("disabled.json"));
  EXPECT_EQ(disabled["InputWait"].Int(), 4);
  EXPECT_EQ(disabled["choices"]["count"].Int(), 2);
  EXPECT_EQ(disabled["choices"]["texts"][0].string, "窓");  // an empty "{" keeps the map's text
  EXPECT_EQ(disabled["choices"]["highlighted"].Int(), 0);  // the door's condition failed
  EXPECT_EQ(ReadDump(game.File("lit.json"))["choices"]["highlighted"].Int(), 1);
  // The label: 16 + 32 = 48 wide, centred in the entry (x 176..223), 24
  // high from y 138; over black, its middle columns turn to blue 128 and
  // its first columns to 8 × the column.
  vellum::Picture lit = ReadScreenshot(game.File("lit.png"));
  EXPECT_EQ(lit.PixelAt(176 + 20, 139), 0x800000u);
  EXPECT_EQ(lit.PixelAt(176 + 3, 139), 0x180000u);
  EXPECT_EQ(lit.PixelAt(175, 139), 0u);
  Json after = ReadDump(game.File("after.json"));
  EXPECT_EQ(after["InputWait"].Int(), 0);
  EXPECT_EQ(after["V"]["1"].Int(), 1);
}

TEST(Choices, SwitchesTakeTheFirstTrueBranch) {
  Game game(Scripts{{"main",
                     "!V010=2\n"
                     "*switch\n"
                     "{(V010=1)\n!V001=1\n"
                     "{(V010=2)\n!V001=2\n"
                     "{\n!V001=3\n"
                     "}\n"
                     "!V002=1\n"
                     "*switch sw\n"
                     "{:sw(V010=5)\n!V003=1\n"
                     "{:swap\n!V003=7\n"
                     "{:sw\n!V003=2\n"
                     "}:sw\n"
                     "*switch\n"
                     "{(V010=9)\n!V004=1\n"
                     "}\n"
                     "!V005=1\n"}});
  RunResult r = game.Play("500 dump " + game.File("d.json").string() + "\n600 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json d = ReadDump(game.File("d.json"));
  EXPECT_EQ(d["V"]["1"].Int(), 2);
  EXPECT_EQ(d["V"]["2"].Int(), 1);
  EXPECT_EQ(d["V"]["3"].Int(), 2);  // "{:swap" is not a branch of "sw"
  EXPECT_FALSE(d["V"].Has("4"));    // no branch taken: on after the list
  EXPECT_EQ(d["V"]["5"].Int(), 1);
}

TEST(Choices, AReplayAnswersAtOnceAndRecordsAgainWhenTheRecordRunsOut) {
  Game game(Scripts{{"main",
                     "!S151=1\n"
                     ":top\n"
                     "*select\n{A\n!V001=V001+1\n{B\n!V002=V002+1\n}\n"
                     "*select\n{C\n!V003=V003+1\n{D\n!V004=V004+1\n}\n"
                     "*select\n{E\n!V005=V005+1\n{F\n!V006=V006+1\n}\n"
                     "!V010=V010+1\n"
                     // The second round replays only the first two answers.
                     "*if (V010=1) *calc S151=2;S152=2;S153=0\n"
                     "*if (V010=1) *go top\n"
                     "!V011=1\n"}});
  AddButtons(game);
  // Two answers: rows at 148 and 190. Answers B, C, F by hand.
  RunResult r = game.Play("200 move 400 200\n"
                          "230 click 400 200\n"
                          "900 move 400 160\n"
                          "930 click 400 160\n"
                          "1600 move 400 200\n"
                          "1630 click 400 200\n"
                          "1900 dump " + game.File("recorded.json").string() + "\n"
                          "6000 dump " + game.File("replayed.json").string() + "\n"
                          "6100 move 400 160\n"
                          "6130 click 400 160\n"
                          "7000 dump " + game.File("done.json").string() + "\n"
                          "7100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json recorded = ReadDump(game.File("recorded.json"));
  EXPECT_EQ(recorded["S"]["152"].Int(), 3);
  EXPECT_EQ(recorded["S"]["151"].Int(), 1);
  Json replayed = ReadDump(game.File("replayed.json"));
  // B and C again without a click; the third list waits, recording again
  // from the third place (the replayed C is not recorded twice).
  EXPECT_EQ(replayed["V"]["2"].Int(), 2);
  EXPECT_EQ(replayed["V"]["3"].Int(), 2);
  EXPECT_EQ(replayed["InputWait"].Int(), 1);
  EXPECT_EQ(replayed["S"]["151"].Int(), 1);
  EXPECT_EQ(replayed["S"]["152"].Int(), 2);
  Json done = ReadDump(game.File("done.json"));
  EXPECT_EQ(done["V"]["5"].Int(), 1);
  EXPECT_EQ(done["S"]["152"].Int(), 3);
  EXPECT_EQ(done["V"]["11"].Int(), 1);
}

TEST(Choices, AClickMapAnsweredAfterAReplayedListIsRecorded) {
  Game game(Scripts{{"main",
                     "!S151=1\n"
                     ":top\n"
                     "*select\n{A\n!V001=V001+1\n{B\n!V002=V002+1\n}\n"
                     "!V010=V010+1\n"
                     // The second round replays the one recorded answer.
                     "*if (V010=1) *calc S151=2;S152=1;S153=0\n"
                     "*if (V010=1) *go top\n"
                     "*clickmap room\n{\n!V003=1\n{\n!V003=2\n}\n"
                     "!V004=1\n"},
                    {"map", ":room\n2\n窓,100,100,300,200\n扉,500,100,700,300\n"}});
  AddButtons(game);
  // B by hand (rows at 148 and 190); B again from the record (14 flashes),
  // which runs the record out; then the door on the map.
  RunResult r = game.Play("200 move 400 200\n"
                          "230 click 400 200\n"
                          "2600 dump " + game.File("map.json").string() + "\n"
                          "2700 move 600 200\n"
                          "2730 click 600 200\n"
                          "3000 dump " + game.File("done.json").string() + "\n"
                          "3100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json map = ReadDump(game.File("map.json"));
  ASSERT_EQ(map["InputWait"].Int(), 4);
  EXPECT_EQ(map["V"]["2"].Int(), 2);
  EXPECT_EQ(map["S"]["151"].Int(), 1);
  EXPECT_EQ(map["S"]["152"].Int(), 1);
  Json done = ReadDump(game.File("done.json"));
  EXPECT_EQ(done["V"]["3"].Int(), 2);
  EXPECT_EQ(done["V"]["4"].Int(), 1);
  EXPECT_EQ(done["S"]["152"].Int(), 2) << "the map's answer stands in the record";
}

TEST(Choices, ClickMapEntriesWithoutAnAnswerLineCannotBeChosen) {
  // The map has two entries, the script one answer: the door takes no
  // highlight and no click (it used to restart the script).
  Game game(Scripts{{"main",
                     "!V005=V005+1\n"
                     "*clickmap room\n{\n!V003=1\n}\n"
                     "!V004=1\n"},
                    {"map", ":room\n2\n窓,100,100,300,200\n扉,500,100,700,300\n"}});
  RunResult r = game.Play("200 move 600 200\n"
                          "230 click 600 200\n"
                          "230 dump " + game.File("door.json").string() + "\n"
                          "500 dump " + game.File("after_door.json").string() + "\n"
                          "600 move 200 150\n"
                          "630 click 200 150\n"
                          "900 dump " + game.File("done.json").string() + "\n"
                          "1000 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadDump(game.File("door.json"))["choices"]["highlighted"].Int(), 0);
  Json afterDoor = ReadDump(game.File("after_door.json"));
  EXPECT_EQ(afterDoor["InputWait"].Int(), 4);
  EXPECT_EQ(afterDoor["V"]["5"].Int(), 1);
  EXPECT_FALSE(afterDoor["V"].Has("3"));
  Json done = ReadDump(game.File("done.json"));
  EXPECT_EQ(done["V"]["3"].Int(), 1);
  EXPECT_EQ(done["V"]["4"].Int(), 1);
  EXPECT_EQ(done["V"]["5"].Int(), 1);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(Choices, UpAndDownMoveThePointerOntoTheRows) {
  Game game(Scripts{{"main", "*select\n{一\n!V001=1\n{二\n!V001=2\n{三\n!V001=3\n}\n"}});
  AddButtons(game);
  std::string input = "200 move 10 10\n";
  // Down from outside the box goes to the last row; Up then climbs one row
  // at a time and stays on the first.
  const char* keys[] = {"Down", "Up", "Up", "Up", "Down"};
  int t = 230;
  for (int i = 0; i < 5; ++i, t += 60) {
    input += std::to_string(t) + " key " + keys[i] + "\n";
    input += std::to_string(t + 30) + " dump " + game.File("k" + std::to_string(i) + ".json").string() + "\n";
  }
  input += std::to_string(t) + " key Enter\n" + std::to_string(t + 600) + " dump " +
           game.File("answered.json").string() + "\n" + std::to_string(t + 700) + " quit\n";
  ASSERT_EQ(game.Play(input).exitCode, 0);
  const int expected[] = {3, 2, 1, 1, 2};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ReadDump(game.File("k" + std::to_string(i) + ".json"))["choices"]["highlighted"].Int(), expected[i])
        << keys[i] << " #" << i;
  // Enter presses at the pointer: the highlighted second row.
  EXPECT_EQ(ReadDump(game.File("answered.json"))["V"]["1"].Int(), 2);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(Choices, FullScreenTextAnswersStandBelowTheText) {
  Game game(Scripts{{"main",
                     "*gra S444\n*mode 1\n"
                     "問い\n"
                     "*select\n{はい\n!V001=1\n{いいえ\n!V001=2\n}\n"}});
  // The text is on row 0; the answers take rows 1 and 2: y1 = 32 + 40·row,
  // x from 32 to 32 + 14 × their length in bytes.
  RunResult r = game.Play("600 move 60 120\n"
                          "630 dump " + game.File("lit.json").string() + "\n"
                          "630 screenshot " + game.File("lit.png").string() + "\n"
                          "700 click 60 120\n"
                          "900 dump " + game.File("after.json").string() + "\n"
                          "1000 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json lit = ReadDump(game.File("lit.json"));
  EXPECT_EQ(lit["InputWait"].Int(), 2);
  EXPECT_EQ(lit["choices"]["highlighted"].Int(), 2);
  // The highlighted answer is drawn in white over the dimmed scene.
  vellum::Picture shot = ReadScreenshot(game.File("lit.png"));
  bool white = false;
  for (int y = 112; y < 136 && !white; ++y)
    for (int x = 32; x < 32 + 14 * 6 && !white; ++x) white = shot.PixelAt(x, y) == 0xFFFFFF;
  EXPECT_TRUE(white);
  Json after = ReadDump(game.File("after.json"));
  EXPECT_EQ(after["InputWait"].Int(), 0);
  EXPECT_EQ(after["V"]["1"].Int(), 2);
}

}  // namespace
}  // namespace e2e
