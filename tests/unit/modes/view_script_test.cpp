// The viewer's description reader: sections, header keys, set blocks and
// the limits that keep every number inside the viewer's tables.
#include "modes/view_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellum {
namespace {

// Lines as the script archive holds them: each ended by a NUL.
Bytes Script(const std::vector<std::string>& lines) {
  Bytes out;
  for (const std::string& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    // The terminator is pushed for empty lines too, so "" becomes a lone NUL and still takes up a
    // line in the script.
    out.push_back(0);
  }
  return out;
}

TEST(ViewScript, ReadsHeaderAndSetBlocksOfTheNamedSectionInUpperCase) {
  const Bytes script = Script({":other",
                               "type:1",
                               "}",
                               ":View_1",
                               "type:0",
                               "gra:v_bg,v_hv,v_th",
                               "plate:v_plate",
                               "set:2",
                               "thm_size:160,120",
                               "1:40,50",
                               "2:240, 50",
                               "next:600,540,700,580",
                               "prev:500,540,600,580",
                               "exit:700,540,790,580",
                               "colourless line",
                               "whatever:1",
                               "}",
                               "{",
                               "1:a_one,a_two",
                               "",
                               "2:a_three",
                               "}",
                               "{",
                               "gra:v_bg2,v_hv2,v_th2",
                               "1:a_four",
                               "}",
                               "1:a_five",
                               "}"});
  // The name is given in lower case and the script writes ":View_1": the match ignores case. The
  // section before it has its own type and must not leak into this one.
  const std::optional<ViewSection> s = ReadViewSection(script, "view_1");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, kViewGallery);
  EXPECT_EQ(s->headerGra, (std::array<std::string, 3>{"V_BG", "V_HV", "V_TH"}));
  EXPECT_EQ(s->plate, "V_PLATE");
  EXPECT_EQ(s->setCount, 2);
  EXPECT_EQ(s->thumbWidth, 160);
  EXPECT_EQ(s->thumbHeight, 120);
  EXPECT_EQ(s->slotX[1], 40);
  EXPECT_EQ(s->slotY[1], 50);
  EXPECT_EQ(s->slotX[2], 240);
  EXPECT_EQ(s->next, (ViewButton{600, 540, 700, 580}));
  EXPECT_EQ(s->prev, (ViewButton{500, 540, 600, 580}));
  EXPECT_EQ(s->exit, (ViewButton{700, 540, 790, 580}));
  // The first "}" ends the header, and each later one ends a set block. The "{" lines add neither
  // a set nor a slot.
  ASSERT_EQ(s->sets.size(), 2u);
  // A block without its own "gra" line is marked as such; the header's names are not copied into
  // it as if it had one.
  EXPECT_FALSE(s->sets[0].hasGra);
  EXPECT_TRUE(s->sets[1].hasGra);
  EXPECT_EQ(s->sets[1].gra[2], "V_TH2");
  // The line after the last block belongs to no set.
  EXPECT_EQ(CgPictureList(*s), (std::vector<std::string>{"A_ONE", "A_TWO", "A_THREE", "A_FOUR"}));

  EXPECT_FALSE(ReadViewSection(script, "VIEW_2"));
  EXPECT_EQ(ReadViewSection(script, "OTHER")->type, kViewSceneReplay);
}

TEST(ViewScript, ValuesOutOfRangeAreClampedOrTheirLinesRefused) {
  const Bytes script =
      Script({":V", "TYPE:1", "TYPE:7", "TYPE:X", "SET:25", "THM_SIZE:9999,-5", "0:10,10",
              "31:10,10", "30:-40,9000", "NEXT:-50,-2,90000,12", "PREV:1,2,3", "}"});
  const std::optional<ViewSection> s = ReadViewSection(script, "V");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, kViewSceneReplay);  // 7 and X refused, 1 kept
  // A count above the limit is lowered to it, whereas a bad type leaves the earlier value in
  // place.
  EXPECT_EQ(s->setCount, kViewMaxSets);
  EXPECT_TRUE(s->sets.empty());  // the script ends before any block
  EXPECT_EQ(s->thumbWidth, 800);
  EXPECT_EQ(s->thumbHeight, 0);
  // The header accepts slots 1 to 30 only, so "0:10,10" leaves the zero that was there. Set blocks
  // differ: they take slot 0 as well.
  EXPECT_EQ(s->slotX[0], 0);
  EXPECT_EQ(s->slotX[30], 0);
  // Slot 30 is in range, so its line is kept and its numbers are clamped: -40 becomes 0 and 9000
  // becomes 600.
  EXPECT_EQ(s->slotY[30], 600);
  // Button corners are clamped to -1 at the low end, not to 0 as slot positions are: -50 and -2
  // both become -1, 90000 becomes 800, and 12 passes unchanged.
  EXPECT_EQ(s->next, (ViewButton{-1, -1, 800, 12}));
  EXPECT_EQ(s->prev, ViewButton{});  // three numbers are not a rectangle

  // Slot lines outside 0..30 are dropped; a slot keeps at most 50 pictures.
  // Slot 0 is kept, and its pictures come first in the CG numbering.
  std::string many = "1:";
  // Sixty names, P0 to P59, overrun the slot's fifty. The surplus is cut from the end, which is
  // why the last one kept is P49.
  for (int i = 0; i < 60; ++i) many += "P" + std::to_string(i) + ",";
  const Bytes blocks = Script({":G", "SET:1", "}", "0:A,B", "31:C", "-1:D", "X:E", many, "}"});
  const std::optional<ViewSection> g = ReadViewSection(blocks, "G");
  ASSERT_TRUE(g);
  ASSERT_EQ(g->sets.size(), 1u);
  ASSERT_EQ(g->sets[0].slots.size(), 2u);
  EXPECT_EQ(g->sets[0].slots[0].slot, 0);
  EXPECT_EQ(g->sets[0].slots[1].fields.size(), size_t(kViewMaxSlotNames));
  EXPECT_EQ(g->sets[0].slots[1].fields.back(), "P49");
  const std::vector<std::string> cg = CgPictureList(*g);
  // Two names from slot 0 and fifty from slot 1: the list is built from the names kept, so the ten
  // cut off leave no gaps in the numbering.
  ASSERT_EQ(cg.size(), 2u + kViewMaxSlotNames);
  EXPECT_EQ(cg[1], "B");
  EXPECT_EQ(cg[2], "P0");
}

TEST(ViewScript, ABlockEndsAfterThirtyOneLinesAndTheRestSpillsIntoTheNext) {
  std::vector<std::string> lines = {":G", "SET:2", "}"};
  for (int i = 0; i < 30; ++i) lines.push_back("");  // empty lines count
  lines.push_back("1:A_IN_FIRST");                   // line 31
  lines.push_back("2:A_IN_SECOND");                  // line 32: the next block
  lines.push_back("}");
  lines.push_back("3:A_AFTER");
  const std::optional<ViewSection> s = ReadViewSection(Script(lines), "G");
  ASSERT_TRUE(s);
  // The first block ends by its line count, without a "}". The only "}" after the header therefore
  // closes the second block, and "3:A_AFTER" belongs to neither.
  ASSERT_EQ(s->sets.size(), 2u);
  ASSERT_EQ(s->sets[0].slots.size(), 1u);
  EXPECT_EQ(s->sets[0].slots[0].fields[0], "A_IN_FIRST");
  ASSERT_EQ(s->sets[1].slots.size(), 1u);
  EXPECT_EQ(s->sets[1].slots[0].fields[0], "A_IN_SECOND");
}

TEST(ViewScript, ReplaySlotsGiveFlagScriptAndTitle) {
  struct Case {
    const char* value;
    bool accepted;
    int flag;
    const char* script;
    const char* title;
  } cases[] = {
      {"3,S_MEMORY,RIVER, AT NOON", true, 3, "S_MEMORY", "RIVER, AT NOON"},
      {"1023,S,", true, 1023, "S", ""},
      {"0,S", true, 0, "S", ""},
      {"1024,S,T", false, 0, "", ""},
      {"-1,S,T", false, 0, "", ""},
      {"X,S,T", false, 0, "", ""},
      {"5", false, 0, "", ""},
      {"5,,T", false, 0, "", ""},
      {"5,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123,T", false, 0, "", ""},  // longer than a script name
  };
  for (const Case& c : cases) {
    // The line is built by hand with only its slot and value set, so the parser has to split the
    // value itself. That lets the title keep its commas: only the first two separate fields.
    ViewSlotLine line;
    line.slot = 1;
    line.value = c.value;
    const std::optional<ReplaySlot> r = ParseReplaySlot(line);
    // This must stop the test on a mismatch, because the checks below read through the optional.
    ASSERT_EQ(r.has_value(), c.accepted) << c.value;
    if (!r) continue;
    EXPECT_EQ(r->eventFlag, c.flag) << c.value;
    EXPECT_EQ(r->script, c.script) << c.value;
    EXPECT_EQ(r->title, c.title) << c.value;
  }
}

TEST(ViewScript, TheCgListStopsAtTheMarksItCanNumber) {
  std::vector<std::string> lines = {":VIEW_1", "SET:20", "}"};
  for (int k = 0; k < 20; ++k) {
    for (int n = 1; n <= 3; ++n) {
      std::string line = std::to_string(n) + ":";
      // Each slot gets exactly fifty names, so none is lost to the slot limit. The numbers run
      // from 50 to 3049 without repeating, so merging duplicates could not shorten the list
      // either.
      for (int i = 0; i < 50; ++i) line += "P" + std::to_string(k * 150 + n * 50 + i) + ",";
      lines.push_back(line);
    }
    lines.push_back("}");
  }
  const std::optional<ViewSection> s = ReadViewSection(Script(lines), "VIEW_1");
  ASSERT_TRUE(s);
  // The script offers 20 × 3 × 50 = 3000 pictures, so the list's own limit has to set the size;
  // this holds while kMaxCgPictures is no larger than that.
  EXPECT_EQ(CgPictureList(*s).size(), size_t(kMaxCgPictures));
}

}  // namespace
}  // namespace vellum
