// The recollection list reader on arbitrary bytes: the list is read, every
// label unlocks within it, every tab is laid out within its cells, and a
// record slot made of the same bytes is edited and named within its places.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modes/recollection_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vellum::ByteSpan script(data, size);
  const vellum::RecollectionList list = vellum::ReadRecollectionList(script);
  if (list.Empty() || list.Size() > int(vellum::kMaxRecollectionEntries) ||
      list.labels.size() != list.display.size())
    __builtin_trap();
  for (int n = 0; n < list.Size(); ++n) {
    if (list.display[size_t(n)].size() > vellum::kMaxRecollectionLineBytes) __builtin_trap();
    const vellum::RecollectionUnlock u =
        vellum::FindRecollectionUnlock(list, list.labels[size_t(n)]);
    if (u.scene >= list.Size() - 1 || (u.scene < 0 && u.header >= 0) ||
        (u.header >= 0 && (u.header < 1 || u.header >= u.scene)))
      __builtin_trap();
  }
  for (int tab = -1; tab <= vellum::kRecollectionTabs; ++tab) {
    const vellum::SceneListLayout layout =
        vellum::LayOutSceneList(list, tab, [&](int n) { return n % 3 != 1; });
    for (const vellum::SceneListItem& item : layout.items)
      if (item.cell < 0 || item.cell >= vellum::kSceneCells || item.entry < 0 ||
          item.entry >= list.Size())
        __builtin_trap();
  }

  // The same bytes as a slot of a damaged kaiso.dat.
  vellum::RecordSlot slot{};
  std::memcpy(slot.data(), data, std::min(size, sizeof slot));
  const int length = vellum::RecordSlotLength(slot);
  if (length < 0 || length > vellum::kRecordSlotEntries) __builtin_trap();
  for (int i = 0; i < length; ++i) (void)list.Display(slot[size_t(i)]);
  const int selected = size ? int(data[0]) % 40 - 5 : 0;
  vellum::DeleteFromRecordSlot(slot, selected);
  vellum::AddToRecordSlot(slot, 1);
  std::array<uint8_t, vellum::kRecordNameField> field{};
  std::memcpy(field.data(), data, std::min(size, field.size()));
  if (vellum::RecordSlotName(field).size() > vellum::kRecordNameBytes) __builtin_trap();
  return 0;
}
