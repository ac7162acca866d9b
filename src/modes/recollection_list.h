// The recollection list and the rules the recollection screen lays out by,
// free of any engine: reading the data script "sys_flashbak", which entries
// a loaded script unlocks, where the scenes of a tab stand, and the edits of
// a record slot. The data script and kaiso.dat are game and player files:
// every count, entry number and slot place is checked before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/text_encoding.h"

namespace vellum {

// The marks of the system data number 2,000 entries; lines past that could
// never be unlocked, so the list holds no more (its ":END" included).
inline constexpr size_t kMaxRecollectionEntries = 2000;
// A line of the list as the interpreter would take it at most.
inline constexpr size_t kMaxRecollectionLineBytes = 2047;
// The tabs and the cells of the scene list: 150 cells, of which the 30 rows
// of 3 in the list area can be pointed at.
inline constexpr int kRecollectionTabs = 6;
inline constexpr int kSceneCells = 150;
inline constexpr int kVisibleSceneCells = 90;
// Record slots: ten, each 30 entries used of its 50 places; names of at
// most 36 bytes in a 64-byte field.
inline constexpr int kRecordSlots = 10;
inline constexpr int kRecordSlotEntries = 30;
inline constexpr int kRecordSlotPlaces = 50;
inline constexpr size_t kRecordNameBytes = 36;
inline constexpr size_t kRecordNameField = 64;

using RecordSlot = std::array<int32_t, kRecordSlotPlaces>;

// The two parallel lists: what the screen shows, and the scene label (empty
// for section labels and headers). An entry's index is its number.
struct RecollectionList {
  std::vector<std::string> display;  // CP932, upper-cased (a translation's: UTF-8, as written)
  std::vector<std::string> labels;

  int Size() const { return int(display.size()); }
  bool Empty() const { return display.empty(); }
  // A scene that can be played: inside the list, with a label, before the
  // closing ":END" (which both lists carry).
  bool IsScene(int entry) const {
    return entry > 0 && entry + 1 < Size() && !labels[size_t(entry)].empty();
  }
  // The display text of an entry; empty outside the list.
  std::string_view Display(int entry) const {
    return entry >= 0 && entry < Size() ? std::string_view(display[size_t(entry)])
                                        : std::string_view();
  }
};

// Reads the list up to a line ":END" (upper-cased first; empty lines
// skipped), then appends ":END" to both lists. A translation's list (UTF-8)
// keeps its display texts and headers as written; its section labels and
// scene labels are upper-cased.
RecollectionList ReadRecollectionList(ByteSpan script, TextCodec codec = TextCodec::Cp932);

// The section label of each tab (":MIWA" … ":GISHIKI" followed by "1").
std::string_view RecollectionTabLabel(int tab);

// The entries that loading the script `upperName` unlocks: the scene whose
// label it is, and the nearest header ("*") before it (not entry 0). -1
// where there is none.
struct RecollectionUnlock {
  int scene = -1;
  int header = -1;
};
RecollectionUnlock FindRecollectionUnlock(const RecollectionList& list, std::string_view upperName);

// One text of the scene list: the entry, its cell (which gives its place)
// and whether it is a header, drawn bold without its "*".
struct SceneListItem {
  int entry = 0;
  int cell = 0;
  bool header = false;
};
struct SceneListLayout {
  std::array<int, kSceneCells> cells{};  // the entry in each cell, 0: none
  std::vector<SceneListItem> items;
};

// Lays out a tab: from its section label (the list's start when the label
// is missing) up to the next section label, 150 entries looked at at most.
// A header that is unlocked starts a new row; every header, shown or not,
// takes a row of three cells; a locked scene leaves its cell empty.
SceneListLayout LayOutSceneList(const RecollectionList& list, int tab,
                                const std::function<bool(int)>& unlocked);

// The top-left corner of a cell's text.
inline int SceneCellX(int cell) { return 25 + 150 * (cell % 3); }
inline int SceneCellY(int cell) { return 140 + 12 * (cell / 3); }

// The slot's entries as the panel shows them: places 0.. while not 0, at
// most 30 (the places past 30 are never read).
int RecordSlotLength(const RecordSlot& slot);
// Puts `entry` into the first empty of the first 30 places; false when all
// are used (or the entry is 0).
bool AddToRecordSlot(RecordSlot& slot, int entry);
// Removes the selected entry (1..30): the following ones move up, the 30th
// place empties. Returns the entry to select next: the same place, or the
// one before when that place is now empty (0: none).
int DeleteFromRecordSlot(RecordSlot& slot, int selected);

// A slot's name from its 64-byte field: up to the first NUL (the whole
// field of a damaged file without one), cut to 36 bytes on a character
// boundary.
std::string RecordSlotName(const std::array<uint8_t, kRecordNameField>& field);
void SetRecordSlotName(std::array<uint8_t, kRecordNameField>& field, std::string_view cp932);
// "Record Slot %d" for slot 0..9 (shown 1..10).
std::string DefaultRecordSlotName(int slot);

}  // namespace vellum
