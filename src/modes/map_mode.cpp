#include "modes/map_mode.h"

#include "shell/engine.h"

namespace vellum {

// The map arrives with its feature.
void MapMode::Enter() {}
void MapMode::ResumeAfterCall() {}

}  // namespace vellum
