#include "script/choices.h"

#include "shell/engine.h"

namespace vellum {

// Choices arrive with their feature; until then no choice is offered and
// reading simply goes on.
void Choices::BuildChoiceList() {}
void Choices::BuildClickMap(std::string_view) {}
void Choices::Switch(std::string_view) {}

}  // namespace vellum
