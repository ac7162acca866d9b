// The readers of "seltree" and "mapctrl": depths, tree and file ends,
// position records and their lines, and the counts refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/map_script.h"
#include "modes/tree_script.h"

namespace vellum {
namespace {

// Script lines as the archive holds them: each ended by a NUL.
std::string Script(std::initializer_list<std::string> lines) {
  std::string out;
  // Adding the char '\0' appends a real NUL byte; the literal "\0" would count as an empty C
  // string and let the lines run together.
  for (const auto& l : lines) out += l + '\0';
  return out;
}
ByteSpan Span(const std::string& s) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(TreeScript, DepthsEndsAndFields) {
  // The empty line makes no entry, lower-case "end" closes the first tree, and "ALLEND" closes the
  // second and stops the reader, so "After" appears nowhere.
  const std::string s = Script({"Root,0,", "First,1,S01", "", " Branch,2,", "  Leaf,3,S02:Lbl ",
                                "          Deep,4,x", "end", "Other,5,", "ALLEND", "After,6,"});
  const std::vector<Tree> trees = ParseTreeScript(Span(s));
  ASSERT_EQ(trees.size(), 2u);
  ASSERT_EQ(trees[0].size(), 5u);
  EXPECT_EQ(trees[0][1].name, "First");
  EXPECT_EQ(trees[0][1].flag, 1);
  EXPECT_EQ(trees[0][1].target, "S01");
  EXPECT_EQ(trees[0][2].depth, 1);
  EXPECT_TRUE(trees[0][2].target.empty());
  EXPECT_EQ(trees[0][3].depth, 2);
  // The blank after the target is trimmed, but its letter case is kept.
  EXPECT_EQ(trees[0][3].target, "S02:Lbl");
  // Ten blanks: nine count as depth, the tenth stays in the name.
  EXPECT_EQ(trees[0][4].depth, 9);
  EXPECT_EQ(trees[0][4].name, " Deep");
  ASSERT_EQ(trees[1].size(), 1u);
  EXPECT_EQ(trees[1][0].name, "Other");
}

TEST(TreeScript, RefusesBadFlagsAndKeepsEveryLimit) {
  // Only "e" survives: 10000 and -1 lie just outside the flag range 0..9999, "c" has no flag field
  // and "x" is no number. A missing target is no reason to refuse a line.
  const std::string s = Script({"a,10000,x", "b,-1,x", "c", "d,x,y", "e,9999"});
  const std::vector<Tree> trees = ParseTreeScript(Span(s));
  ASSERT_EQ(trees.size(), 1u);
  ASSERT_EQ(trees[0].size(), 1u);
  EXPECT_EQ(trees[0][0].name, "e");

  std::string many;
  // Nine closed trees are offered, so this check works only while kMaxTrees is at most nine; a
  // higher limit needs more input here.
  for (int t = 0; t < 9; ++t) many += Script({"n,0,", "END"});
  EXPECT_EQ(ParseTreeScript(Span(many)).size(), size_t(kMaxTrees));
  std::string big;
  // Without an "END", the tree still open when the script runs out counts too.
  for (int i = 0; i < 600; ++i) big += Script({"n,0,"});
  EXPECT_EQ(ParseTreeScript(Span(big))[0].size(), size_t(kMaxTreeEntries));
  // A last line without its NUL is read, and nothing after it.
  const std::string cut = "a,1,";
  EXPECT_EQ(ParseTreeScript(Span(cut))[0][0].flag, 1);
}

TEST(TreeScript, ChildrenAreOneLevelDeeperUpToTheNextSibling) {
  Tree t(7);
  // Entry 1 owns everything up to the next depth 0 at index 5. Of indices 2, 3 and 4, only 2 and 4
  // have depth 1; 3 is a child of 2. Entry 5 has no later sibling, so its search runs to the end
  // of the list.
  const int depths[] = {0, 0, 1, 2, 1, 0, 1};
  for (size_t i = 0; i < t.size(); ++i) t[i].depth = depths[i];
  EXPECT_EQ(TreeChildren(t, 1), (std::vector<int>{2, 4}));
  EXPECT_EQ(TreeChildren(t, 2), (std::vector<int>{3}));
  EXPECT_EQ(TreeChildren(t, 5), (std::vector<int>{6}));
  EXPECT_TRUE(TreeChildren(t, 0).empty());
  EXPECT_TRUE(TreeChildren(t, 99).empty());
}

TEST(MapScript, RecordsLabelsAndLines) {
  const std::string s = Script({":posdat", "1,2,0,0,0,,", "", "2,0,0,1,0,(V001=1),s_x:lbl",
                                ":P001", "0,2400,31,ABG900N,s_a,", "", ":p002", ":P003",
                                "0,1,0,,,", ":END", ":P004"});
  const MapScript m = ParseMapScript(Span(s));
  ASSERT_EQ(m.positions.size(), 2u);
  const MapPosition* one = m.Find(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->neighbours, (std::array<int, 4>{2, 0, 0, 0}));
  // endLine is one past the last line, so the difference is a count; the empty line in this
  // position was not stored.
  EXPECT_EQ(one->endLine - one->firstLine, 1);
  EXPECT_EQ(m.lines[size_t(one->firstLine)], "0,2400,31,ABG900N,S_A,");
  const MapPosition* two = m.Find(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->entryCondition, "(V001=1)");
  // Record fields keep their case, while the stored position lines are upper-cased.
  EXPECT_EQ(two->entryJump, "s_x:lbl");
  // Its label is there (upper-cased) but no line follows it.
  EXPECT_EQ(two->firstLine, two->endLine);
  // Position 3 has a label and a line but no record under ":posdat", so it cannot be found.
  EXPECT_EQ(m.Find(3), nullptr);
  EXPECT_EQ(m.Find(0), nullptr);
  EXPECT_EQ(m.Find(1001), nullptr);
  // Labels are in the list; ":END" and what follows are not.
  EXPECT_EQ(m.lines.size(), 5u);
  EXPECT_EQ(m.lines[0], ":P001");
}

TEST(MapScript, RefusesRecordsOutOfRange) {
  std::vector<std::string> lines = {":POSDAT", "0,0,0,0,0,,", "1001,0,0,0,0,,", "5,1001,0,0,0,,",
                                    "6,1,2", "7,x,0,0,0,,", "8,0,0,0,0,,", "8,1,1,1,1,,"};
  // These 140 records overrun the table. Id 8 takes one place and its duplicate none, so ids 10 to
  // 108 fill the other 99 of 100 and 109 is the first turned away.
  for (int id = 10; id < 150; ++id) lines.push_back(std::to_string(id) + ",0,0,0,0,,");
  std::string s;
  for (const auto& l : lines) s += l + '\0';
  const MapScript m = ParseMapScript(Span(s));
  EXPECT_EQ(m.positions.size(), size_t(kMaxMapPositions));
  ASSERT_NE(m.Find(8), nullptr);
  EXPECT_EQ(m.Find(8)->neighbours[0], 0);  // the first record of an id stays
  for (int id : {5, 6, 7, 109}) EXPECT_EQ(m.Find(id), nullptr) << id;
  EXPECT_NE(m.Find(108), nullptr);
  // Without ":POSDAT" first there are no records at all.
  EXPECT_TRUE(ParseMapScript(Span(Script({"1,0,0,0,0,,", ":POSDAT"}))).positions.empty());
}

TEST(MapScript, LinesAndFacingFilters) {
  const auto l = ParseMapLine("1200,1300,17,BCAT,!S_A:X,(V001=1)");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->from, 1200);
  EXPECT_EQ(l->to, 1300);
  EXPECT_EQ(l->picture, "BCAT");
  EXPECT_EQ(l->action, "!S_A:X");
  EXPECT_EQ(l->condition, "(V001=1)");
  EXPECT_FALSE(ParseMapLine(":P001"));
  EXPECT_FALSE(ParseMapLine("1,2"));
  EXPECT_FALSE(ParseMapLine("a,2,3"));

  // Below 16 a filter names one facing, 0 to 3. From 16 up, its low four bits are a set in which
  // bit f stands for facing f: 16 + 10 has bits 1 and 3, east and west.
  const struct {
    int filter;
    bool matches[4];  // north, east, south, west
  } cases[] = {
      {0, {true, false, false, false}},   {3, {false, false, false, true}},
      {16 + 1, {true, false, false, false}}, {16 + 15, {true, true, true, true}},
      {16 + 10, {false, true, false, true}}, {16, {false, false, false, false}},
      {7, {false, false, false, false}},
  };
  for (const auto& c : cases)
    for (int f = 0; f < 4; ++f)
      EXPECT_EQ(MapFacingMatches(c.filter, f), c.matches[f]) << c.filter << " facing " << f;

  const MapJump j = SplitMapJump("S_A:LBL");
  EXPECT_EQ(j.script, "S_A");
  EXPECT_EQ(j.label, "LBL");
  EXPECT_TRUE(j.hasLabel);
  EXPECT_FALSE(SplitMapJump("S_A").hasLabel);
}

}  // namespace
}  // namespace vellum
