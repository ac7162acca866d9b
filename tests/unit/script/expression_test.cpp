#include "script/expression.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vellum {
namespace {

class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vars.SetV(1, 1);
    vars.SetV(2, 2);
    vars.SetV(3, 3);
    vars.SetV(4, INT_MIN);
    vars.SetV(5, -1);
    vars.SetV(6, Variables::kFirstS + 10);  // P006 -> S010
    vars.SetV(7, 5000);                     // P007 -> outside the array
    vars.SetS(10, 77);
    vars.SetG(3, 33);
    vars.SetFlag(FlagSet::F, 10);
    vars.SetFlag(FlagSet::E, 999);
    vars.SetFlag(FlagSet::T, 1234);
  }
  Variables vars;
  RandomSource random{1234};
};

TEST_F(ExpressionTest, EvaluatesLeftToRight) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"V001+V002*2", 6},
      {"1+2*3", 9},
      {"10/0", 0},
      {"7%0", 0},
      {"-3/2", -1},  // 0 - 3, then / 2, truncated toward zero
      {"-7%2", -1},  // the remainder keeps the dividend's sign
      {"2147483647+1", INT_MIN},
      {"65536*65536", 0},
      {"V004/V005", INT_MIN},  // the one overflowing quotient wraps
      {"V004%V005", 0},
      {"5_&3", 1},
      {"5_|3", 7},
      {"5_X3", 6},
      {"S010+G3", 110},
      {"P006", 77},
      {"P007", 0},
      {"F010+F011", 1},
      {"E999*10+T1234", 11},
      {"", 0},
      {"R0", 0},  // random modulo zero
      {"R1", 0},
      // Terminators end the expression where it stands.
      {"4]tail", 4},
      {"4;V001=9", 4},
      {"3=4", 3},
      {"3>4", 3},
      {"2!", 2},
      {"8|x", 8},
      {"8,x", 8},
      // Anything else spoils the whole expression.
      {"V001 + 1", 0},
      {"v001", 0},
      {"(1)", 0},
      {"5_x3", 0},
      {"5_Y3", 0},
      {"V01", 0},
      {"V01+5", 0},
      {"V0a1", 0},
      {"G", 0},
      {"T123", 0},
      {"R", 0},
      {"1\x81\x40", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Evaluate(c.text, vars, random), c.expected) << c.text;
  }
}

TEST_F(ExpressionTest, RandomOperandDrawsFromTheSource) {
  RandomSource expected{99};
  random.Seed(99);
  for (int i = 0; i < 20; ++i) {
    const int32_t want = expected.Next(32768) % 6;
    EXPECT_EQ(Evaluate("R6", vars, random), want);
  }
  // At most six digits belong to the operand; a seventh is a digit of x.
  random.Seed(5);
  expected.Seed(5);
  EXPECT_EQ(Evaluate("R1000007", vars, random), (expected.Next(32768) % 100000) * 10 + 7);
}

TEST_F(ExpressionTest, TestsConditions) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"(V001=1)", true},
      {"(V001=1) go there", true},
      {"V001", false},  // no comparison at all
      {"(V001)", false},
      {"V001==1", true},
      {"V001!=1", false},
      {"V001!2", true},
      {"V001<2", true},
      {"V001<=1", true},
      {"V001<1", false},
      {"V001>0", true},
      {"V001>=2", false},
      {"( v001 = 1 )", true},  // upper-cased, blanks dropped
      {"(V001+V002*2=6)", true},
      // Left to right with short-circuit, no grouping.
      {"V001=1|V002=5&V003=9", true},
      {"V001=0|V002=2&V003=3", true},
      {"V001=0|V002=2&V003=4", false},
      {"V001=0&V002=2|V003=3", false},
      {"V001=1&V002", false},
      // Any other connector: the next comparison's result stands.
      {"V001=0,V002=2", true},
      {"V001=1,V002=3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TestCondition(c.text, vars, random), c.expected) << c.text;
  }
}

TEST_F(ExpressionTest, ConditionIsCutAfterAHundredCharacters) {
  std::string fits, tooLong;
  for (int i = 0; i < 48; ++i) fits += "0+";
  for (int i = 0; i < 49; ++i) tooLong += "0+";
  EXPECT_TRUE(TestCondition("(" + fits + "1=1)", vars, random));
  // The 101st character is cut off, so the comparison reads 1 = 0.
  EXPECT_FALSE(TestCondition("(" + tooLong + "1=1)", vars, random));
}

TEST_F(ExpressionTest, AssignsByTarget) {
  Assign("V010=5", vars, random);
  Assign("v011 = 1 + 2", vars, random);
  Assign("V012=1;V013=V012+1; v014\t=\x81\x40 7", vars, random);
  Assign("G9=V010", vars, random);
  Assign("S500=-4", vars, random);
  Assign("P006=9", vars, random);  // V006 points at S010
  Assign("P007=9", vars, random);  // outside the array: ignored
  EXPECT_EQ(vars.V(10), 5);
  EXPECT_EQ(vars.V(11), 3);
  EXPECT_EQ(vars.V(12), 1);
  EXPECT_EQ(vars.V(13), 2);
  EXPECT_EQ(vars.V(14), 7);
  EXPECT_EQ(vars.G(9), 5);
  EXPECT_EQ(vars.S(500), -4);
  EXPECT_EQ(vars.S(10), 9);
}

TEST_F(ExpressionTest, InvalidAssignmentsStoreNothing) {
  const Variables before = vars;
  for (const char* text : {"X001=5", "V01=5", "V0a1=5", "V001", "", ";;", "F010=2", "E999=2",
                           "T1234=-1", "F011=2", "=5"}) {
    Assign(text, vars, random);
  }
  EXPECT_EQ(std::vector<int32_t>(vars.Values().begin(), vars.Values().end()),
            std::vector<int32_t>(before.Values().begin(), before.Values().end()));
  for (FlagSet set : {FlagSet::F, FlagSet::E, FlagSet::T}) {
    EXPECT_TRUE(std::equal(vars.FlagBytes(set).begin(), vars.FlagBytes(set).end(),
                           before.FlagBytes(set).begin()));
  }
}

TEST_F(ExpressionTest, AssignsFlagsOnlyWithZeroOrOne) {
  Assign("F010=0;F020=1;e999=0;E001=1;T1234=0;T9999=1", vars, random);
  EXPECT_FALSE(vars.TestFlag(FlagSet::F, 10));
  EXPECT_TRUE(vars.TestFlag(FlagSet::F, 20));
  EXPECT_FALSE(vars.TestFlag(FlagSet::E, 999));
  EXPECT_TRUE(vars.TestFlag(FlagSet::E, 1));
  EXPECT_FALSE(vars.TestFlag(FlagSet::T, 1234));
  EXPECT_TRUE(vars.TestFlag(FlagSet::T, 9999));
}

TEST_F(ExpressionTest, MenuVariablesReportTheirChange) {
  int calls = 0;
  auto count = [&] { ++calls; };
  Assign("S001=1;S027=1;S029=1", vars, random, count);
  EXPECT_EQ(calls, 0);
  Assign("S000=1;S028=0", vars, random, count);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(vars.S(0), 1);
  Assign("S000=2", vars, random);  // no listener: still stored
  EXPECT_EQ(vars.S(0), 2);
}

}  // namespace
}  // namespace vellum

namespace vellum {
namespace {

// The check forms used by the script lint run the same readers: a fault is
// reported exactly where the engine's value is 0 by a syntax error, and
// valid text that happens to be 0 (or false) is no fault.
TEST_F(ExpressionTest, CheckFormsReportExactlyTheSyntaxFaults) {
  struct Case {
    const char* text;
    bool fault;
  } expressions[] = {
      {"V001+V002*2", false}, {"10/0", false},  {"V001-1", false}, {"R0", false},
      {"V01+1", true},        {"v001", true},   {"V001 +1", true}, {"1_Y2", true},
      {"R", true},            {"G1)", true},    {"T123", true},    {"1]", false},
  };
  for (const Case& c : expressions) {
    SCOPED_TRACE(c.text);
    const std::optional<ExpressionFault> fault = CheckExpression(c.text);
    EXPECT_EQ(fault.has_value(), c.fault);
    if (fault) {
      EXPECT_EQ(Evaluate(c.text, vars, random), 0);
    }
  }
  Case conditions[] = {
      {"(V001=1)", false},   {"(v001 = 1 | F010=0)", false}, {"V001>=9", false},
      {"(V001)", true},      {"(V001=1&V0022=2)", false},    {"(V001=#)", true},
      {"(V001=1&V02=2)", true},
  };
  for (const Case& c : conditions) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CheckCondition(c.text).has_value(), c.fault);
  }
  Case assignments[] = {
      {"V001=1;F002=1", false}, {"v001 = 1;", false}, {"Q001=1", true},
      {"V01=1", true},          {"V001+1", true},     {"V001=V0", true},
  };
  for (const Case& c : assignments) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CheckAssignments(c.text).has_value(), c.fault);
  }
}

}  // namespace
}  // namespace vellum
