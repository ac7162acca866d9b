// The effect-script reader on an arbitrary data script "effect": the section
// name is taken from the first bytes (up to a NUL), the rest is the script.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "graphics/effect_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  const size_t nameLength = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  const std::string_view name(reinterpret_cast<const char*>(data), nameLength);
  const size_t skip = std::min(size, nameLength + 1);
  vellum::ByteSpan script(data + skip, size - skip);
  std::vector<vellum::EffectStep> steps;
  vellum::EffectFault fault;
  const vellum::EffectRead read = vellum::ReadEffectSection(script, name, steps, &fault);
  if (steps.size() > vellum::kMaxEffectSteps) __builtin_trap();
  if (read != vellum::EffectRead::kOk && !steps.empty()) __builtin_trap();
  for (const auto& s : steps) {
    if (s.kind < vellum::EffectStep::kWindowOffset || s.kind > vellum::EffectStep::kNegative)
      __builtin_trap();
    if (s.level < 0 || s.level > 255 || s.colour > 0xFFFFFF) __builtin_trap();
  }
  return 0;
}
