// Reading a story with the mouse and keys: clicks during typing and at
// waits, skip, auto play, sleeps and the click guard of choices.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// Dumps every `step` ms from `from` to `to` into dump_<t>.json; returns the
// input lines.
std::string DumpsEvery(const Game& game, int from, int to, int step) {
  std::string lines;
  for (int t = from; t <= to; t += step)
    lines += std::to_string(t) + " dump " + game.File("dump_" + std::to_string(t) + ".json").string() + "\n";
  return lines;
}

Json DumpAt(const Game& game, int t) { return ReadDump(game.File("dump_" + std::to_string(t) + ".json")); }

TEST(Input, AClickDuringTypingFinishesThePageAndASecondAdvances) {
  Game game(Scripts{{"main",
                     "あいうえおかきくけこさしすせそ\n"
                     "\\\n"
                     "たちつてと\n"
                     "\\\n"}});
  RunResult r = game.Play("100 click 400 300\n" +
                          DumpsEvery(game, 100, 100, 1) +  // before the click is delivered
                          "200 dump " + game.File("finished.json").string() + "\n"
                          "400 click 400 300\n"
                          "460 dump " + game.File("next.json").string() + "\n"
                          "500 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json finished = ReadDump(game.File("finished.json"));
  // The whole page is there at once, waiting at its end: no new page yet.
  EXPECT_EQ(finished["TextWait"].Int(), 1);
  EXPECT_EQ(finished["PageCharCount"].Int(), 15);
  EXPECT_NE(finished["page"][1].string.find("あいうえおかきくけこさしすせそ"), std::string::npos)
      << finished["page"][1].string;
  Json next = ReadDump(game.File("next.json"));
  // The second click opened the next page, which is being typed.
  EXPECT_EQ(next["page"][1].string.find("あ"), std::string::npos) << next["page"][1].string;
  EXPECT_NE(next["page"][1].string.find("た"), std::string::npos) << next["page"][1].string;
}

TEST(Input, ClicksAtWaitsAdvanceAndEnterAndZActAsClicks) {
  Game game(Scripts{{"main",
                     "一\n\\\n!V001=1\n"
                     "二\n\\\n!V001=2\n"
                     "三\n\\\n!V001=3\n"
                     "四\n\\\n!V001=4\n"}});
  RunResult r = game.Play("300 move 400 300\n"
                          "300 click 400 300\n"
                          "600 key Enter\n"
                          "900 key z\n"
                          "1200 dump " + game.File("d.json").string() + "\n"
                          "1300 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json d = ReadDump(game.File("d.json"));
  EXPECT_EQ(d["V"]["1"].Int(), 3);
  EXPECT_EQ(d["TextWait"].Int(), 1);
}

TEST(Input, EnterEndsASleepThatWaitsForTheClick) {
  Game game(Scripts{{"main", "*sleep 10\n!V001=1\n"}});
  RunResult r = game.Play("200 dump " + game.File("asleep.json").string() + "\n"
                          "300 key Enter\n"
                          "400 dump " + game.File("awake.json").string() + "\n"
                          "500 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json asleep = ReadDump(game.File("asleep.json"));
  EXPECT_EQ(asleep["SleepPasses"].Int(), -1);
  EXPECT_FALSE(asleep["V"].Has("1"));
  Json awake = ReadDump(game.File("awake.json"));
  EXPECT_EQ(awake["SleepPasses"].Int(), 0);
  EXPECT_EQ(awake["V"]["1"].Int(), 1);
}

TEST(Input, CtrlStartsAndStopsSkipAndSkipPassesPagesWithoutClicks) {
  std::string pages;
  for (int i = 1; i <= 5; ++i) pages += "頁" + std::to_string(i) + "\n\\\n!V001=" + std::to_string(i) + "\n";
  Game game(Scripts{{"main", pages}});
  RunResult r = game.Play("200 key Ctrl\n"
                          "230 dump " + game.File("on.json").string() + "\n"
                          "1000 dump " + game.File("later.json").string() + "\n"
                          "1000 key Ctrl\n"
                          "1100 dump " + game.File("off.json").string() + "\n"
                          "1200 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadDump(game.File("on.json"))["SkipActive"].Int(), 1);
  Json later = ReadDump(game.File("later.json"));
  EXPECT_EQ(later["V"]["1"].Int(), 5);  // every page passed without a click
  EXPECT_EQ(ReadDump(game.File("off.json"))["SkipActive"].Int(), 0);
}

TEST(Input, AClickWhileSkippingOnlyEndsSkip) {
  // Skip ends every pass at a page end; the click that ends skip leaves
  // that page waiting instead of also advancing it.
  std::string pages;
  for (int i = 1; i <= 60; ++i) pages += "頁\n\\\n!V001=" + std::to_string(i) + "\n";
  Game game(Scripts{{"main", pages}});
  RunResult r = game.Play("60 key Ctrl\n"
                          "500 click 400 300\n"
                          "530 dump " + game.File("clicked.json").string() + "\n"
                          "2000 dump " + game.File("later.json").string() + "\n"
                          "2100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json clicked = ReadDump(game.File("clicked.json"));
  EXPECT_EQ(clicked["SkipActive"].Int(), 0);
  EXPECT_EQ(clicked["TextWait"].Int(), 1);
  const int64_t page = clicked["V"]["1"].Int();
  EXPECT_GT(page, 5);
  EXPECT_LT(page, 60);
  Json later = ReadDump(game.File("later.json"));
  EXPECT_EQ(later["V"]["1"].Int(), page);
  EXPECT_EQ(later["TextWait"].Int(), 1);
}

TEST(Input, AutoPlayAtSpeedTenWaitsFortyFiveTicksOnAFiftyCharacterPage) {
  std::string page;
  for (int i = 0; i < 50; ++i) page += "あ";
  Game game(Scripts{{"main", "!S027=10\n" + page + "\n\\\n次\n\\\n"}});
  // Space after the script has set the last speed to 10.
  RunResult r = game.Play("100 key Space\n" + DumpsEvery(game, 110, 7000, 55) + "7100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int waitStart = -1, waitEnd = -1, countdown = -1;
  for (int t = 110; t <= 7000; t += 55) {
    Json d = DumpAt(game, t);
    if (waitStart < 0 && d["TextWait"].Int() == 1) {
      waitStart = int(d["TimerTicks"].Int());
      countdown = int(d["AutoCountdown"].Int());
    } else if (waitStart >= 0 && waitEnd < 0 && d["TextWait"].Int() == 0) {
      waitEnd = int(d["TimerTicks"].Int());
    }
  }
  ASSERT_GE(waitStart, 0) << "the page never ended";
  ASSERT_GE(waitEnd, 0) << "auto play never advanced";
  EXPECT_LE(countdown, 45);
  EXPECT_GE(countdown, 44);  // one tick may already have passed
  // 50 / (14 - 10) + 3·10 + 3 = 45 ticks, give or take the dump's grain.
  EXPECT_NEAR(waitEnd - waitStart, 45, 1);
}

TEST(Input, ClicksWithinTenIdlePassesDoNotAnswerAChoice) {
  Game game(Scripts{{"main",
                     "あ\n\\\n"
                     "*select\n{はい\n!V001=1\n{いいえ\n!V001=2\n}\n"}});
  game.AddPictures({{"sys_sw", ButtonSheet(200, 42, 0x806040)},
                    {"sys_sw2", ButtonSheet(200, 42, 0x40A0F0)}});
  // Two answers: the box is 200 wide at x 300, rows at y 148 and 190. The
  // first click ends the page and starts the guard; the next comes too soon.
  RunResult r = game.Play("100 click 400 160\n"
                "150 move 400 160\n"
                "180 click 400 160\n"
                "300 dump " + game.File("guarded.json").string() + "\n"
                "690 move 400 200\n"
                "700 click 400 200\n"
                "1500 dump " + game.File("answered.json").string() + "\n"
                "1600 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json guarded = ReadDump(game.File("guarded.json"));
  EXPECT_EQ(guarded["InputWait"].Int(), 1);
  EXPECT_EQ(guarded["choices"]["count"].Int(), 2);
  EXPECT_EQ(guarded["choices"]["highlighted"].Int(), 1);
  EXPECT_FALSE(guarded["V"].Has("1"));
  Json answered = ReadDump(game.File("answered.json"));
  EXPECT_EQ(answered["InputWait"].Int(), 0);
  EXPECT_EQ(answered["V"]["1"].Int(), 2);
}

TEST(Input, AClickOnAChoiceRowAnswersItWithoutAMoveFirst) {
  Game game(Scripts{{"main",
                     "あ\n\\\n"
                     "*select\n{はい\n!V001=1\n{いいえ\n!V001=2\n}\n"}});
  game.AddPictures({{"sys_sw", ButtonSheet(200, 42, 0x806040)},
                    {"sys_sw2", ButtonSheet(200, 42, 0x40A0F0)}});
  // The pointer is still at the first click when the second row is clicked:
  // a real mouse moves there before it presses, and so does `click`.
  RunResult r = game.Play("100 click 400 100\n"
                          "700 click 400 200\n"
                          "1500 dump " + game.File("answered.json").string() + "\n"
                          "1600 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json answered = ReadDump(game.File("answered.json"));
  EXPECT_EQ(answered["InputWait"].Int(), 0);
  EXPECT_EQ(answered["V"]["1"].Int(), 2);
}

TEST(Input, TheSideButtonsDoNothing) {
  Game game(Scripts{{"main", "一\n\\\n!V001=1\n二\n\\\n"}});
  RunResult r = game.Play("300 click 400 300 x1\n"
                          "400 press 400 300 x2\n"
                          "450 release 400 300 x2\n"
                          "600 dump " + game.File("side.json").string() + "\n"
                          "700 click 400 300\n"
                          "900 dump " + game.File("left.json").string() + "\n"
                          "1000 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json side = ReadDump(game.File("side.json"));
  EXPECT_EQ(side["TextWait"].Int(), 1);
  EXPECT_FALSE(side["V"].Has("1"));
  EXPECT_EQ(ReadDump(game.File("left.json"))["V"]["1"].Int(), 1);
}

}  // namespace
}  // namespace e2e
