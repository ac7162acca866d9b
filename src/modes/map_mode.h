// Map navigation.
#pragma once

#include "modes/mode_input.h"

namespace vellum {

class Engine;

class MapMode : public ModeInput {
 public:
  explicit MapMode(Engine& engine) : engine_(engine) {}

  // The `map` command.
  void Enter();
  // The end of a script called from the map.
  void ResumeAfterCall();

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
