#include "modes/staff_roll.h"

#include "shell/engine.h"

namespace vellum {

// Rolls arrive with their feature.
void StaffRoll::RunRoll(std::string_view) {}
void StaffRoll::RunScrollingRoll(std::string_view) {}
void StaffRoll::RunEndRoll() {}

}  // namespace vellum
