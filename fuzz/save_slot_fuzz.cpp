// Save-slot files on a headless engine: the reader on the raw bytes, then
// the state restored from a whole slot whose interpreter state, line
// buffer, names, page and backlog come from the input. Nothing may read or
// write outside a buffer, and the engine must go on afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/scene.h"
#include "persist/save_slots.h"
#include "fuzz_engine.h"
#include "script/interpreter.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace L = vellum::slot_layout;
  vellum::DecodeSlot(vellum::ByteSpan(data, size), nullptr);

  // One engine for the whole run (its screen pictures are large to make
  // anew): each input's slot replaces the state the last one left.
  static std::unique_ptr<vellum::Engine> owner = [] {
    std::unique_ptr<vellum::Engine> engine = fuzzing::MakeFuzzEngine();
    engine->Scene().CreatePictures();
    // Transitions at once: the restored scene is what matters, not its fade.
    engine->Settings().gMode = 1;
    return engine;
  }();
  vellum::Engine& engine = *owner;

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
