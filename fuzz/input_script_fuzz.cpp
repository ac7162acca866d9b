// The headless input-script reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto script = vellum::ParseInputScript(
      std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (script) {
    uint64_t last = 0;
    for (const auto& e : script->events) {
      if (e.time < last) __builtin_trap();  // times never go backwards
      last = e.time;
    }
  }
  return 0;
}
