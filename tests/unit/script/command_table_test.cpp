/*
 * Checks the script keyword tables and the two matchers that read them, MatchCommand and
 * MatchInlineTag. Both return the first table entry whose keyword begins the text, so entry order
 * decides between overlapping keywords. The first two tests walk the tables through GetCommandInfo
 * and GetInlineTagInfo, which holds new entries to the same rules; the other two compare literal
 * text with the expected entry or nullopt.
 */
#include "script/command_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

TEST(CommandTable, EveryKeywordReachesItsOwnEntry) {
  // An earlier keyword that is a prefix of a later one would shadow it.
  for (int i = 0; i < kCommandCount; ++i) {
    const CommandInfo& info = GetCommandInfo(Command(i));
    // The added x makes this a prefix match with trailing text. If "se" stood before "seoff",
    // "seoffx" would come back as Se and fail here.
    EXPECT_EQ(MatchCommand(std::string(info.keyword) + "x"), Command(i)) << info.keyword;
  }
  for (int i = 0; i < kInlineTagCount; ++i) {
    const InlineTagInfo& info = GetInlineTagInfo(InlineTag(i));
    EXPECT_EQ(MatchInlineTag(std::string(info.name) + "]"), InlineTag(i)) << info.name;
  }
}

TEST(CommandTable, ArgumentFollowsTheBlankOrOneSeparator) {
  for (int i = 0; i < kCommandCount; ++i) {
    const CommandInfo& info = GetCommandInfo(Command(i));
    if (info.argumentOffset == 0) continue;
    if (Command(i) == Command::Obj) {
      EXPECT_EQ(info.argumentOffset, 5);  // everything after "obj_"
      continue;
    }
    // The offset counts the command's leading character, the keyword and one separator, unless the
    // keyword already ends in its blank. Four letters give 1 + 4 + 1 = 6, and so do four letters
    // stored with their blank, 1 + 5 + 0.
    const int expected = 1 + int(info.keyword.size()) + (info.keyword.back() == ' ' ? 0 : 1);
    EXPECT_EQ(info.argumentOffset, expected) << info.keyword;
  }
  EXPECT_EQ(GetCommandInfo(Command::PartsLoad).argumentOffset, 11);
  // Tag offsets leave out the opening bracket: in "wait 20]" the number starts at 5.
  EXPECT_EQ(GetInlineTagInfo(InlineTag::Wait).argumentOffset, 5);
  EXPECT_EQ(GetInlineTagInfo(InlineTag::Voice).argumentOffset, 6);
  EXPECT_EQ(GetInlineTagInfo(InlineTag::Value).argumentOffset, 1);
}

TEST(CommandTable, MatchesPrefixesWithoutCaseInTableOrder) {
  struct Case {
    const char* text;
    std::optional<Command> expected;
  } cases[] = {
      {"exitgame", Command::ExitGame},
      {"exit", Command::Exit},
      {"EXIT", Command::Exit},
      {"return here", Command::Return},
      {"return", std::nullopt},  // "return " needs its blank; "rec" differs
      {"rec", Command::Rec},
      {"record", Command::Rec},
      {"GRA bg01", Command::Gra},
      {"gra", std::nullopt},
      {"Select", Command::Select},
      {"seloop x", Command::SeLoop},
      {"se x", Command::Se},
      {"seoff", Command::SeOff},
      {"call x", Command::Call},
      {"calc V001=1", Command::Calc},
      {"animq x", Command::Anim},
      {"obj_move", Command::Obj},
      {"endroll", Command::End},
      {"mapctrl", Command::Map},
      {"if(V001=1)", std::nullopt},
      {"bogus", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchCommand(c.text), c.expected) << c.text;
}

TEST(CommandTable, MatchesInlineTags) {
  struct Case {
    const char* text;
    std::optional<InlineTag> expected;
  } cases[] = {
      {"WAIT 20]", InlineTag::Wait},  {"voice v001", InlineTag::Voice},
      {"voicev001", std::nullopt},    {"?V001*2]", InlineTag::Value},
      {"$1]", InlineTag::Name},       {"0]", InlineTag::Size0},
      {"Delay 3]", InlineTag::Delay}, {"colour 1]", InlineTag::Col},
      {"x]", std::nullopt},           {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchInlineTag(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vellum
