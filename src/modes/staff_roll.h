// Staff rolls: roll scripts, the scrolling roll and the end roll.
#pragma once

#include "modes/mode_input.h"

#include <string_view>

namespace vellum {

class Engine;

class StaffRoll : public ModeInput {
 public:
  explicit StaffRoll(Engine& engine) : engine_(engine) {}

  // The `roll` command.
  void RunRoll(std::string_view text);
  // The `sroll` command.
  void RunScrollingRoll(std::string_view text);
  // The credit roll of the data script "endroll".
  void RunEndRoll();

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
