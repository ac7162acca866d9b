// The settings file parser: reading values, writing the file back, and
// writing a value taken from the input, which must read back unchanged and
// add at most its own line (and a section header).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/text_encoding.h"
#include "settings/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input is a file, optionally followed by a NUL and a value to write.
  size_t split = input.find('\0');
  std::string_view text = input.substr(0, split);
  std::string_view value = split == std::string_view::npos ? "" : input.substr(split + 1);

  vellum::SettingsStore store;
  store.Parse(text);
  const char* names[] = {"Vol2", "Name1", "FontName", "GV00", "CDDir"};
  for (const char* name : names) {
    store.ReadInt(name, -1200);
    store.ReadStr(name, "default");
  }
  std::string once = store.Serialise();
  vellum::SettingsStore again;
  again.Parse(once);
  if (again.Serialise() != once) std::abort();
  for (const char* name : names) {
    if (again.ReadInt(name, 7) != store.ReadInt(name, 7)) std::abort();
    if (again.ReadStr(name, "d") != store.ReadStr(name, "d")) std::abort();
  }

  auto cp932 = vellum::Utf8ToCp932(value);
  if (!cp932) return 0;
  auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  if (!store.WriteStr("Name1", *cp932)) std::abort();
  std::string written = store.Serialise();
  if (lines(written) > lines(once) + 2) std::abort();
  vellum::SettingsStore reread;
  reread.Parse(written);
  // Compared as text: CP932 has a few characters with two codes.
  if (vellum::Cp932ToUtf8(reread.ReadStr("Name1", "")) != vellum::Cp932ToUtf8(*cp932)) std::abort();
  return 0;
}
