#include "modes/touch_game.h"

#include "shell/engine.h"

namespace vellum {

// The mini-game arrives with its feature.
void TouchGame::Start(std::string_view) {}
void TouchGame::ResumeAfterCall() {}

}  // namespace vellum
