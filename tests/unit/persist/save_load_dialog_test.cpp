// The save and load dialog's workings: the list, the details, sorting,
// comments, deleting, saving and loading.
#include "persist/save_load_dialog.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "persist/save_slots.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"

namespace vellum {
namespace {

std::string Sjis(std::string_view utf8) { return *Utf8ToCp932(utf8); }

struct DialogEngine {
  testing_support::EngineFixture fixture;
  Engine& engine = fixture.Engine();
  SaveLoadDialog& dialog = engine.SaveLoadDialog();
  DialogEngine() { engine.Interpreter().LoadScript("MAIN", 1); }

  // A slot file made from contents, so that its date is the test's.
  void WriteSlot(int n, const std::string& header, const std::string& comment = "") {
    SlotContents c = engine.SaveSlots().Capture();
    c.headerText = header;
    c.comment = comment;
    std::filesystem::create_directories(engine.SaveSlots().SlotFile(n).parent_path());
    ASSERT_TRUE(WriteFileAtomic(engine.SaveSlots().SlotFile(n), EncodeSlot(c)));
  }
};

TEST(SaveLoadDialog, ListsEverySlotWithItsHeaderAndTheSelectedOnesDetails) {
  DialogEngine e;
  e.engine.Vars().SetV(1, 5);
  e.WriteSlot(3, "2026/12/01 10:00:00  " + Sjis("第一話"), "note");
  e.WriteSlot(99, "2026/12/02 10:00:00  Quick");
  e.dialog.Show(true);
  const auto& rows = e.dialog.Rows();
  ASSERT_EQ(rows.size(), 99u);
  EXPECT_EQ(rows[0].number, "01");
  EXPECT_EQ(rows[0].date, Sjis(" 未登録"));
  EXPECT_FALSE(rows[0].registered);
  EXPECT_TRUE(rows[2].registered);
  EXPECT_EQ(rows[2].date, "2026/12/01 10:00:00");
  EXPECT_EQ(rows[2].detail, " " + Sjis("第一話"));
  EXPECT_EQ(rows[2].comment, "note");
  EXPECT_TRUE(rows[98].registered);  // the quick-save slot like any other

  // The first opening selects the first row: an empty slot.
  EXPECT_EQ(e.dialog.Selected(), 0);
  EXPECT_FALSE(e.dialog.Details().commentEnabled);
  e.dialog.Select(2);
  EXPECT_TRUE(e.dialog.Details().commentEnabled);
  EXPECT_EQ(e.dialog.Details().comment, "note");
  EXPECT_EQ(e.dialog.Details().thumbnail.Width(), 160);
  // The selection is remembered for the next opening.
  e.dialog.Show(false);
  EXPECT_EQ(e.dialog.Selected(), 2);
}

TEST(SaveLoadDialog, ColumnsSortAscendingThenDescendingThenAscending) {
  DialogEngine e;
  e.WriteSlot(4, "2026/12/03 09:00:00  b");
  e.WriteSlot(7, "2026/12/05 09:00:00  a");
  e.WriteSlot(9, "2026/11/30 09:00:00  c");
  e.dialog.Show(false);
  e.dialog.Select(6);  // slot 7
  auto firstSlot = [&] { return e.dialog.Rows()[0].slot; };
  e.dialog.SortBy(1);
  // " 未登録" sorts before every date.
  EXPECT_EQ(e.dialog.Rows()[96].slot, 9);
  EXPECT_EQ(e.dialog.Rows()[98].slot, 7);
  e.dialog.SortBy(1);
  EXPECT_EQ(firstSlot(), 7);  // the newest first
  EXPECT_EQ(e.dialog.Rows()[1].slot, 4);
  EXPECT_EQ(e.dialog.Rows()[2].slot, 9);
  EXPECT_EQ(e.dialog.Rows()[size_t(e.dialog.Selected())].slot, 7);  // the selection follows its slot
  e.dialog.SortBy(1);
  EXPECT_EQ(e.dialog.Rows()[98].slot, 7);
  e.dialog.SortBy(2);  // by title, ascending
  EXPECT_EQ(e.dialog.Rows()[96].slot, 7);
  // Sorting moved the selection, not the remembered row: the next opening
  // lists the slots in order and selects row 7 again.
  e.dialog.Show(false);
  EXPECT_EQ(e.dialog.Selected(), 6);
  EXPECT_EQ(e.dialog.Rows()[6].slot, 7);
  // Up after a sort moves from where the slot went, and that row is then
  // the one remembered.
  e.dialog.SortBy(1);
  e.dialog.SortBy(1);
  e.dialog.Select(e.dialog.Selected() + 1);  // Down: from slot 7 (row 0) to slot 4
  e.dialog.Show(false);
  EXPECT_EQ(e.dialog.Selected(), 1);
}

TEST(SaveLoadDialog, CommentsKeepFifteenFullWidthCharactersAndNeverHalfOfOne) {
  DialogEngine e;
  e.WriteSlot(2, "2026/12/03 09:00:00  t");
  e.dialog.Show(true);
  e.dialog.Select(1);
  const struct {
    std::string typed, stored;
  } cases[] = {
      {Sjis("あいうえおかきくけこさしすせそた"), Sjis("あいうえおかきくけこさしすせそ")},
      {std::string(29, 'x') + Sjis("あ"), std::string(29, 'x')},
      {"short", "short"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(e.dialog.WriteComment(c.typed), c.stored);
    EXPECT_EQ(e.dialog.Details().comment, c.stored);
    auto slot = DecodeSlot(*ReadWholeFile(e.engine.SaveSlots().SlotFile(2)), nullptr);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->comment, c.stored);
  }
}

TEST(SaveLoadDialog, ASaveCutsItsCommentOnACharacterBoundaryToo) {
  DialogEngine e;
  e.dialog.Show(true);
  e.dialog.Select(2);
  e.dialog.SetCommentText(Sjis("あいうえおかきくけこさしすせそた"));
  EXPECT_TRUE(e.dialog.Activate());
  auto slot = DecodeSlot(*ReadWholeFile(e.engine.SaveSlots().SlotFile(3)), nullptr);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->comment, Sjis("あいうえおかきくけこさしすせそ"));
}

TEST(SaveLoadDialog, ADeletedRowCannotBeLoadedAndTheDialogStaysOpen) {
  DialogEngine e;
  e.WriteSlot(5, "2026/12/03 09:00:00  t");
  e.dialog.Show(false);
  e.dialog.Select(4);
  e.dialog.DeleteSelected();
  EXPECT_FALSE(std::filesystem::exists(e.engine.SaveSlots().SlotFile(5)));
  EXPECT_EQ(e.dialog.Rows()[4].date, Sjis(" 未登録"));
  e.engine.Vars().SetV(1, 8);
  EXPECT_FALSE(e.dialog.Activate());
  EXPECT_FALSE(e.dialog.CloseRequested());
  EXPECT_EQ(e.engine.Vars().V(1), 8);
}

TEST(SaveLoadDialog, ASaveFromTheDialogIsSilentAndStoresTheComment) {
  DialogEngine e;
  e.engine.Vars().SetS(26, 4);  // auto play runs
  e.engine.Vars().SetV(1, 3);
  e.dialog.Show(true);
  e.dialog.Select(11);
  e.dialog.SetCommentText("before the bridge");
  EXPECT_TRUE(e.dialog.Activate());
  EXPECT_TRUE(e.dialog.CloseRequested());
  EXPECT_EQ(e.engine.Vars().S(26), 4);  // a silent save leaves auto play on
  auto slot = DecodeSlot(*ReadWholeFile(e.engine.SaveSlots().SlotFile(12)), nullptr);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->comment, "before the bridge");
  EXPECT_EQ(slot->v[1], 3);

  // Loading it back from the dialog.
  e.engine.Vars().SetV(1, 9);
  e.dialog.Show(false);
  EXPECT_EQ(e.dialog.Selected(), 11);
  EXPECT_TRUE(e.dialog.Activate());
  EXPECT_EQ(e.engine.Vars().V(1), 3);
}

}  // namespace
}  // namespace vellum
