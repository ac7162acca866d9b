#include "modes/recollection.h"

#include "shell/engine.h"

namespace vellum {

// Recollection arrives with its feature.
void Recollection::UnlockRecollection(std::string_view) {}
void Recollection::Enter() {}

}  // namespace vellum
