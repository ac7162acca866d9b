/*
 * Runs script commands through the interpreter and checks what they leave in variables, run state,
 * backlog and messages. Most tests build a fresh ScriptRig, seed its state, load a short script
 * and step it; a "=" line supplies the wait at which a step stops. An assignment placed after the
 * command shows whether the same step went on. CompletionRate and ParseNumber are called directly,
 * without a rig.
 */
#include "script/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/scene.h"
#include "unit/script/script_rig.h"

namespace vellum {
namespace {

TEST(Commands, IfRunsItsActionInTheSameStep) {
  struct Case {
    const char* line;
    int v2, v3;  // V002 is set by the action or at the label; V003 after the if
    int steps;   // to the first wait: 1 when the action ran in the if's step
  } cases[] = {
      {"*if (V001=1) *go there", 2, 0, 1},  // a command runs at once
      {"*if (V001=1)  !V002=7", 7, 1, 1},   // an assignment too
      {"@if (V001=1)@calc V002=8", 8, 1, 1},
      {"*if (V001=1) there", 2, 0, 2},  // a bare word is a label
      {"*if (V001=2) *go there", 0, 1, 2},
      {"*if (V001=1 *go there", 0, 1, 2},  // no ")": no action
      {"*if V001=1", 0, 1, 2},
  };
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.vars().SetV(1, 1);
    // The label adds 2 instead of storing a constant, so V002 tells which path ran: a jump leaves
    // 0 + 2 = 2, while the assignment leaves 7 and would show 9 if the label were reached too. An
    // if that runs no action ends its step, so V003 is set in the second.
    rig.Load(std::string(c.line) + "\n!V003=1\n=\n:there\n!V002=V002+2\n=\n");
    int steps = 0;
    // The limit of five turns a script that never waits into a failure instead of a hang.
    while (rig.run().TextWait == 0 && steps < 5) {
      rig.Step();
      ++steps;
    }
    EXPECT_EQ(rig.vars().V(2), c.v2) << c.line;
    EXPECT_EQ(rig.vars().V(3), c.v3) << c.line;
    EXPECT_EQ(steps, c.steps) << c.line;
  }
}

TEST(Commands, IfActionLongerThan200BytesIsDropped) {
  ScriptRig rig;
  const std::string fits = "*if (1=1) *calc V001=1;V002=" + std::string(170, '0') + "1";
  // From its own "*calc" on, this action has 18 + 200 + 1 = 219 characters, against 189 in the one
  // that fits. V003=1 comes first, so an action merely cut at the limit would still set it; 0
  // proves the whole action was dropped.
  const std::string tooLong = "*if (1=1) *calc V003=1;V004=" + std::string(200, '0') + "1";
  rig.Load(fits + "\n" + tooLong + "\n=\n");
  rig.Step(2);
  EXPECT_EQ(rig.vars().V(2), 1);
  EXPECT_EQ(rig.vars().V(3), 0);
}

TEST(Commands, CjmpWithoutArgumentUsesS006) {
  ScriptRig rig;
  rig.vars().SetS(6, 1);
  rig.Load("*cjmp\n{\n!V001=1\n{\n!V001=2\n}\n=\n");
  rig.Step();
  EXPECT_EQ(rig.vars().V(1), 2);
}

TEST(Commands, GetMaxStartsFromZero) {
  struct Case {
    const char* arg;
    int32_t result;
  } cases[] = {
      {"V009,V001,V002,V003", 30},
      {"v009,V001", 10},
      {"V009,V004", 0},  // only negatives: 0
      {"V009", 0},
      {"X009,V001", -1},  // not a V target: nothing happens
  };
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.vars().SetV(1, 10);
    rig.vars().SetV(2, 30);
    rig.vars().SetV(3, 20);
    rig.vars().SetV(4, -5);
    // Starting at -1 separates a stored 0 from no store at all: "V009" alone gives 0, while the
    // X009 target leaves -1.
    rig.vars().SetV(9, -1);
    rig.Load(std::string("*get_max ") + c.arg + "\n=\n");
    rig.Step();
    EXPECT_EQ(rig.vars().V(9), c.result) << c.arg;
  }
}

TEST(Commands, MarkRecordsReadLinesAndStopsSkipOnNewText) {
  for (const int seen : {1, 0}) {
    ScriptRig rig;
    rig.engine().Settings().seen = seen;
    rig.run().SkipActive = 1;
    // A start value of 1 shows that the redraw replaces S060: setting the bit on top would give
    // 0x101.
    rig.vars().SetS(60, 1);
    rig.Load("*mark 80000\n=\n*mark 80000\n*mark 80001\n*mark -1\n=\n");
    rig.Step();
    // The same mark sets the flag and reports the line as unread, so the old flag must be read
    // before it is set.
    EXPECT_TRUE(rig.vars().TestFlag(FlagSet::ReadMarks, 80000));
    EXPECT_FALSE(rig.interpreter().LineAlreadyRead);
    // With Seen on, skip ends at text not read before.
    EXPECT_EQ(rig.run().SkipActive, seen ? 0 : 1) << seen;
    // The skip button is redrawn as disabled (bit 8) over unread text.
    EXPECT_EQ(rig.vars().S(60), seen ? 0x100 : 1) << seen;
    rig.run().TextWait = 0;
    rig.Step();
    EXPECT_TRUE(rig.interpreter().LineAlreadyRead);  // out of range marks change nothing
  }
}

TEST(Commands, SleepCountsIdlePasses) {
  // The counts fit whole division by 30: 300 gives 10 and 59 gives 1. A quotient of zero reads as
  // -1, yet the command still ends the step, since V001 stays 0.
  struct Case {
    const char* ms;
    int passes;
  } cases[] = {{"300", 10}, {"59", 1}, {"10", -1}, {"0", -1}};
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.Load(std::string("*sleep ") + c.ms + "\n!V001=1\n");
    rig.Step();
    EXPECT_EQ(rig.run().SleepPasses, c.passes) << c.ms;
    EXPECT_EQ(rig.vars().V(1), 0) << c.ms;
  }
}

TEST(Commands, CallBeyondNineLevelsIsRefused) {
  ScriptRig rig;
  rig.Pack({{"sub", "!V001=V001+1\n*call sub\n*sleep 300\n"}});
  rig.Load("*call sub\n");
  // One step makes main's call, nine more each add 1 to V001 and call again, the last of them
  // refused, and the eleventh reaches the sleep.
  rig.Step(11);
  EXPECT_EQ(rig.interpreter().CallDepth, Interpreter::kMaxCallDepth);
  EXPECT_EQ(rig.vars().V(1), 9);
  // The refused call left the current script where it was.
  EXPECT_EQ(rig.run().SleepPasses, 10);
  // The entries hold callers, so index 8 is the eighth sub and the running ninth is not listed.
  EXPECT_EQ(rig.interpreter().CallNames[0], "main");
  EXPECT_EQ(rig.interpreter().CallNames[8], "sub");
}

TEST(Commands, ACallThatCannotLoadStaysInTheCurrentScript) {
  ScriptRig rig;
  rig.Pack({{"sub", "=\n"}});
  rig.Load("*call nothere\n!V001=1\n*chain nothere:x\n!V002=1\n=\n");
  rig.Step(3);
  EXPECT_EQ(rig.interpreter().CallDepth, 0);
  EXPECT_EQ(rig.vars().V(1), 1);
  EXPECT_EQ(rig.vars().V(2), 1);
  // A chain names its script before it loads.
  EXPECT_EQ(rig.interpreter().ScriptName, "nothere");
  // After a failed chain the two names differ, so only LoadedName tells which script's text is
  // installed.
  EXPECT_EQ(rig.interpreter().LoadedName, "main");
}

TEST(Commands, VoiceCommandWritesAMarkerLine) {
  ScriptRig rig;
  rig.Load("*cv kei_0001\n=\n");
  rig.Step();
  EXPECT_EQ(rig.BacklogLine(0), "@kei_0001");
  EXPECT_EQ(rig.engine().Backlog().LineCount(), 1);
  EXPECT_EQ(rig.interpreter().LastVoice, "kei_0001");
  EXPECT_EQ(rig.engine().Backlog().PageVoices(), "kei_0001 ");
}

TEST(Commands, RecClearsTheSceneAndStartsRecordingChoices) {
  for (const int history : {0, 2}) {
    ScriptRig rig;
    rig.vars().SetV(5, 1);
    rig.vars().SetFlag(FlagSet::F, 5);
    rig.vars().SetFlag(FlagSet::T, 5);
    // A value of 2 in S151 is kept together with the position in S152; 0 becomes 1 and restarts
    // S152 at 0. S153 is cleared either way.
    rig.vars().SetS(151, history);
    rig.vars().SetS(152, 4);
    rig.vars().SetS(153, 3);
    rig.Load("*rec\n=\n");
    rig.Step();
    EXPECT_EQ(rig.vars().V(5), 0);
    EXPECT_FALSE(rig.vars().TestFlag(FlagSet::F, 5));
    EXPECT_TRUE(rig.vars().TestFlag(FlagSet::T, 5));  // only gameinit clears T
    EXPECT_EQ(rig.interpreter().RecordedSceneName, "main");
    EXPECT_EQ(rig.vars().S(151), history == 2 ? 2 : 1);
    EXPECT_EQ(rig.vars().S(152), history == 2 ? 4 : 0);
    EXPECT_EQ(rig.vars().S(153), 0);
  }
}

TEST(Commands, SetnameTellsTheDefaultNames) {
  struct Case {
    const char* first;
    const char* second;
    int s006;
  } cases[] = {{"真城", "航一", 0}, {"真城", "翔太", 1}, {"", "", 1}};
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.vars().SetName(0, ScriptRig::Cp932(c.first));
    rig.vars().SetName(1, ScriptRig::Cp932(c.second));
    rig.Load("*setname\n");
    rig.Step();
    EXPECT_EQ(rig.vars().S(6), c.s006) << c.second;
    EXPECT_FALSE(rig.run().Busy);
  }
}

TEST(Commands, GraAfterAnInterruptedTransition) {
  struct Case {
    int interrupt;
    bool answerOk;
    bool stepEnded, question, quit;
  } cases[] = {
      {0, true, false, false, false},
      {1, true, true, false, false},  // a click ends the step
      {2, true, true, true, true},    // the close button: ask, OK quits
      {2, false, true, true, false},
  };
  for (const Case& c : cases) {
    ScriptRig rig(c.answerOk ? "" : "0 answer cancel\n");
    rig.Pump();
    rig.engine().Scene().CreatePictures();
    rig.run().EffectInterrupt = c.interrupt;
    // The close button posts 2 and leaves its request pending.
    rig.run().ClosePending = c.interrupt == 2;
    // Set beforehand so that the last check can see it cleared on every path, whether or not gra
    // ends the step.
    rig.engine().Scene().NoUpdateMark = true;
    rig.Load("*gra A01\n!V001=1\n");
    rig.Step();
    EXPECT_EQ(rig.vars().V(1), c.stepEnded ? 0 : 1) << c.interrupt;
    EXPECT_EQ(rig.engine().Messages().size(), c.question ? 1u : 0u) << c.interrupt;
    if (c.question) {
      EXPECT_EQ(rig.engine().Messages()[0].caption, "確認");
    }
    EXPECT_EQ(rig.run().QuitRequested, c.quit) << c.interrupt;
    EXPECT_EQ(rig.run().EffectInterrupt, 0);
    EXPECT_TRUE(rig.run().ScriptRunning);
    EXPECT_FALSE(rig.engine().Scene().NoUpdateMark);
  }
}

TEST(Commands, CompletionRateCountsThe228StoryFlags) {
  Variables vars;
  EXPECT_EQ(CompletionRate(vars), 0);
  // 0, 39 and 100 border the counted ranges. They stay set to the end, where counting all four
  // would give 232 * 100 / 228 = 101.
  for (int flag : {0, 39, 100, 999}) vars.SetFlag(FlagSet::E, flag);  // not counted
  EXPECT_EQ(CompletionRate(vars), 0);
  for (int flag = 1; flag <= 38; ++flag) vars.SetFlag(FlagSet::E, flag);
  // The division drops the fraction: 3800 / 228 gives 16.
  EXPECT_EQ(CompletionRate(vars), 38 * 100 / 228);
  // Both ends are included: 31 + 50 + 37 + 44 + 21 + 7 = 190, and the first 38 make 228.
  const int ranges[][2] = {{101, 131}, {201, 250}, {301, 337}, {401, 444}, {501, 521}, {601, 607}};
  for (const auto& range : ranges)
    for (int flag = range[0]; flag <= range[1]; ++flag) vars.SetFlag(FlagSet::E, flag);
  EXPECT_EQ(CompletionRate(vars), 100);
}

TEST(Commands, NumbersReadLikeTheScriptsWriteThem) {
  // Leading blanks and a sign are accepted, reading stops at the first other character, and no
  // digits give 0. Values beyond 32 bits are clamped to the nearest limit, not wrapped.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12", 12},
               {"  -7x", -7},
               {"+3", 3},
               {"", 0},
               {"x1", 0},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vellum
