/*
 * Turns the NUL-separated lines of a data script into two parallel lists and answers questions
 * about them by entry number: which entries a script name unlocks, and which cell each entry of a
 * tab takes. Whether an entry is unlocked is asked of the caller through a callback, so no state
 * is kept here. The rest edits a record slot, a run of entry numbers ended by 0 in a fixed array,
 * and a name held in a NUL-padded byte field.
 */
#include "modes/recollection_list.h"

#include <algorithm>
#include <cstdio>

#include "common/text_encoding.h"

namespace vellum {
namespace {

constexpr std::string_view kEndLine = ":END";

constexpr std::string_view kTabLabels[kRecollectionTabs] = {":MIWA1",   ":KAORU1", ":RUKA1",
                                                            ":HOTARU1", ":SHINO1", ":GISHIKI1"};

bool StartsWith(std::string_view s, char c) { return !s.empty() && s[0] == c; }

}  // namespace

RecollectionList ReadRecollectionList(ByteSpan script, TextCodec codec) {
  RecollectionList list;
  const char* text = reinterpret_cast<const char*>(script.data());
  size_t start = 0;
  // Runs one step past the last byte, so a final line without its NUL is still taken; script[i] is
  // not read on that step.
  for (size_t i = 0; i <= script.size(); ++i) {
    if (i < script.size() && script[i] != 0) continue;
    const std::string_view raw(text + start, std::min(i - start, kMaxRecollectionLineBytes));
    start = i + 1;
    std::string line = GameUpperCase(codec, raw);
    if (codec == TextCodec::Utf8 && !line.empty() && line[0] != ':') {
      // A translation's display texts and headers are shown as the
      // translator wrote them (upper-casing would turn English into
      // capitals); section labels and scene labels are still upper-cased.
      const size_t comma = line[0] == '*' ? line.size() : std::min(line.find(','), line.size());
      // The comma is found in the upper-cased line but cuts the raw one, so this relies on
      // upper-casing keeping byte positions.
      line.replace(0, comma, raw.substr(0, comma));
    }
    if (line == kEndLine) break;
    if (line.empty()) continue;
    // The last place is kept for ":END".
    if (list.display.size() + 1 >= kMaxRecollectionEntries) break;
    if (line[0] == ':' || line[0] == '*') {
      list.display.push_back(line);
      list.labels.emplace_back();
      continue;
    }
    // CP932 second bytes (and UTF-8 continuation bytes) are never a comma,
    // so the first comma byte is the separator.
    const size_t comma = line.find(',');
    // Without a comma the label stays empty: IsScene refuses the entry, yet it still takes a cell
    // in the layout.
    if (comma == std::string::npos) {
      list.display.push_back(line);
      list.labels.emplace_back();
    } else {
      list.display.push_back(line.substr(0, comma));
      list.labels.push_back(line.substr(comma + 1));
    }
  }
  // Added whatever ended the loop, so even an empty script gives one entry and the last entry is
  // the closing one.
  list.display.emplace_back(kEndLine);
  list.labels.emplace_back(kEndLine);
  return list;
}

std::string_view RecollectionTabLabel(int tab) {
  return tab >= 0 && tab < kRecollectionTabs ? kTabLabels[tab] : std::string_view();
}

RecollectionUnlock FindRecollectionUnlock(const RecollectionList& list,
                                          std::string_view upperName) {
  RecollectionUnlock unlock;
  // Headers and section labels have empty labels, which an empty name would match.
  if (upperName.empty()) return unlock;
  // The ":END" entry carries its own text as a label; it is no scene.
  for (int n = 0; n + 1 < list.Size(); ++n) {
    if (list.labels[size_t(n)] != upperName) continue;
    unlock.scene = n;
    for (int h = n - 1; h >= 1; --h) {
      if (StartsWith(list.display[size_t(h)], '*')) {
        unlock.header = h;
        break;
      }
    }
    break;
  }
  return unlock;
}

SceneListLayout LayOutSceneList(const RecollectionList& list, int tab,
                                const std::function<bool(int)>& unlocked) {
  SceneListLayout layout;
  const std::string_view label = RecollectionTabLabel(tab);
  int p = -1;
  for (int n = 0; n < list.Size(); ++n) {
    if (list.display[size_t(n)] == label) {
      p = n;
      break;
    }
  }
  int k = 0;
  for (int looked = 0, n = p + 1; looked < kSceneCells && n < list.Size(); ++looked, ++n) {
    const std::string& display = list.display[size_t(n)];
    if (StartsWith(display, ':')) break;
    if (StartsWith(display, '*')) {
      if (unlocked(n)) {
        // Rounds up to the start of a row: from k = 4 the header goes to cell 6 and the next entry
        // to cell 9. A locked header skips the rounding, so from k = 4 the next entry lands in
        // cell 7.
        k = (k + 2) / 3 * 3;
        if (k < kSceneCells) layout.items.push_back({n, k, true});
      }
      k += 3;
    } else {
      // Headers use three cells each, so k can pass the last cell before 150 entries have been
      // looked at.
      if (unlocked(n) && k < kSceneCells) {
        layout.cells[size_t(k)] = n;
        layout.items.push_back({n, k, false});
      }
      k += 1;
    }
  }
  return layout;
}

int RecordSlotLength(const RecordSlot& slot) {
  int n = 0;
  while (n < kRecordSlotEntries && slot[size_t(n)] != 0) ++n;
  return n;
}

bool AddToRecordSlot(RecordSlot& slot, int entry) {
  if (entry == 0) return false;
  for (int i = 0; i < kRecordSlotEntries; ++i) {
    if (slot[size_t(i)] == 0) {
      slot[size_t(i)] = entry;
      return true;
    }
  }
  return false;
}

int DeleteFromRecordSlot(RecordSlot& slot, int selected) {
  if (selected < 1 || selected > kRecordSlotEntries) return selected;
  for (int i = selected - 1; i + 1 < kRecordSlotEntries; ++i) slot[size_t(i)] = slot[size_t(i) + 1];
  slot[kRecordSlotEntries - 1] = 0;
  // With entries 7, 8, 9, deleting place 3 returns 2, while deleting place 2 moves 9 up and
  // returns 2 again. Deleting the only entry returns 0.
  return slot[size_t(selected) - 1] == 0 ? selected - 1 : selected;
}

std::string RecordSlotName(const std::array<uint8_t, kRecordNameField>& field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t(0));
  const std::string name(field.begin(), end);
  return std::string(Cp932Prefix(name, kRecordNameBytes));
}

void SetRecordSlotName(std::array<uint8_t, kRecordNameField>& field, std::string_view cp932) {
  const std::string_view name = Cp932Prefix(cp932.substr(0, cp932.find('\0')), kRecordNameBytes);
  // Clears the tail of a longer old name; as a name has at most 36 of the 64 bytes, a NUL always
  // follows it.
  field.fill(0);
  std::copy(name.begin(), name.end(), field.begin());
}

std::string DefaultRecordSlotName(int slot) {
  char text[24];
  std::snprintf(text, sizeof text, "Record Slot %d", slot + 1);
  return text;
}

}  // namespace vellum
