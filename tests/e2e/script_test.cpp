// The line interpreter and the command set, end to end: scripts packed at
// test time, run headless, checked on dumps.
//
// Timing in these runs: the first idle pass (t = 0) loads "main" and every
// later pass, 30 ms apart, is one interpreter step, so step n runs at
// t = 30n while nothing waits. A dump at time T is taken at the first pump
// at or after T, before that pump's timer tick and idle pass. Timer ticks
// fall due every 55 ms and are delivered at most one per pump.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "modes/fpe_file.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// Plays the game with dumps at the given times and returns them in order.
std::vector<Json> DumpsAt(Game& game, const std::vector<int>& times) {
  std::string input;
  for (size_t i = 0; i < times.size(); ++i)
    input += std::to_string(times[i]) + " dump " +
             game.File("d" + std::to_string(i) + ".json").string() + "\n";
  input += std::to_string(times.back() + 100) + " quit\n";
  RunResult r = game.Play(input);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<Json> dumps;
  for (size_t i = 0; i < times.size(); ++i)
    dumps.push_back(ReadDump(game.File("d" + std::to_string(i) + ".json")));
  return dumps;
}

Json FinalDump(Game& game, int time = 2000) { return DumpsAt(game, {time})[0]; }

std::string Row(const Json& dump, size_t row) { return dump["page"][row].string; }

TEST(ScriptText, PercentWaitsCountTimerTicks) {
  Game game(Scripts{{"main",
                     "あ%5い\n"
                     "う%え\n"
                     "%0お\n"}});
  const std::vector<Json> d = DumpsAt(game, {61, 329, 331, 421, 959, 961, 1021, 1561, 1700});
  // Step 2 (t = 60) meets "%5"; ticks at the pumps of 120, 180, 240, 300
  // and 330 count it down, and step 11 (t = 330) types the next character.
  EXPECT_EQ(d[0]["WaitTicks"].Int(), 5);
  EXPECT_EQ(Row(d[0], 1), "  あ");
  EXPECT_EQ(d[1]["WaitTicks"].Int(), 1);
  EXPECT_EQ(Row(d[1], 1), "  あ");
  EXPECT_EQ(Row(d[2], 1), "  あい");
  // "%" alone waits 10 ticks (t = 420 to the tick of the pump at 960).
  EXPECT_EQ(d[3]["WaitTicks"].Int(), 10);
  EXPECT_EQ(Row(d[3], 2), "  う");
  EXPECT_EQ(d[4]["WaitTicks"].Int(), 1);
  EXPECT_EQ(Row(d[5], 2), "  うえ");
  // "%0" also waits 10 ticks, and its "0" is then typed as text.
  EXPECT_EQ(d[6]["WaitTicks"].Int(), 10);
  EXPECT_EQ(Row(d[6], 3), "");
  EXPECT_EQ(Row(d[7], 3), "  0");
  EXPECT_EQ(Row(d[8], 3), "  0お");
  EXPECT_EQ(d[8]["backlog"].array.size(), 3u);
  EXPECT_EQ(d[8]["backlog"][2].string, "0お");
}

TEST(ScriptText, ValueTagEvaluatesLeftToRight) {
  Game game(Scripts{{"main",
                     "!V001=3\n"
                     "[?V001*2+1]/[?1+2*3]/[?v001]\n"}});
  Json d = FinalDump(game);
  // No precedence; lower-case operands are not read inside the tag.
  EXPECT_EQ(Row(d, 1), "  7/9/0");
  // Inserted values are typed on the page but not written to the backlog.
  EXPECT_EQ(d["backlog"][0].string, "//");
}

TEST(ScriptText, BlocksMetInSequenceAreSkipped) {
  Game game(Scripts{{"main",
                     "!V001=1\n"
                     "{\n"
                     "!V001=2\n"
                     "}\n"
                     "{:blk(V001=1)\n"
                     "!V001=3\n"
                     "{:inner\n"
                     "}:inner\n"
                     "!V001=4\n"
                     "}:BLK\n"
                     "!V002=V001+1\n"}});
  Json d = FinalDump(game, 200);
  EXPECT_EQ(V(d, 1), 1);
  EXPECT_EQ(V(d, 2), 2);
}

TEST(ScriptCommands, CjmpRunsTheSelectedBlock) {
  Game game(Scripts{{"main",
                     // S006 (0) selects the first block.
                     "*cjmp\n{\n!V001=10\n{\n!V001=11\n}\n"
                     "!S006=1\n"
                     "*cjmp\n{\n!V002=20\n{\n!V002=21\n}\n"
                     // More branches asked for than there are: on after the list.
                     "*cjmp 2\n{\n!V003=30\n{\n!V003=31\n}\n!V004=1\n"
                     // A negative selector leaves the blocks to be met in sequence.
                     "*cjmp 0-1\n{\n!V005=50\n}\n!V006=1\n"}});
  Json d = FinalDump(game, 300);
  EXPECT_EQ(V(d, 1), 10);
  EXPECT_EQ(V(d, 2), 21);
  EXPECT_EQ(V(d, 3), 0);
  EXPECT_EQ(V(d, 4), 1);
  EXPECT_EQ(V(d, 5), 0);
  EXPECT_EQ(V(d, 6), 1);
}

TEST(ScriptCommands, CallReturnsToTheCallerAndChainEmptiesTheStack) {
  Game game(Scripts{{"main",
                     "!V001=1\n"
                     "*call sub\n"
                     "!V002=V003+1\n"
                     "*call sub:second\n"
                     "*title sub\n"
                     "*call $9:third\n"
                     "*chain other:start\n"
                     "!V009=1\n"},
                    {"sub",
                     "!V003=5\n"
                     "*sleep 300\n"
                     "*end\n"
                     ":second\n"
                     "!V004=7\n"
                     ":third\n"
                     "!V005=V005+1\n"},
                    {"other",
                     "!V006=1\n"
                     ":start\n"
                     "!V007=1\n"}});
  const std::vector<Json> d = DumpsAt(game, {200, 2000});
  // Inside the first call, held by the sleep.
  EXPECT_EQ(d[0]["CallDepth"].Int(), 1);
  EXPECT_EQ(d[0]["ScriptName"].string, "sub");
  EXPECT_EQ(d[0]["LoadedName"].string, "sub");
  EXPECT_EQ(V(d[0], 3), 5);
  EXPECT_EQ(V(d[0], 2), 0);

  const Json& end = d[1];
  EXPECT_EQ(V(end, 2), 6);  // back after the first call
  EXPECT_EQ(V(end, 4), 7);  // the label of the second call
  EXPECT_EQ(V(end, 5), 2);  // ":second" runs on into ":third"; "$9" names "sub"
  EXPECT_EQ(V(end, 6), 0);  // the chain went straight to its label
  EXPECT_EQ(V(end, 7), 1);
  EXPECT_EQ(V(end, 9), 0);  // a chain does not come back
  EXPECT_EQ(end["CallDepth"].Int(), 0);
  EXPECT_EQ(end["ScriptName"].string, "other");
  EXPECT_EQ(end["LoadedName"].string, "other");
}

TEST(ScriptCommands, ThePatchSetWinsOverTheScriptSet) {
  Game game(Scripts{{"main", "*call sub\n"}, {"sub", "!V001=1\n"}});
  PackScripts(game.Dir(), {{"sub", "!V001=2\n"}}, "vg_data2.vlm");
  EXPECT_EQ(V(FinalDump(game, 300), 1), 2);
}

TEST(ScriptText, LinesWrapAtColumn62AndPunctuationHangs) {
  std::string narration, speech;
  for (int i = 0; i < 30; ++i) narration += "あ";
  for (int i = 0; i < 31; ++i) speech += "か";
  Game game(Scripts{{"main", narration + "。い\n「" + speech + "\n"}});
  Json d = FinalDump(game, 4000);
  // Narration opens at column 2; 30 full-width characters reach column 62,
  // where 。 may still stand (it cannot start a line) but い wraps.
  EXPECT_EQ(Row(d, 1), "  " + narration + "。");
  EXPECT_EQ(Row(d, 2), "  い");
  // A speech opens at column 0 and continues indented.
  EXPECT_EQ(Row(d, 3), "「" + speech.substr(0, 30 * 3));
  EXPECT_EQ(Row(d, 4), "  か");
  // The wrap ends the backlog line after the wrapping character was
  // recorded, so each wrapped row's first character closes the line above.
  ASSERT_EQ(d["backlog"].array.size(), 4u);
  EXPECT_EQ(d["backlog"][0].string, narration + "。い");
  EXPECT_EQ(d["backlog"][1].string, "");
  EXPECT_EQ(d["backlog"][2].string, "「" + speech);
  EXPECT_EQ(d["backlog"][3].string, "");
}

TEST(ScriptCommands, ExitOutsideAReplayOnlyEndsTheStepAndExitgameAsks) {
  Game game(Scripts{{"main",
                     "*exit\n"
                     "!V001=1\n"
                     "*exitgame\n"
                     "!V002=1\n"}});
  RunResult r = game.Play(
      "0 answer cancel\n"
      "45 dump " +
      game.File("a.json").string() +
      "\n"
      "500 dump " +
      game.File("b.json").string() +
      "\n"
      "600 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json a = ReadDump(game.File("a.json"));
  EXPECT_EQ(V(a, 1), 0);
  EXPECT_TRUE(a["messages"].array.empty());
  Json b = ReadDump(game.File("b.json"));
  ASSERT_EQ(b["messages"].array.size(), 1u);
  EXPECT_EQ(b["messages"][0]["text"].string, "ゲームを終了しますか？");
  EXPECT_EQ(V(b, 2), 1);  // cancelled: the script goes on

  // Answered OK, the program ends there.
  RunResult closed = game.Play("0 answer ok\n1000 dump " + game.File("never.json").string() + "\n");
  EXPECT_EQ(closed.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(game.File("never.json")));
}

// Every command of the set once, in table order where the flow allows: the
// ones whose work belongs to parts still to come are dispatched without
// effect, and the script runs to its end. (`select` and `clickmap` wait for
// an answer; their own tests play them. The map is left as soon as it is
// entered.)
TEST(ScriptCommands, TourOfEveryCommand) {
  Game game(Scripts{{"main",
                     "*gameinit\n"
                     "*rec\n"
                     "*gra A01\n"
                     "*music 3\n"
                     "*cv v001\n"
                     "*go next\n"
                     "!V900=1\n"
                     ":next\n"
                     "*clrb 0\n"
                     "*switch\n{\n}\n"
                     "*wait_v_end\n"
                     "*spr B01,B02\n"
                     "*calc V001=4;V002=V001*V001\n"
                     "*if (V002=16) *calc V003=1\n"
                     "*ptset 0,0,1,1,0,0\n"
                     "*mode 1\n"
                     "*mode 0\n"
                     "*load\n"
                     "*grb A02\n"
                     "*win_close\n"
                     "*special 6\n"
                     "*gameclr\n"
                     "*partsload P01\n"
                     "*bg_anim END\n"
                     "*mark 12\n"
                     "*mark 12\n"
                     "*get_max V004,V001,V002,V003\n"
                     "*fix\n"
                     "*sleep 30\n"
                     "*seltree 1\n"
                     "*update\n"
                     "*direct D01,100,0,0\n"
                     "*save\n"
                     "*break\n"
                     "*win_open\n"
                     "*title 第一話\n"
                     "!V110=1\n"
                     "*map\n"
                     ":aftermap\n"
                     "*backto\n"
                     "*return x\n"
                     "*roll R01\n"
                     "*anim M01,0,0,1\n"
                     "*animq M01,0,0,1\n"
                     "*shake 1,10,50\n"
                     "*cjmp 1\n{\n!V005=1\n{\n!V005=2\n}\n"
                     "*setname\n"
                     "*subtitle 第一話,はじまり\n"
                     "*viewer VIEW_1\n"
                     "*se SE01\n"
                     "*seloop SE02\n"
                     "*seoff\n"
                     "*tw_set 1\n"
                     "*exit\n"
                     "*obj_set 1\n"
                     "*sroll R02\n"
                     "*scroll S01,0,10,0\n"
                     "*kaisou\n"
                     "*chgprm\n"
                     "*cgfull\n"
                     "*effect E01\n"
                     "!V600=9\n"
                     "*funic\n"
                     "*funi F01\n"
                     "*bogus command\n"
                     "@calc V998=1\n"
                     "*end\n"
                     "!V999=1\n"},
                    // The map's only place is left on arrival, back to the tour.
                    {"mapctrl", ":POSDAT\n1,0,0,0,0,,\n:P001\n0,1,31,,!main:aftermap,\n:END\n"}});
  // Names of the player's own (setname then gives S006 = 1).
  WriteText(game.Config(), "[FARSTEAD]\nName2=翔太\n");
  // A touch game that ends as it starts, so that the tour goes on.
  vellum::FpeFile touch;
  touch.events[7] = {"$INIT", "@EXIT"};
  fs::create_directories(game.Dir() / "funi");
  ASSERT_TRUE(vellum::WriteFileAtomic(game.Dir() / "funi" / "F01.fpe", *vellum::EncodeFpe(touch)));
  // The title card alone holds the script for 4.36 s; `load` and `save`
  // open the dialog, which Esc closes each time (`direct` holds 100 ms
  // before the second); Enter accepts the names `setname` asks for, once
  // the shake before it has run; the recollection screen of `kaisou` is
  // left by its leave button.
  RunResult r =
      game.Play("700 key Esc\n1200 key Esc\n2000 key Enter\n7200 click 712 17\n8000 dump " +
                game.File("d.json").string() + "\n8100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json d = ReadDump(game.File("d.json"));
  EXPECT_EQ(V(d, 900), 0);  // jumped over
  EXPECT_EQ(V(d, 2), 16);
  EXPECT_EQ(V(d, 3), 1);
  EXPECT_EQ(V(d, 4), 16);
  EXPECT_EQ(V(d, 5), 2);
  EXPECT_EQ(V(d, 600), 0);
  EXPECT_EQ(V(d, 998), 1);
  // `end` at the outermost level outside a replay only ends the step.
  EXPECT_EQ(V(d, 999), 1);
  const Json& s = d["S"];
  EXPECT_EQ(s["6"].Int(), 1);    // setname: not the default names
  EXPECT_EQ(s["100"].Int(), 1);  // gameclr
  EXPECT_EQ(s["151"].Int(), 1);  // rec starts recording choices
  EXPECT_FALSE(s.Has("150"));    // mode 1 then 0
  EXPECT_TRUE(s.Has("10"));      // backto
  bool e999 = false;
  for (const Json& e : d["E"].array) e999 |= e.Int() == 999;
  EXPECT_TRUE(e999);
  EXPECT_EQ(d["strings"][9].string, "第一話");
  EXPECT_EQ(d["characters"].string, "B01,B02");
  EXPECT_EQ(d["backlog"][0].string, "@v001");
  // subtitle marks the window closed; tw_set 1 marks it shown again.
  EXPECT_TRUE(d["WindowShown"].boolean);
  // Named by the map's jump, upper-cased as the map's control script is read.
  EXPECT_EQ(d["ScriptName"].string, "MAIN");
  EXPECT_EQ(d["messages"].array.size(), 0u);
}

}  // namespace
}  // namespace e2e
