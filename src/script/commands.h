// The script's command set: what each of the 61 keywords of a "*" or "@"
// line does. Many commands only read their argument and hand it to the part
// that does the work; the flow of the script (jumps, calls, conditions,
// blocks) and the variable commands are done here.
#pragma once

#include <optional>
#include <string_view>

#include "common/numbers.h"
#include "script/command_table.h"

namespace vellum {

class Engine;
class Variables;

// What the interpreter does after a command.
enum CommandResult : int {
  kCommandNext = 0,   // go on with the next line in this step
  kCommandStop = 1,   // end the step
  kCommandAgain = 2,  // the line buffer was rewritten: run it at once
};

// The argument of `chain` and `call`: "name" or "name:label"; the name ends
// at a blank or ":" (within 100 bytes).
struct ScriptTarget {
  std::string_view name;
  std::string_view label;
  bool hasLabel = false;
};
ScriptTarget ParseScriptTarget(std::string_view arg);

// The action of an `if` line (offset 0 the "*"): what follows the ")" of
// its condition, blanks skipped, within the line's first 200 bytes; none
// when there is no ")" there. A command or assignment action starts with
// "*", "@" or "!"; anything else is a label.
std::optional<std::string_view> FindIfAction(std::string_view line);

// Completion rate in percent: the set event flags among the 228 of the
// story's endings and events (E001..E038, E101..E131, E201..E250,
// E301..E337, E401..E444, E501..E521, E601..E607).
int CompletionRate(const Variables& vars);

class CommandSet {
 public:
  explicit CommandSet(Engine& engine) : engine_(engine) {}

  // Runs `command` for the current line (`line` holds it up to its NUL,
  // offset 0 being the "*" or "@").
  int Run(Command command, std::string_view line);

 private:
  int Graphic(std::string_view arg);
  int Voice(std::string_view name);
  void EndSkipForChoice();
  int Chain(std::string_view arg);
  int Call(std::string_view arg);
  int If(std::string_view line);
  void Mark(int n);
  void GetMax(std::string_view arg);
  void GameClear();
  void Special(std::string_view arg);
  void Record();
  int Cjmp(std::string_view line);
  void SetName();
  void Subtitle(std::string_view arg);
  void PlayEffect(std::string_view name);

  Engine& engine_;
};

}  // namespace vellum
