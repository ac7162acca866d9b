// `vellum --lint` on small games built at test time: each kind of finding,
// a game that lints clean, the exit statuses and the output lines.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "modes/fpe_file.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// Splits at newlines, so a trailing newline adds no empty element and empty output gives an empty
// vector. A blank line in the middle stays as an empty string and makes a comparison with an
// expected list fail.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Findings are read from the result's out and the reason for a failed run from its err. The tests
// below expect status 0 for no finding, 1 for findings and 2 for a folder that cannot be linted.
RunResult Lint(const Game& game) {
  return RunVellum({"--lint", "--game-dir", game.Dir().string()});
}

// Pictures, sounds, music and a mini-game file every case may name.
void AddAssets(Game& game) {
  // One grey square serves for every name, since the cases turn on which names exist. B01 and B03
  // have their M01 and M03, while B02 and M02 are left out so that "*spr B01,B02,5" reports both.
  // A name added here takes away the "not found" lines that other cases expect of it, such as A97,
  // SE99, V002 or ED.
  const vellum::Picture p = SolidPicture(8, 8, 0x808080);
  game.AddPictures({{"A01", p}, {"B01", p}, {"M01", p}, {"B03", p}, {"M03", p}});
  // Three bytes are no playable sound or movie, yet the clean game passes with them: the entry's
  // name is what counts. The scripts also write se01 and op in lower case, so the match ignores
  // case.
  game.AddEntries("vg_se0.vlm", {{"SE01", {1, 2, 3}}});
  game.AddEntries("vg_ogg1.vlm", {{"V001", {1, 2, 3}}});
  // Found by number: "*music 1" needs M01 here, and "*music 7" has no entry. The picture M01 above
  // is in a different archive.
  game.AddEntries("vg_bgm.vlm", {{"M01", {1, 2, 3}}});
  game.AddEntries("vg_anim.vlm", {{"OP", {1, 2, 3}}});
  fs::create_directories(game.Dir() / "FUNI");
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, not
  // the test that called it.
  ASSERT_TRUE(vellum::WriteFileAtomic(game.Dir() / "FUNI" / "Game1.FPE",
                                      *vellum::EncodeFpe(vellum::FpeFile{})));
  // A game whose events call a script that is not there, and a label that
  // is not, with an area that can never be touched; and a file that is no
  // game file.
  vellum::FpeFile calls;
  // The script "main" exists, so the second call is reported for its label alone. Both findings
  // carry the number of the "*funi game3" line and print the names in upper case, NOSUCH and GONE.
  calls.events[3] = {"$CLICK_START", "  @script nosuch", "@SCRIPT main:gone"};
  // The size is right minus left by bottom minus top: 5 - 10 = -5 and 0 - 0 = 0, which is the "-5
  // x 0" of the expected line.
  calls.areas[5] = {.left = 10, .top = 0, .right = 5, .bottom = 0, .kind = 2};
  ASSERT_TRUE(vellum::WriteFileAtomic(game.Dir() / "FUNI" / "Game3.FPE", *vellum::EncodeFpe(calls)));
  // One byte against tables of 75620 gives the "1 of 75620 bytes" in the refusal.
  WriteText(game.Dir() / "FUNI" / "Bad.FPE", "x");
}

// Guards against false findings. A line added to these scripts may name only what the game holds,
// and a new label needs a jump to it, because an unreached label is a finding too.
TEST(ScriptLint, AGameThatUsesEveryCheckedKindWellLintsClean) {
  Game game(Scripts{
      {"main",
       "!V001=1;F002=1;T0003=0\n"
       "*gra A01 6\n"
       "*gra S00g\n"
       "*grb b01,L\n"
       "*spr B01,-,B03,5\n"
       "*music 1\n"
       "*music 0\n"
       "*music -20\n"
       "*se se01\n"
       "*cv V001\n"
       // ー is 0x81 0x5B: its second byte is "[", and no tag starts there.
       "ラーメン[col 2]赤い[voice V001\n"
       "値は[?V001*2+1]です%5[wait 3]<2ほし>星[gra A01]\n"
       "*if (v001 = 1 & F002=1) *go middle\n"
       ":middle\n"
       "*if (V001>0) end\n"
       "*call sub:entry\n"
       "*call $3\n"
       "*select\n"
       "{(V001=1)はい\n"
       "*calc V002=V001_&3\n"
       "{いいえ\n"
       "}\n"
       "*clickmap TOWN\n"
       "{\n"
       "}\n"
       "*cjmp V001\n"
       "{\n"
       "{\n"
       "}\n"
       "*switch PLACE\n"
       "{:PLACE(V001=1)\n"
       "{:PLACE\n"
       "}:PLACE\n"
       "*anim OP,0,0,1\n"
       "*animq op,0,0,1\n"
       "*partsload A01,B01\n"
       "*direct A01,500,0,0\n"
       "*effect flash\n"
       "*funi game1\n"
       "*funic\n"
       "*roll credits\n"
       ":end\n"},
      // Data scripts hold lines of their own kinds, not scenario lines.
      {"credits", "*LINE 1,2\n[x\n"},
      {"sys_flashbak", "*第一章\n:END\n"},
      {"sub", ":entry\n*end\n"},
      {"map", ":TOWN\n1\n駅,0,0,100,100\n"},
      {"effect", ":FLASH\nF,10\n"},
      {"seltree", "0,root,1,\n1,leaf,2,sub\n"},
  });
  // This also writes Game3.FPE and Bad.FPE, which have findings of their own. The output stays
  // empty because no "*funi" line here names them: a mini-game file is checked only through the
  // line that uses it.
  AddAssets(game);
  const RunResult r = Lint(game);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

// Each case is a whole small game. An expected line reads SCRIPT:line: finding | source line, with
// the script's name in upper case and lines counted from 1.
struct FindingCase {
  const char* what;
  Scripts scripts;
  // Order counts, and so do side findings: one source line may give two entries, and a label that
  // nothing jumps to adds its own.
  std::vector<std::string> expected;  // the whole output, line by line
};

TEST(ScriptLint, ReportsEachKindOfFindingOnItsLine) {
  const FindingCase cases[] = {
      {"unknown command and tag",
       {{"main", "*nosuch 1\nこんにちは[bold]です\n[big\n"}},
       {"MAIN:1: unknown command | *nosuch 1", "MAIN:2: unknown tag [bold] | こんにちは[bold]です",
        "MAIN:3: unknown tag [big | [big"}},
      {"labels missing, unreached, or shadowed by a colon inside another line",
       {{"main", "*go nowhere\n*go start\n;see:start\n:start\n:unused\n*chain s1:gone\n"},
        {"s1", ":here\n"}},
       {"MAIN:1: label \"nowhere\" not found | *go nowhere",
        "MAIN:2: label \"start\" is first found inside line 3, which is not a label line | *go "
        "start",
        "MAIN:4: label \"start\" is never jumped to | :start",
        "MAIN:5: label \"unused\" is never jumped to | :unused",
        "MAIN:6: label \"gone\" not found in script \"S1\" | *chain s1:gone",
        "S1:1: label \"here\" is never jumped to | :here"}},
      {"scripts missing",
       {{"main", "*chain nothere\n*call gone:x\n*if (V001=1) *call absent\n*sroll staff\n"}},
       {"MAIN:1: script \"nothere\" not found | *chain nothere",
        "MAIN:2: script \"gone\" not found | *call gone:x",
        "MAIN:3: script \"absent\" not found | *if (V001=1) *call absent",
        "MAIN:4: roll script \"staff\" not found | *sroll staff"}},
      {"pictures, masks, and a name of no kind",
       {{"main",
         "*gra A99\n*gra B03 L\n*spr B01,B02,5\n文[gra A98]\n*gra X01\n*partsload A01,A97\n"}},
       {"MAIN:1: picture \"A99\" not found | *gra A99",
        "MAIN:3: picture \"B02\" not found | *spr B01,B02,5",
        "MAIN:3: picture \"M02\" not found | *spr B01,B02,5",
        "MAIN:4: picture \"A98\" not found | 文[gra A98]",
        "MAIN:5: picture \"X01\" is neither a background (A), a colour (S) nor a character (B), so "
        "nothing is shown | *gra X01",
        "MAIN:6: picture \"A97\" not found | *partsload A01,A97"}},
      {"sounds, voices, music and movies",
       {{"main", "*se SE99\n*cv V002\nあ[voice V003\n*seloop se98\n*music 7\n*anim ED,0,0,1\n"}},
       {"MAIN:1: sound \"SE99\" not found | *se SE99",
        "MAIN:2: voice \"V002\" not found | *cv V002",
        "MAIN:3: voice \"V003\" not found | あ[voice V003",
        "MAIN:4: sound \"SE98\" not found | *seloop se98",
        "MAIN:5: music track 7 not found | *music 7",
        "MAIN:6: movie \"ED\" not found | *anim ED,0,0,1"}},
      {"click maps, effect sections and mini-game files",
       {{"main",
         "*clickmap PARK\n{\n}\n*effect boom\n*funi game2\n*funi ../FUNI/game1\n*funi game3\n"
         "*funi bad\n"},
        {"map", ":TOWN\n1\n駅,0,0,100,100\n"}},
       {"MAIN:1: click map \"PARK\" not found in the data script \"map\" | *clickmap PARK",
        "MAIN:4: effect \"boom\": there is no data script \"effect\" | *effect boom",
        "MAIN:5: mini-game file funi/game2.fpe not found | *funi game2",
        "MAIN:6: mini-game name \"../FUNI/game1\" is refused: the name holds \"..\" | *funi "
        "../FUNI/game1",
        "MAIN:7: mini-game file funi/game3.fpe: area 5 is -5 x 0, not a rectangle of the picture "
        "area; it can never be touched | *funi game3",
        "MAIN:7: mini-game file funi/game3.fpe: script \"NOSUCH\" not found | *funi game3",
        "MAIN:7: label \"GONE\" not found | *funi game3",
        "MAIN:8: mini-game file funi/bad.fpe is refused: shorter than its tables (1 of 75620 "
        "bytes) | *funi bad"}},
      {"unbalanced blocks",
       {{"main", "*select\n{はい\n{いいえ\n}\n}\n{:A\n}:B\n*switch C\n{:C(V001=1)\n*select\n{x\n"}},
       {"MAIN:5: \"}\" closes no block | }", "MAIN:6: block \"A\" has no closing line }:A | {:A",
        "MAIN:7: closing line }:B has no block {:B before it | }:B",
        "MAIN:8: switch \"C\" has no closing line }:C | *switch C",
        "MAIN:9: block \"C\" has no closing line }:C | {:C(V001=1)",
        "MAIN:11: the block is never closed by a \"}\" line | {x"}},
      {"expressions that are 0 by a syntax error",
       {{"main",
         "!V01=1\n*calc V001=2;Q002=3\n値[?v001]\n*if (F001) *go x\n*if (V001=1 *go x\n"
         "*select\n{(V001=#)はい\n}\n*cjmp V001 +1\n!V001+1\n*if (V001=1) !V002=R\n:x\n"}},
       {"MAIN:1: assignment \"V01=1\": the target \"V\" needs 3 digits | !V01=1",
        "MAIN:2: assignment \"V001=2;Q002=3\": \"Q\" is not allowed as an assignment's target | "
        "*calc V001=2;Q002=3",
        "MAIN:3: expression \"v001\" is 0: lower-case \"v\" is not an operand | 値[?v001]",
        "MAIN:4: condition \"(F001)\": no comparison, so the condition is always false | "
        "*if (F001) *go x",
        "MAIN:5: condition \"(V001=1 *go x\": \"G\" needs 1 digit | *if (V001=1 *go x",
        "MAIN:5: the condition has no closing \")\" within 200 bytes, so nothing is done | *if "
        "(V001=1 *go x",
        "MAIN:7: condition \"(V001=#)\": \"#\" is not allowed | {(V001=#)はい",
        "MAIN:9: expression \"V001 +1\" is 0: a blank is not allowed | *cjmp V001 +1",
        "MAIN:10: assignment \"V001+1\": \"=\" expected after the target | !V001+1",
        "MAIN:11: assignment \"V002=R\": \"R\" needs a number | *if (V001=1) !V002=R"}},
  };
  // The game is built anew for each case, so no script of one case can satisfy a name in the next.
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    Game game(c.scripts);
    AddAssets(game);
    const RunResult r = Lint(game);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the trace above
    // tells which case failed.
    EXPECT_EQ(Lines(r.out), c.expected);
  }
}

// If the first "main" were still read, "*nosuch" would give an unknown command and status 1. The
// patch uses S000, a colour, so the game needs no picture archive.
TEST(ScriptLint, APatchedScriptIsLintedInsteadOfTheOriginal) {
  Game game(Scripts{{"main", "*nosuch\n"}});
  PackScripts(game.Dir(), {{"main", "*gra S000\n"}}, "vg_data2.vlm");
  const RunResult r = Lint(game);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

// Status 2 keeps "could not lint" apart from "has findings". The empty folder must name the
// archive it lacks on stderr; the folder that does not exist must leave stdout empty, so that no
// finding is mistaken for a result.
TEST(ScriptLint, AFolderWithoutReadableScriptsExitsWithTwo) {
  TempDir empty;
  RunResult r = RunVellum({"--lint", "--game-dir", empty.Path().string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("vg_data.vlm"), std::string::npos) << r.err;
  r = RunVellum({"--lint", "--game-dir", (empty.Path() / "absent").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
}

// The game has a readable script, so this is a finding with status 1 and not the failure status 2.
// With no source line to point at, the line number is 0 and the " | " part is left off.
TEST(ScriptLint, ATitleScriptMissingIsAFinding) {
  Game game(Scripts{{"other", "*end\n"}});
  const RunResult r = Lint(game);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Lines(r.out), std::vector<std::string>{"MAIN:0: the title script is missing"});
}

}  // namespace
}  // namespace e2e
