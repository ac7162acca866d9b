// Both archive index parsers, lookups in what they accept, and the script
// entry text conversion, over arbitrary bytes.
#include <cstdint>
#include <cstdlib>

#include "archive/archives.h"
#include "archive/script_text.h"

namespace {

void Check(const vellum::ArchiveSet& set, const std::string& why) {
  size_t n = set.names.size();
  if (set.offsets.size() != n || set.sizes.size() != n) std::abort();
  // A set is either refused (empty, with a reason) or holds every record.
  if (!why.empty() && n != 0) std::abort();
  if (why.empty() && size_t(set.count) != n) std::abort();
  if (n == 0) return;
  int found = set.FindEntry(set.names.back());
  if (found < 0 || size_t(found) >= n || set.names[size_t(found)] != set.names.back()) std::abort();
  set.FindEntry("main");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::ByteSpan file(data, size);
  std::string why;
  Check(vellum::ParseScriptIndex(file, &why), why);
  why.clear();
  Check(vellum::ParseDataIndex(file, &why), why);
  vellum::ScriptEntryToText(file);
  return 0;
}
