#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/script/script_rig.h"

namespace vellum {
namespace {

TEST(Interpreter, InstructionLinesRunInOneStepUpToAWait) {
  ScriptRig rig;
  rig.Load(
      "; a comment\n"
      ":label\n"
      "!v001 = 1\n"  // upper-cased and blanks dropped before assigning
      "}\n"
      ">真城\n"
      "\n"
      "=\n"
      "!V002=1\n");
  rig.Step();
  EXPECT_EQ(rig.vars().V(1), 1);
  EXPECT_EQ(rig.Row(0), "真城");
  EXPECT_EQ(rig.interpreter().NameBuffer, ScriptRig::Cp932("真城"));
  EXPECT_TRUE(rig.run().WindowShown);                    // the speaker name opened the page
  EXPECT_EQ(rig.engine().MessageWindow().TextRow(), 1);  // the blank line
  EXPECT_EQ(rig.run().TextWait, 2);
  EXPECT_EQ(rig.vars().V(2), 0);
}

TEST(Interpreter, WaitLinesSetTheirKindAndTheAutoCountdown) {
  struct Case {
    const char* line;
    int textWait;
    int backlogLines;  // after the text line's own break
    int snapshots;
  } cases[] = {{"\\", 1, 2, 1}, {"~", 4, 2, 0}, {"+", 5, 2, 0}, {"=", 2, 1, 0}};
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.Load(std::string("あい\n") + c.line + "\n");
    rig.Step(3);  // あ, い, the line's end
    rig.run().PageFinish = true;
    rig.Step();
    EXPECT_EQ(rig.run().TextWait, c.textWait) << c.line;
    EXPECT_FALSE(rig.run().PageFinish) << c.line;
    EXPECT_EQ(rig.run().AutoCountdown, 3) << c.line;  // 2 / 14 + 0 + 3
    EXPECT_EQ(rig.engine().Backlog().LineCount(), c.backlogLines) << c.line;
    EXPECT_EQ(rig.engine().Backlog().PageCount(), c.snapshots) << c.line;
  }
}

TEST(Interpreter, AutoCountdownGrowsWithSpeedAndSurvivesSpeed14) {
  struct Case {
    int speed, typed, countdown;
  } cases[] = {{10, 50, 45}, {1, 26, 8}, {14, 50, 45}, {0, 13, 3}};
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.vars().SetS(26, c.speed);
    rig.run().PageCharCount = c.typed;
    rig.interpreter().SetAutoCountdown();
    EXPECT_EQ(rig.run().AutoCountdown, c.countdown) << "S026=" << c.speed;
  }
}

TEST(Interpreter, WaitMarksEndTheLineAndDropTheRest) {
  struct Case {
    const char* mark;
    int textWait;
    int backlogLines;    // the click wait keeps the backlog line open
    const char* rowOne;  // after the next line: ▽ started a new page
  } cases[] = {{"▼", 1, 1, "  あう"}, {"〓", 2, 0, "  あう"}, {"▽", 0, 1, "  う"}};
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.Load(std::string("あ") + c.mark + "い\nう\n");
    rig.Step(2);
    EXPECT_EQ(rig.run().TextWait, c.textWait) << c.mark;
    EXPECT_TRUE(rig.run().LineDone) << c.mark;
    EXPECT_EQ(rig.engine().Backlog().LineCount(), c.backlogLines) << c.mark;
    EXPECT_EQ(rig.BacklogLine(0), "あ") << c.mark;
    rig.run().TextWait = 0;
    rig.Step();
    EXPECT_EQ(rig.Row(1), c.rowOne) << c.mark;
  }
}

TEST(Interpreter, NamesAreInsertedFromStringVariables) {
  ScriptRig rig;
  rig.vars().SetName(0, ScriptRig::Cp932("真城"));
  rig.vars().SetName(1, ScriptRig::Cp932("航一"));
  rig.vars().SetName(2, "ab");
  rig.run().CharDelay = 0;  // whole lines per step
  // ＄ with a full-width digit (its second byte 'O'..'X' decides); ＄ with
  // anything else inserts nothing but still takes four bytes.
  rig.Load(">＄０\n＄１と[$2]と＄ａい\n");
  rig.Step();
  EXPECT_EQ(rig.Row(0), "真城");
  EXPECT_EQ(rig.Row(1), "  航一とabとい");
}

TEST(Interpreter, InlineTagsChangeSizeColourAndPace) {
  ScriptRig rig;
  // With the window closed the first character would open a new page,
  // which resets size and colour.
  rig.run().WindowShown = true;
  rig.Load("[1]あ[0][col 3]い[delay 3]う[wait 20]え[bogus]お\n");
  rig.Step();
  EXPECT_EQ(rig.engine().MessageWindow().TextCol(), 2 + 3);  // enlarged: one more column
  rig.Step();
  EXPECT_EQ(rig.engine().MessageWindow().Page().Colour(), 3);
  EXPECT_EQ(rig.run().WaitTicks, 0);
  rig.Step();  // う, then CharDelay − 1 extra ticks
  EXPECT_EQ(rig.run().CharDelay, 3);
  EXPECT_EQ(rig.run().WaitTicks, 2);
  rig.Step();  // the wait tag ends the step by itself
  EXPECT_EQ(rig.run().WaitTicks, 20);
  EXPECT_EQ(rig.Row(1), "  あ いう");
  rig.run().SkipActive = 1;
  rig.Step(2);
  EXPECT_EQ(rig.Row(1), "  あ いうえお");  // an unknown tag is skipped
}

TEST(Interpreter, WaitTagWhileSkippingStillEndsTheStep) {
  ScriptRig rig;
  rig.run().SkipActive = 1;
  rig.Load("あ[wait 20]い\n");
  rig.Step();
  EXPECT_EQ(rig.run().WaitTicks, 0);
  EXPECT_EQ(rig.Row(1), "  あ");
}

TEST(Interpreter, UnclosedVoiceTagEndsTheLineWithoutABreak) {
  ScriptRig rig;
  rig.Load("い\n[voice v0123\nあ\n");
  rig.Step(2);
  rig.Step();  // the voice line and あ in the same step, on the same row
  EXPECT_EQ(rig.Row(2), "  あ");
  EXPECT_EQ(rig.interpreter().LastVoice, "v0123");
  EXPECT_EQ(rig.engine().Backlog().PageVoices(), "v0123 ");
  EXPECT_EQ(rig.engine().Backlog().LineCount(), 1);
}

TEST(Interpreter, RubyAndHiddenCharactersLeaveNoTrace) {
  ScriptRig rig;
  rig.run().CharDelay = 0;
  rig.Load("<2 かんじ>漢字◆§√<x>!\n");
  rig.Step();
  // The ruby moves nothing; ◆ § √ are typed but kept out of the backlog.
  EXPECT_EQ(rig.Row(1), "  漢字◆§√!");
  EXPECT_EQ(rig.BacklogLine(0), "漢字!");
}

TEST(Interpreter, PacingTypesOneCharacterPerStepOnlyWhenTyping) {
  struct Case {
    bool typing;
    bool pageFinish;
    int autoSpeed;
    const char* afterOneStep;
  } cases[] = {
      {true, false, 0, "  あ"},       // typing shows
      {false, false, 0, "  あいう"},  // the Delay setting shows lines at once
      {true, true, 0, "  あいう"},    // a click during typing finishes the page
      {false, false, 5, "  あ"},      // auto play always types
  };
  for (const Case& c : cases) {
    ScriptRig rig;
    rig.run().WindowShown = true;  // opening a page would clear PageFinish
    rig.run().TypingEnabled = c.typing;
    rig.run().PageFinish = c.pageFinish;
    rig.vars().SetS(26, c.autoSpeed);
    rig.Load("あいう\n");
    rig.Step();
    EXPECT_EQ(rig.Row(1), c.afterOneStep);
  }
}

TEST(Interpreter, LinesPastTheBufferAreCut) {
  ScriptRig rig;
  // The second assignment starts beyond byte 2,047 of its line.
  rig.Load("!V001=1;" + std::string(2040, 'x') + ";V002=1\n!V003=1\n=\n");
  rig.Step();
  EXPECT_EQ(rig.vars().V(1), 1);
  EXPECT_EQ(rig.vars().V(2), 0);
  EXPECT_EQ(rig.vars().V(3), 1);
  EXPECT_EQ(rig.run().TextWait, 2);
}

TEST(Interpreter, ALoneLeadByteEndsTheLineSafely) {
  ScriptRig rig;
  rig.run().CharDelay = 0;
  // A two-byte lead at the very end of a line must not swallow its NUL.
  Bytes lines = {'a', 0x82, 0, '=', 0};
  ASSERT_TRUE(rig.interpreter().InstallScript("main", lines, 1));
  rig.Step();
  EXPECT_EQ(rig.Row(1), "  a");
  rig.Step();
  EXPECT_EQ(rig.run().TextWait, 2);
}

TEST(Interpreter, ScriptsLargerThanTheBufferDoNotLoad) {
  ScriptRig rig;
  rig.Pack({{"fits", std::string(Interpreter::kScriptBufferSize - 1, 'a') + "\n"},
            {"big", std::string(Interpreter::kScriptBufferSize, 'a') + "\n"}});
  rig.Load("=\n");
  EXPECT_FALSE(rig.interpreter().LoadScript("big", 1));
  EXPECT_FALSE(rig.interpreter().LoadScript("missing", 1));
  EXPECT_EQ(rig.interpreter().LoadedName, "main");
  EXPECT_EQ(rig.interpreter().MainScript().size(), 2u);
  EXPECT_TRUE(rig.interpreter().LoadScript("fits", 1));
  EXPECT_EQ(rig.interpreter().MainScript().size(), size_t(Interpreter::kScriptBufferSize));
}

TEST(Interpreter, ALabelLoopWithoutAWaitCannotHoldTheStep) {
  ScriptRig rig;
  rig.Load(":a\n!V001=V001+1\n*go a\n");
  rig.Step();
  rig.Step();
  // Each step handles a bounded number of lines and comes back.
  EXPECT_GT(rig.vars().V(1), 100);
  EXPECT_LT(rig.vars().V(1), 2 * Interpreter::kMaxLinesPerStep);
}

TEST(Interpreter, LabelsMatchWholeAndWithoutCase) {
  ScriptRig rig;
  rig.Load(
      "*go Target\n"
      ":target2\n"
      "!V001=1\n"
      ":TARGET\n"
      "!V002=1\n"
      ":target\n"
      "!V003=1\n"
      "*go nowhere\n"
      "!V004=1\n"
      "=\n");
  rig.Step();
  EXPECT_EQ(rig.vars().V(1), 0);  // the rest of the line must match
  EXPECT_EQ(rig.vars().V(2), 1);  // the first match wins
  EXPECT_EQ(rig.vars().V(4), 1);  // a missing label: on with the next line
}

TEST(Interpreter, BlockSearchesReturnTheScriptEndWhenNothingMatches) {
  ScriptRig rig;
  rig.Load("a\n{:One(V001=1)\n}:one\n}\nx{:two\n");
  const int end = int(rig.interpreter().MainScript().size());
  Interpreter& in = rig.interpreter();
  EXPECT_EQ(in.NextLineStartingWith(0, '}'), 16);
  EXPECT_EQ(in.NextLineStartingWith(1, '{'), 2);  // a mid-line offset starts at the next line
  EXPECT_EQ(in.FindBlockEnd(0, "ONE"), 16);
  EXPECT_EQ(in.FindBlockEnd(0, "on"), end);
  EXPECT_EQ(in.FindBlockStart(0, "one"), 2);
  EXPECT_EQ(in.FindBlockStart(0, "two"), end);  // not at a line start
  EXPECT_EQ(in.FindByte(2, '}'), 16);
  EXPECT_EQ(in.FindByte(2, '#'), 2);
}

TEST(Interpreter, EndOfTheOutermostScriptStaysAtTheEnd) {
  ScriptRig rig;
  rig.Load("!V001=V001+1\n");
  rig.Step(3);
  EXPECT_EQ(rig.vars().V(1), 1);
  EXPECT_EQ(rig.interpreter().ReadPos, int(rig.interpreter().MainScript().size()));
}

}  // namespace
}  // namespace vellum
