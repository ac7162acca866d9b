#include "graphics/effect_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/screen_effects.h"

namespace vellum {
namespace {

// Lines of a script entry: each text line ended by NUL.
Bytes Script(const std::vector<std::string>& lines) {
  Bytes out;
  for (const std::string& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    out.push_back(0);
  }
  return out;
}

EffectStep Step(int kind, int duration, int x = 0, int y = 0, Colour colour = 0, int level = 0) {
  EffectStep s;
  s.kind = kind;
  s.duration = duration;
  s.x = x;
  s.y = y;
  s.colour = colour;
  s.level = level;
  return s;
}

TEST(EffectScript, LinesBecomeSteps) {
  using S = EffectStep;
  struct Case {
    std::string line;
    std::vector<EffectStep> steps;
  } cases[] = {
      // Colour digits red first; 0xBBGGRR.
      {"F,40,Fg00,40,F,40",
       {Step(S::kShowComposed, 40), Step(S::kFill, 40, 0, 0, 0x0000FF),
        Step(S::kShowComposed, 40)}},
      {"f,10,f12a8,20", {Step(S::kShowComposed, 10), Step(S::kFlash, 20, 0, 0, 0xA02010, 128)}},
      {"F0g0g,5", {Step(S::kFlash, 5, 0, 0, 0x00FF00, 255)}},
      // F fields of other lengths are dropped with their durations.
      {"F,1,Fa,2,Fab,3,Fabcdef,4,F,5", {Step(S::kShowComposed, 1), Step(S::kShowComposed, 5)}},
      // The frames stop at an empty field or one that is not an F.
      {"F,1,,2,F,3", {Step(S::kShowComposed, 1)}},
      {"F,1,X,2,F,3", {Step(S::kShowComposed, 1)}},
      {"N,30,30,30", {Step(S::kNegative, 30), Step(S::kShowComposed, 30), Step(S::kNegative, 30)}},
      {"N,7,,9", {Step(S::kNegative, 7)}},
      {"S,50,10,-5, -10 ,+5",
       {Step(S::kWindowOffset, 50, 10, -5), Step(S::kWindowOffset, 50, -10, 5)}},
      {"S,50", {}},
      {"; a comment", {}},
      {"Xanything,at,all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<EffectStep> steps;
    EXPECT_EQ(ReadEffectSection(Script({":A", c.line}), "a", steps), EffectRead::kOk);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(EffectScript, AMalformedFieldRefusesTheWholeSection) {
  struct Case {
    std::string line;
    std::string field;
  } cases[] = {
      {"F,4x", "4X"},         // duration
      {"F,", ""},             // empty duration
      {"F", ""},              // missing duration
      {"F0g0z,40", "F0G0Z"},  // level digit
      {"N,30,-", "-"},
      {"S,ab,1,2", "AB"},
      {"S,5,1", ""},  // a pair without its y
      {"S,5,1,2,3.5,4", "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<EffectStep> steps;
    EffectFault fault;
    EXPECT_EQ(ReadEffectSection(Script({":OTHER", "F,1", ":A", "N,10,10", c.line, "F,1"}), "A",
                                steps, &fault),
              EffectRead::kMalformed);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(fault.lineNumber, 5);
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.field, c.field);
  }
}

TEST(EffectScript, SectionsAreFoundByWholeLabelAndEndAtTheNextColon) {
  const Bytes script =
      Script({"F,1", ":FLASHY", "F,2", ":flash", "", "F,3", "N,4", ":NEXT", "F,5"});
  std::vector<EffectStep> steps;
  ASSERT_EQ(ReadEffectSection(script, "Flash", steps), EffectRead::kOk);
  EXPECT_EQ(steps, (std::vector<EffectStep>{Step(EffectStep::kShowComposed, 3),
                                            Step(EffectStep::kNegative, 4)}));
  EXPECT_EQ(ReadEffectSection(script, "FLASHX", steps), EffectRead::kNoSection);
  EXPECT_EQ(ReadEffectSection(script, "", steps), EffectRead::kNoSection);
  // A last line without its NUL still counts.
  Bytes open = Script({":A"});
  for (char c : std::string("F,9")) open.push_back(uint8_t(c));
  ASSERT_EQ(ReadEffectSection(open, "a", steps), EffectRead::kOk);
  EXPECT_EQ(steps, (std::vector<EffectStep>{Step(EffectStep::kShowComposed, 9)}));
}

TEST(EffectScript, TheStepTableIsCutAtTwoHundred) {
  std::string line = "N";
  for (int i = 1; i < 150; ++i) line += "," + std::to_string(i);
  std::vector<EffectStep> steps;
  // Only fields 1..99 of an N line count; three lines give 297 steps.
  ASSERT_EQ(ReadEffectSection(Script({":A", line, line, line}), "a", steps), EffectRead::kOk);
  ASSERT_EQ(steps.size(), kMaxEffectSteps);
  EXPECT_EQ(steps[98].duration, 99);
  EXPECT_EQ(steps[99].duration, 1);
  EXPECT_EQ(steps[199].kind, EffectStep::kShowComposed);
  // An F line reads frames up to field 198.
  std::string pairs = "F,1";
  for (int i = 0; i < 150; ++i) pairs += ",F,1";
  ASSERT_EQ(ReadEffectSection(Script({":A", pairs}), "a", steps), EffectRead::kOk);
  EXPECT_EQ(steps.size(), 100u);
  // A malformed field past the cut still keeps the effect from running.
  ASSERT_EQ(ReadEffectSection(Script({":A", line, line, line, "N,x"}), "a", steps),
            EffectRead::kMalformed);
}

TEST(ScreenEffectPixels, LetterboxAndViewportEdges) {
  Picture p(4, 6);
  p.Fill(0x80FF10);
  DarkenLetterbox(p, 2, 4, 4);
  EXPECT_EQ(p.PixelAt(0, 1), 0x203F04u);
  EXPECT_EQ(p.PixelAt(3, 2), 0x80FF10u);
  EXPECT_EQ(p.PixelAt(3, 3), 0x80FF10u);
  EXPECT_EQ(p.PixelAt(0, 4), 0x203F04u);
  DarkenLetterbox(p, 1, 0, 40);  // every row: ×40/16, held at 255
  EXPECT_EQ(p.PixelAt(0, 0), 0x509D0Au);
  EXPECT_EQ(p.PixelAt(0, 2), 0xFFFF28u);

  // A viewport reaching past the picture is black there.
  Picture source(900, 650);
  source.Fill(0x123456);
  Picture view;
  CopyViewport(source, 200, -10, view);
  ASSERT_EQ(view.Width(), 800);
  EXPECT_EQ(view.PixelAt(0, 9), 0u);
  EXPECT_EQ(view.PixelAt(0, 10), 0x123456u);
  EXPECT_EQ(view.PixelAt(699, 599), 0x123456u);
  EXPECT_EQ(view.PixelAt(700, 599), 0u);
}

}  // namespace
}  // namespace vellum
