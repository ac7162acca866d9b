#include "persist/save_slots.h"

#include "shell/engine.h"

namespace vellum {

SaveSlots::SaveSlots(Engine& engine) : engine_(engine) {}

// Being built.
bool SaveSlots::SaveSlot(int, bool) { return false; }
bool SaveSlots::LoadSlot(int, bool) { return false; }
void SaveSlots::QuickSave() {}
bool SaveSlots::WriteSlotComment(int, std::string_view) { return false; }

}  // namespace vellum
