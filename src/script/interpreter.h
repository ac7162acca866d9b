// Loads scenario scripts and steps them line by line.
#pragma once

#include <string>

namespace vellum {

class Engine;

class Interpreter {
 public:
  explicit Interpreter(Engine& engine) : engine_(engine) {}

  // target 1: the main script; 2: the data script. False when the script
  // is not found (the current one stays).
  bool LoadScript(const std::string& name, int target);
  // One interpreter step of the idle pass.
  void ScriptStep();
  void ClearCallStack();

  // The current main script's name (CP932).
  std::string ScriptName;

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
