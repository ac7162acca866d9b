// The click-map reader on an arbitrary data script "map": the name to look
// for is taken from the first bytes (up to a NUL), the rest is the script.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "script/choices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  size_t nameLength = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  std::string_view name(reinterpret_cast<const char*>(data), nameLength);
  vellum::ByteSpan map(data + std::min(size, nameLength + 1), size - std::min(size, nameLength + 1));
  auto entries = vellum::ReadClickMapEntries(map, name);
  if (entries.size() > size_t(vellum::Choices::kMaxEntries)) __builtin_trap();
  for (const auto& e : entries) {
    if (e.text.size() > size_t(vellum::Choices::kMaxTextBytes) || e.rect.w < 0 || e.rect.h < 0)
      __builtin_trap();
  }
  return 0;
}
