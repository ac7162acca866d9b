// The selection tree of story branches already reached.
#pragma once

#include "modes/mode_input.h"

namespace vellum {

class Engine;

class SelectionTree : public ModeInput {
 public:
  explicit SelectionTree(Engine& engine) : engine_(engine) {}

  // The `seltree` command.
  void Open(int page);
  // A press while the tree waits as a choice (arrives with the tree).
  void AnswerChoice(int) {}

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
