// Save-slot files on a headless engine: the reader on the raw bytes, then
// the state restored from a whole slot whose interpreter state, line
// buffer, names, page and backlog come from the input. Nothing may read or
// write outside a buffer, and the engine must go on afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/scene.h"
#include "persist/save_slots.h"
#include "platform/headless/headless_platform.h"
#include "script/interpreter.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace L = vellum::slot_layout;
  vellum::DecodeSlot(vellum::ByteSpan(data, size), nullptr);

  static vellum::HeadlessPlatform platform([] {
    vellum::HeadlessOptions headless;
    headless.maxMs = 1;
    return headless;
  }());
  vellum::EngineOptions options;
  options.gameDir = "/nonexistent/vellum-fuzz";
  options.configPath = options.gameDir / "settings.ini";
  options.seed = 1;
  vellum::Engine engine(platform, options);
  engine.Scene().CreatePictures();

  // The input is laid over a slot from the interpreter state on; the
  // blocks before it are plain flags and values.
  vellum::Bytes file(L::kFileSize, 0);
  std::memcpy(file.data() + L::kState, data, std::min(size, L::kFileSize - L::kState));
  auto contents = vellum::DecodeSlot(file, nullptr);
  if (!contents) __builtin_trap();
  engine.SaveSlots().Restore(*contents);
  for (int step = 0; step < 4; ++step) {
    engine.Interpreter().ScriptStep();
    engine.Run().Busy = false;
  }
  // What was restored saves again into a whole slot.
  if (vellum::EncodeSlot(engine.SaveSlots().Capture()).size() != L::kFileSize) __builtin_trap();
  return 0;
}
