#include "modes/touch_events.h"

#include <gtest/gtest.h>

#include "common/random.h"
#include "script/variables.h"

namespace vellum {
namespace {

class TouchEventsTest : public ::testing::Test {
 protected:
  // %n = V(600 + n).
  void Set(int n, int32_t v) { vars.SetV(600 + n, v); }
  int32_t Eval(std::string_view text) {
    size_t pos = 0;
    return EvaluateTouchExpression(text, pos, vars, random);
  }
  bool Test(std::string_view text) { return TestTouchCondition(text, vars, random); }

  Variables vars;
  RandomSource random{7};
};

TEST_F(TouchEventsTest, ExpressionsReadLeftToRightWithoutPrecedence) {
  Set(1, 3);
  Set(123, 40);
  const struct {
    std::string_view text;
    int32_t value;
  } cases[] = {
      {"1+2*3", 9},       {"%1*2+1", 7},     {" 7 / 2 ", 3},  {"-5+1", -4},  {"-7/2", -3},
      {"9/0", 0},         {"%123+%1", 43},   {"%1234", 40},   // three digits; the 4 ends it
      {"2147483647+1", INT32_MIN},           {"5 X 6", 5},    {"", 0},     {"R0", 0},
      {"%", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.value) << c.text;
}

TEST_F(TouchEventsTest, ExpressionStopsAtTheFirstOtherCharacter) {
  size_t pos = 0;
  EvaluateTouchExpression("12+3)&", pos, vars, random);
  EXPECT_EQ(pos, 4u);
}

TEST_F(TouchEventsTest, RandomOperandStaysBelowItsBound) {
  for (int i = 0; i < 50; ++i) {
    const int32_t v = Eval("r3");
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
  }
}

TEST_F(TouchEventsTest, Conditions) {
  Set(1, 2);
  Set(2, 5);
  const struct {
    std::string_view text;
    bool result;
  } cases[] = {
      {"%1<=3", true},      {"(%1<=3)", true},   {"%1=<3", true},    {"%1>=2", true},
      {"%1=>3", false},     {"%1!3", true},      {"%1!2", false},    {"%1>1", true},
      {"%1<2", false},      {"%1=2", true},      {"%1==2", false},   // "==" compares with 0
      {"%1!=2", true},      {"%1=2&%2=5", true}, {"%1=2&%2=4", false},
      {"%1=9|%2=5", true},  {"%1=9|%2=4", false}, {"%1=9&%2=9|%2=5", false},  // "&" decides at once
      {"%1", false},        // no operator: false
      {"%1=2)|%2=0", true}, // ")" gives the result so far
  };
  for (const auto& c : cases) EXPECT_EQ(Test(c.text), c.result) << c.text;
  Set(1, 4);
  EXPECT_FALSE(Test("%1<=3"));
}

TEST_F(TouchEventsTest, ConditionLooksForItsOperatorWithin128Characters) {
  Set(1, 0);
  const std::string far = "%1" + std::string(130, ' ') + "=0";
  EXPECT_FALSE(Test(far));
  const std::string near = "%1" + std::string(100, ' ') + "=0";
  EXPECT_TRUE(Test(near));
}

TEST_F(TouchEventsTest, Assignments) {
  Set(3, 10);
  RunTouchAssignment("%5=%3*2", vars, random);
  EXPECT_EQ(vars.V(605), 20);
  RunTouchAssignment("%123=1", vars, random);
  EXPECT_EQ(vars.V(723), 1);
  // The "=" must come within four characters after the "%".
  RunTouchAssignment("%5  =7", vars, random);
  EXPECT_EQ(vars.V(605), 7);
  RunTouchAssignment("%5   =8", vars, random);
  EXPECT_EQ(vars.V(605), 7);
  // Beyond V999: nothing is written anywhere.
  RunTouchAssignment("%999=5", vars, random);
  EXPECT_EQ(vars.V(999), 0);
}

TEST(TouchEventLines, UpperCasedByCharacterWithIndentCounted) {
  // "ミ" is 0x83 0x7E and "ヂ" 0x83 0x61: the second byte is no letter.
  const EventLine line = PrepareEventLine("   @cv v\x83\x61");
  EXPECT_EQ(line.indent, 3);
  EXPECT_EQ(line.text, "@CV V\x83\x61");
}

TEST(TouchCommands, MatchedAsPrefixesInOrder) {
  std::string_view arg;
  EXPECT_EQ(MatchTouchCommand("SCRIPT S01:KEY", arg), TouchCommand::Script);
  EXPECT_EQ(arg, "S01:KEY");
  EXPECT_EQ(MatchTouchCommand("EXITNOW", arg), TouchCommand::Exit);
  EXPECT_EQ(MatchTouchCommand("FADE 3,4", arg), TouchCommand::Fade);
  EXPECT_EQ(arg, "3,4");
  EXPECT_EQ(MatchTouchCommand("PUT", arg), TouchCommand::None);  // its blank is required
  EXPECT_EQ(MatchTouchCommand("RCV 2", arg), TouchCommand::Rcv);
}

TEST(TouchConditionJump, SearchesItsIndentationForward) {
  const std::vector<std::string> lines = {
      "{%1=1",      // 0
      "  %2=1",     // 1
      " }",         // 2: other indentation
      "~",          // 3
      "%3=1",       // 4
  };
  EXPECT_EQ(AfterFalseCondition(lines, 0).next, 4u);
  const std::vector<std::string> chain = {"{%1=1", "%2=1", "{%1=2", "%2=2", "}"};
  const ConditionJump jump = AfterFalseCondition(chain, 0);
  EXPECT_EQ(jump.next, 2u);
  EXPECT_TRUE(jump.testCondition);
  // None at its indentation further down: the next lines run anyway.
  const std::vector<std::string> none = {"  {%1=1", "%2=1", "}"};
  EXPECT_EQ(AfterFalseCondition(none, 0).next, 1u);
}

TEST(TouchNumbers, ParseTable) {
  EXPECT_EQ(ParseTouchNumber(" 12"), 12);
  EXPECT_EQ(ParseTouchNumber("-3,4"), -3);
  EXPECT_EQ(ParseTouchNumber("x"), 0);
  EXPECT_EQ(ParseTouchNumber("99999999999"), INT32_MAX);
}

}  // namespace
}  // namespace vellum

namespace vellum {
namespace {

TEST(TouchCaption, LinesBreakWhenFullButClosingMarksStayAtTheEnd) {
  // あいう、え with 3 columns: "、" still goes at the end of the full line.
  const std::string text = "\x82\xa0\x82\xa2\x82\xa4\x81\x41\x82\xa6";
  std::vector<std::pair<int, int>> places;
  for (const CaptionCell& c : LayoutCaption(text, 3, 19)) places.push_back({c.column, c.row});
  EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}));

  // "\n" starts a new line; two closing marks in a row both stay.
  places.clear();
  for (const CaptionCell& c : LayoutCaption("\x82\xa0\\n\x82\xa2\x81\x42\x81\x42", 1, 19))
    places.push_back({c.column, c.row});
  EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 1}, {2, 1}}));

  // Wide characters fill a line once pitch × column reaches 771.
  const std::vector<CaptionCell> wide = LayoutCaption(std::string(2 * 30, '\x88'), 99, 30);
  EXPECT_EQ(wide[25].row, 0);  // 30 × 25 = 750
  EXPECT_EQ(wide[25].column, 25);
  EXPECT_EQ(wide[26].row, 1);  // 30 × 26 = 780 ≥ 771
  EXPECT_EQ(wide[26].column, 0);
}

}  // namespace
}  // namespace vellum
