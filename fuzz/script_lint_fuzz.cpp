// Script bytes through the script lint: every line kind, command argument,
// inline tag, block and jump on arbitrary input. The input holds up to three
// scripts ("main", "sub" and the click-map data script "map") separated by
// the byte 0xFF; nothing may read outside a script, whatever the lines hold.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "archive/archives.h"
#include "script/script_lint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"main", "sub", "map"};
  std::map<std::string, vellum::Bytes> scripts;
  size_t start = 0;
  for (size_t k = 0; k < 3 && start <= size; ++k) {
    size_t end = start;
    while (end < size && data[end] != 0xFF) ++end;
    scripts[kNames[k]] = vellum::Bytes(data + start, data + end);
    start = end + 1;
  }
  vellum::Archives archives;  // every lookup fails: every name is reported
  vellum::LintDecodedScripts(scripts, archives, std::filesystem::path());
  return 0;
}
