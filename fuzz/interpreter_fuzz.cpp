// Script bytes through the line interpreter on a headless engine: every
// line kind, inline mark and command on arbitrary input, for a bounded
// number of steps. Each step must come back (a wait, the end or the next
// line), and nothing may read or write outside a buffer.
//
// The first byte selects run states that change how text is streamed; the
// rest is the script, lines ended by NUL as the archive holds them.
#include <cstddef>
#include <cstdint>

#include "fuzz_engine.h"
#include "script/interpreter.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];

  std::unique_ptr<vellum::Engine> owner = fuzzing::MakeFuzzEngine();
  vellum::Engine& engine = *owner;

  vellum::RunState& run = engine.Run();
  vellum::Variables& vars = engine.Vars();
  run.SkipActive = (mode & 1) ? 1 : 0;
  if (mode & 2) vars.SetS(26, 5);
  if (mode & 4) vars.SetS(150, 1);
  run.TypingEnabled = (mode & 8) == 0;
  if (mode & 16) run.CharDelay = 0;
  vars.SetName(1, "\x82\xa0\x82\xa2");  // あい

  vellum::Interpreter& interpreter = engine.Interpreter();
  interpreter.ScriptName = "main";
  if (!interpreter.InstallScript("main", vellum::ByteSpan(data + 1, size - 1), 1)) return 0;
  for (int step = 0; step < 16; ++step) {
    interpreter.ScriptStep();
    // Every wait ends at once, as if the player clicked through.
    run.TextWait = 0;
    run.WaitTicks = 0;
    run.InputWait = 0;
    run.SleepPasses = 0;
    run.VoiceWait = false;
    run.Busy = false;
  }
  return 0;
}
