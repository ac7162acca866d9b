// Script bytes through the line interpreter on a headless engine: every
// line kind, inline mark and command on arbitrary input, for a bounded
// number of steps. Each step must come back (a wait, the end or the next
// line), and nothing may read or write outside a buffer.
//
// The first byte selects run states that change how text is streamed; the
// rest is the script, lines ended by NUL as the archive holds them.
#include <cstddef>
#include <cstdint>

#include "platform/headless/headless_platform.h"
#include "script/interpreter.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];

  // One platform for the whole run (its paint box is large to make anew);
  // each input gets an engine of its own.
  static vellum::HeadlessPlatform platform([] {
    vellum::HeadlessOptions headless;
    headless.maxMs = 1;
    return headless;
  }());
  vellum::EngineOptions options;
  // Nothing on disk: no archive to find, and a settings write has nowhere
  // to land.
  options.gameDir = "/nonexistent/vellum-fuzz";
  options.configPath = options.gameDir / "settings.ini";
  options.seed = 1;
  vellum::Engine engine(platform, options);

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
