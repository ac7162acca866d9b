// Recollection mode: replaying scenes already reached.
#pragma once

#include "modes/mode_input.h"

#include <string_view>

namespace vellum {

class Engine;

class Recollection : public ModeInput {
 public:
  explicit Recollection(Engine& engine) : engine_(engine) {}

  // Every loaded script: unlocks the scene of that name.
  void UnlockRecollection(std::string_view upperName);
  // The `kaisou` command.
  void Enter();

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
