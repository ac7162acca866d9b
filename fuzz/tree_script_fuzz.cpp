// The "seltree" reader on arbitrary bytes: every count within its table,
// every child index inside its tree.
#include <cstddef>
#include <cstdint>

#include "modes/tree_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<vellum::Tree> trees = vellum::ParseTreeScript(vellum::ByteSpan(data, size));
  if (trees.size() > size_t(vellum::kMaxTrees)) __builtin_trap();
  for (const vellum::Tree& t : trees) {
    if (t.size() > size_t(vellum::kMaxTreeEntries)) __builtin_trap();
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i].depth < 0 || t[i].depth > vellum::kMaxTreeDepth) __builtin_trap();
      if (t[i].flag < 0 || t[i].flag > vellum::kMaxTreeFlag) __builtin_trap();
      for (int c : vellum::TreeChildren(t, int(i)))
        if (c <= int(i) || size_t(c) >= t.size()) __builtin_trap();
    }
  }
  return 0;
}
