// The touch mini-game.
#pragma once

#include "modes/mode_input.h"

#include <string_view>

namespace vellum {

class Engine;

class TouchGame : public ModeInput {
 public:
  explicit TouchGame(Engine& engine) : engine_(engine) {}

  // The `funi` command.
  void Start(std::string_view name);
  // The end of a script called from the mini-game.
  void ResumeAfterCall();

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
