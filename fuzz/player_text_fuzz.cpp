// A translation's table of the player's own words, and the language line
// of a declared script, on arbitrary bytes: every replacement kept is for
// a text the player shows, non-empty, and written out and read back the
// table says the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/script_text.h"
#include "text/player_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const auto table = vellum::ParsePlayerTextTable(text, &problems);
  for (const auto& [original, replacement] : table) {
    bool known = false;
    for (const char* shown : vellum::PlayerTexts()) known = known || original == shown;
    if (!known || replacement.empty()) __builtin_trap();
  }
  if (vellum::ParsePlayerTextTable(vellum::FormatPlayerTextTable(table), nullptr) != table)
    __builtin_trap();
  if (auto language = vellum::DeclaredLanguage(vellum::ByteSpan(data, size)))
    if (language->empty() || language->size() > 35) __builtin_trap();
  return 0;
}
