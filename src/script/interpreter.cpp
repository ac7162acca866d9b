#include "script/interpreter.h"

#include "shell/engine.h"

namespace vellum {

// The line interpreter arrives with the script engine; until then a script
// loads as nothing and a step does nothing.
bool Interpreter::LoadScript(const std::string& name, int target) {
  if (target == 1) ScriptName = name;
  return false;
}

void Interpreter::ScriptStep() {}

void Interpreter::ClearCallStack() {}

}  // namespace vellum
