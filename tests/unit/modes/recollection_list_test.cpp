// The recollection list: reading sys_flashbak, what a loaded script
// unlocks, where a tab's scenes stand, and the edits of a record slot.
#include "modes/recollection_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/text_encoding.h"

namespace vellum {
namespace {

ByteSpan Span(const std::string& s) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Lines joined with NULs, as a data script holds them.
std::string Script(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + '\0';
  return out;
}

TEST(RecollectionList, LinesAreUpperCasedAndSplitIntoDisplayAndLabel) {
  const std::string script =
      Script({":miwa1", "*Hdr", "", "Opening,s01", "No label here", "Late, x", ":end", "after,z"});
  const RecollectionList list = ReadRecollectionList(Span(script));
  const std::vector<std::string> display{":MIWA1",        "*HDR", "OPENING",
                                         "NO LABEL HERE", "LATE", ":END"};
  const std::vector<std::string> labels{"", "", "S01", "", " X", ":END"};
  EXPECT_EQ(list.display, display);
  EXPECT_EQ(list.labels, labels);
  EXPECT_TRUE(list.IsScene(2));
  EXPECT_FALSE(list.IsScene(1));  // a header
  EXPECT_FALSE(list.IsScene(3));  // no label
  EXPECT_FALSE(list.IsScene(5));  // past the scenes: ":END" is no scene
  EXPECT_FALSE(list.IsScene(-1));
  EXPECT_FALSE(list.IsScene(99));
  EXPECT_EQ(list.Display(99), "");

  // Without ":END" the list ends with the script; two-byte text is kept
  // whole (its second bytes are never upper-cased).
  const std::string kana = Cp932Text("ほしa,k1");
  const RecollectionList open = ReadRecollectionList(Span(Script({kana})));
  ASSERT_EQ(open.Size(), 2);
  EXPECT_EQ(open.display[0], Cp932Text("ほしA"));
  EXPECT_EQ(open.display[1], ":END");
}

TEST(RecollectionList, NeverHoldsMoreEntriesThanTheMarksNumber) {
  std::string script;
  for (int i = 0; i < 2500; ++i) script += "scene,s" + std::to_string(i) + '\0';
  const RecollectionList list = ReadRecollectionList(Span(script));
  EXPECT_EQ(list.Size(), int(kMaxRecollectionEntries));
  EXPECT_EQ(list.display.back(), ":END");
  EXPECT_EQ(ReadRecollectionList(Span(std::string(5000, 'x'))).display[0].size(),
            kMaxRecollectionLineBytes);
}

TEST(RecollectionList, LoadingAScriptUnlocksItsSceneAndTheHeaderBeforeIt) {
  const RecollectionList list = ReadRecollectionList(Span(Script(
      {"*ZERO", ":MIWA1", "*FIRST", "A,S01", "B,S02", ":KAORU1", "C,S03", "*SECOND", "D,S04"})));
  const struct {
    const char* name;
    int scene, header;
  } cases[] = {
      {"S01", 3, 2},    {"S02", 4, 2}, {"S04", 8, 7},
      {"S03", 6, 2},                                      // the walk back crosses the section label
      {"NONE", -1, -1}, {"", -1, -1},  {":END", -1, -1},  // the last entry's label is no scene
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecollectionUnlock u = FindRecollectionUnlock(list, c.name);
    EXPECT_EQ(u.scene, c.scene);
    EXPECT_EQ(u.header, c.header);
  }
  // Entry 0 is never taken for the header.
  const RecollectionList first = ReadRecollectionList(Span(Script({"*TOP", "A,S01"})));
  EXPECT_EQ(FindRecollectionUnlock(first, "S01").header, -1);
}

TEST(RecollectionList, SceneListLeavesLockedScenesEmptyAndShownHeadersStartARow) {
  // Tab 1 (":KAORU1"): entries 3.. up to the next section.
  const RecollectionList list = ReadRecollectionList(Span(Script({
      ":MIWA1", "X,S00", "Y,S99",  // 0..2
      ":KAORU1",                   // 3
      "A,S01", "B,S02",            // 4, 5
      "*LOCKED",                   // 6
      "C,S03",                     // 7
      "*SHOWN",                    // 8
      "D,S04", "E,S05",            // 9, 10
      ":RUKA1", "F,S06",           // 11, 12
  })));
  std::set<int> unlocked{4, 7, 8, 9, 10};
  const SceneListLayout layout =
      LayOutSceneList(list, 1, [&](int n) { return unlocked.count(n) != 0; });
  // 5 is locked: cell 1 stays empty. The locked header takes three cells
  // (2..4) without moving to a row's start; the shown one goes to the next
  // row's start (cell 6) and takes that row.
  std::array<int, kSceneCells> cells{};
  cells[0] = 4;
  cells[5] = 7;
  cells[9] = 9;
  cells[10] = 10;
  EXPECT_EQ(layout.cells, cells);
  ASSERT_EQ(layout.items.size(), 5u);
  EXPECT_EQ(layout.items[2].entry, 8);
  EXPECT_EQ(layout.items[2].cell, 6);
  EXPECT_TRUE(layout.items[2].header);
  EXPECT_EQ(SceneCellX(10), 175);
  EXPECT_EQ(SceneCellY(10), 176);

  // A tab whose section is missing walks from entry 0 (here a section label
  // at once: nothing). A tab out of range is missing too.
  for (int tab : {5, 6, -1}) {
    const SceneListLayout none = LayOutSceneList(list, tab, [](int) { return true; });
    EXPECT_TRUE(none.items.empty()) << tab;
  }
  const RecollectionList bare = ReadRecollectionList(Span(Script({"A,S01", "B,S02"})));
  EXPECT_EQ(LayOutSceneList(bare, 0, [](int) { return true; }).cells[1], 1);
}

TEST(RecollectionList, SceneListKeepsToItsCells) {
  // Headers and scenes in turn: each pair takes two rows (scene cells 3, 9,
  // 15, …), so the 150 entries looked at would reach cell 447; only the
  // cells under 150 are laid out.
  std::string script = Script({":MIWA1"});
  for (int i = 0; i < 100; ++i) script += Script({"*H", "A,S" + std::to_string(i)});
  const RecollectionList list = ReadRecollectionList(Span(script));
  const SceneListLayout layout = LayOutSceneList(list, 0, [](int) { return true; });
  for (const SceneListItem& item : layout.items) EXPECT_LT(item.cell, kSceneCells);
  EXPECT_EQ(layout.cells[3], 2);
  EXPECT_EQ(layout.cells[147], 50);
  EXPECT_EQ(layout.items.size(), 50u);
}

TEST(RecordSlots, AddDeleteAndLength) {
  RecordSlot slot{};
  EXPECT_FALSE(AddToRecordSlot(slot, 0));
  for (int i = 1; i <= kRecordSlotEntries; ++i) EXPECT_TRUE(AddToRecordSlot(slot, i + 10));
  EXPECT_EQ(RecordSlotLength(slot), 30);
  EXPECT_FALSE(AddToRecordSlot(slot, 99));  // full: ignored
  EXPECT_EQ(slot[30], 0);

  // Deleting moves the rest up; deleting the last selects the one before.
  EXPECT_EQ(DeleteFromRecordSlot(slot, 2), 2);
  EXPECT_EQ(slot[1], 13);
  EXPECT_EQ(slot[29], 0);
  EXPECT_EQ(RecordSlotLength(slot), 29);
  EXPECT_EQ(DeleteFromRecordSlot(slot, 29), 28);
  EXPECT_EQ(RecordSlotLength(slot), 28);
  RecordSlot one{};
  one[0] = 5;
  EXPECT_EQ(DeleteFromRecordSlot(one, 1), 0);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(DeleteFromRecordSlot(one, 31), 31);  // outside the 30: nothing

  // A damaged file's places past 30 are never counted.
  RecordSlot junk;
  junk.fill(7);
  EXPECT_EQ(RecordSlotLength(junk), 30);
}

TEST(RecordSlots, NamesAreCutOnACharacterBoundaryWithinTheirField) {
  std::array<uint8_t, kRecordNameField> field{};
  // 1 + 18 × 2 = 37 bytes: the last character would end at byte 37.
  const std::string name = Cp932Text("aあいうえおかきくけこさしすせそたちつ");
  SetRecordSlotName(field, name);
  EXPECT_EQ(RecordSlotName(field), Cp932Text("aあいうえおかきくけこさしすせそたち"));
  EXPECT_EQ(field[35], 0);
  SetRecordSlotName(field, "");
  EXPECT_EQ(RecordSlotName(field), "");
  // A field without its NUL (a damaged file) is read within itself.
  field.fill('A');
  EXPECT_EQ(RecordSlotName(field), std::string(36, 'A'));
  EXPECT_EQ(DefaultRecordSlotName(0), "Record Slot 1");
  EXPECT_EQ(DefaultRecordSlotName(9), "Record Slot 10");
}

}  // namespace
}  // namespace vellum
