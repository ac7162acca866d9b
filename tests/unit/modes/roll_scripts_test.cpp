// The roll script readers: what each line means, and the values refused.
#include "modes/roll_scripts.h"

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

// The view takes the string's size, so embedded NULs stay part of the script. It owns nothing: a
// temporary passed here lives only to the end of the full expression, so any result kept longer
// must not point into it.
ByteSpan Span(const std::string& s) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(RollScripts, LinesEndAtNulsAndAreCut) {
  // The explicit length is needed because the constructor from a plain literal would stop at the
  // first NUL. Two NULs in a row give an empty line, and "tail" counts as a line without a NUL of
  // its own.
  const std::string script = std::string("a\0\0bc\0tail", 10);
  const auto lines = RollScriptLines(Span(script));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "bc");
  EXPECT_EQ(lines[3], "tail");
  // A closing NUL ends its line and does not open another, empty one.
  EXPECT_TRUE(RollScriptLines(Span(std::string("x\0", 2))).size() == 1);
  const std::string longLine(5000, 'x');
  EXPECT_EQ(RollScriptLines(Span(longLine))[0].size(), kMaxRollLineBytes);
}

TEST(RollScripts, StaffRollLines) {
  using K = SrollLine::Kind;
  // Command words match in either case. A picture's name comes back upper-cased while plain text
  // keeps its case, and a CR after the number does no harm. Negative numbers are valid for a text
  // fade but not for a wait.
  const struct {
    const char* line;
    K kind;
    std::string text;
    int value;
  } cases[] = {
      {"{", K::OpenBlock, "", 0},
      {"}", K::CloseBlock, "", 0},
      {"Staff", K::Text, "Staff", 0},
      {"", K::Text, "", 0},
      {"@gra bg01", K::Picture, "BG01", 0},
      {"@WAIT 30", K::Wait, "", 30},
      {"@wait 20\r", K::Wait, "", 20},
      {"@MOJ -2", K::TextFade, "", -2},
      {"@MOJ 7", K::TextFade, "", 7},
      {"@END", K::End, "", 0},
      // Refused: a negative or absurd wait, a wait without its number,
      // commands without their blank, words no command begins with.
      {"@WAIT -1", K::None, "", 0},
      {"@WAIT 99999999999", K::None, "", 0},
      {"@WAIT", K::None, "", 0},
      {"@WAIT x", K::None, "", 0},
      {"@GRABG", K::None, "", 0},
      {"@SHOW 1", K::None, "", 0},
  };
  // Text and value are compared for refused lines too, so K::None has to come with an empty text
  // and a zero value.
  for (const auto& c : cases) {
    const SrollLine line = ParseSrollLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.text, c.text) << c.line;
    EXPECT_EQ(line.value, c.value) << c.line;
  }
}

TEST(RollScripts, SlideShowCommands) {
  using K = RollLine::Kind;
  // A command may open with "*" or "@". A picture without a number gets 1, so "*GRA BG01" differs
  // from "*GRA BG01,0". Window edges on the right and bottom are exclusive: 800 and 600 pass, 801
  // does not. A fifth number refuses the window just as a missing fourth does.
  const struct {
    const char* line;
    K kind;
    int v0, v1, v2, v3;
    std::string text;
  } cases[] = {
      {"*MUSIC 3", K::Music, 3, 0, 0, 0, ""},
      {"@music -40", K::Music, -40, 0, 0, 0, ""},
      {"*GRA BG01", K::Picture, 1, 0, 0, 0, "BG01"},
      {"*gra BG01,2", K::Picture, 2, 0, 0, 0, "BG01"},
      {"*GRA\tBG01 ,0", K::Picture, 0, 0, 0, 0, "BG01"},
      {"*WIN 100,300,700,500", K::Window, 100, 300, 700, 500, ""},
      {"*WIN 0,0,800,600", K::Window, 0, 0, 800, 600, ""},
      {"*PUT 1", K::Put, 1, 0, 0, 0, ""},
      {"*ERA 0", K::Erase, 0, 0, 0, 0, ""},
      {"*RESET", K::Reset, 0, 0, 0, 0, ""},
      {"*HOOK", K::Reset, 0, 0, 0, 0, ""},
      {"*WAIT 25", K::Wait, 25, 0, 0, 0, ""},
      {"words", K::Text, 0, 0, 0, 0, "words"},
      // Refused: windows off the screen or without a pixel, a fourth
      // number missing, a negative put, a picture without a name, words that
      // only begin like a command.
      {"*WIN 0,0,801,600", K::Other, 0, 0, 0, 0, ""},
      {"*WIN 300,0,300,600", K::Other, 0, 0, 0, 0, ""},
      {"*WIN -1,0,300,600", K::Other, 0, 0, 0, 0, ""},
      {"*WIN 0,0,300", K::Other, 0, 0, 0, 0, ""},
      {"*WIN 0,0,300,400,5", K::Other, 0, 0, 0, 0, ""},
      {"*PUT -1", K::Other, 0, 0, 0, 0, ""},
      {"*GRA", K::Other, 0, 0, 0, 0, ""},
      {"*GRA BG01,x", K::Other, 0, 0, 0, 0, ""},
      {"*WAITS 3", K::Other, 0, 0, 0, 0, ""},
      {"*MUSICALLY 3", K::Other, 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const RollLine line = ParseRollLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    // With the wrong kind the other fields mean nothing, so one failure is reported instead of
    // six.
    if (line.kind != c.kind) continue;
    EXPECT_EQ(line.text, c.text) << c.line;
    EXPECT_EQ(line.values[0], c.v0) << c.line;
    EXPECT_EQ(line.values[1], c.v1) << c.line;
    EXPECT_EQ(line.values[2], c.v2) << c.line;
    EXPECT_EQ(line.values[3], c.v3) << c.line;
  }
}

// The letters act separately: X gives align 1, R gives 2 and wins over X in "XR", and Y sets only
// the vertical flag.
TEST(RollScripts, CenterStartsFromLeftAndTop) {
  const struct {
    const char* line;
    int align;
    bool vertical;
  } cases[] = {
      {"*CENTER", 0, false},   {"*CENTER X", 1, false}, {"*center xy", 1, true},
      {"*CENTER R", 2, false}, {"*CENTER Y", 0, true},  {"*CENTER XR", 2, false},
  };
  for (const auto& c : cases) {
    const RollLine line = ParseRollLine(c.line);
    ASSERT_EQ(line.kind, RollLine::Kind::Center) << c.line;
    EXPECT_EQ(line.align, c.align) << c.line;
    EXPECT_EQ(line.verticalCentre, c.vertical) << c.line;
  }
}

TEST(RollScripts, CreditColumnScript) {
  const std::string script = std::string(
      "30\0A_HILL,0\0no comma\0,3\0A_SEA,-1\0A_DOME,12\0*\0First\0\0Last\0*\0after\0", 63);
  const auto roll = ParseEndRollScript(Span(script));
  ASSERT_TRUE(roll);
  EXPECT_EQ(roll->periodMs, 30);
  // Entries without a comma, without a name or with a negative row are dropped one by one, and the
  // roll still parses.
  ASSERT_EQ(roll->pictures.size(), 2u);
  EXPECT_EQ(roll->pictures[0].name, "A_HILL");
  EXPECT_EQ(roll->pictures[1].name, "A_DOME");
  EXPECT_EQ(roll->pictures[1].row, 12);
  // Credits run from the first "*" to the second. The empty line between them is kept as a credit,
  // and "after" is left out.
  EXPECT_EQ(roll->credits, (std::vector<std::string>{"First", "", "Last"}));
  EXPECT_EQ(roll->creditLines, (std::vector<int>{8, 9, 10}));

  // Without a "*" line there are no credits; without a period, no roll.
  const auto bare = ParseEndRollScript(Span(std::string("10\0P,1\0", 7)));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->credits.empty());
  EXPECT_FALSE(ParseEndRollScript(Span(std::string("fast\0*\0a\0", 10))));
  // Being a number is not enough for the period: -5 and 1001 are both out of range.
  EXPECT_FALSE(ParseEndRollScript(Span(std::string("-5\0", 3))));
  EXPECT_FALSE(ParseEndRollScript(Span(std::string("1001\0", 5))));
  EXPECT_FALSE(ParseEndRollScript(Span(std::string())));
}

}  // namespace
}  // namespace vellum
