// Expressions, conditions and assignment lists on arbitrary bytes: none may
// crash, hang or touch memory outside the variable store.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/random.h"
#include "script/expression.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::Variables vars;
  vellum::RandomSource random(1);
  // Pointers reach every corner of the value array, in and out of range.
  vars.SetV(1, 2999);
  vars.SetV(2, -1);
  vars.SetV(3, 1 << 30);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int menuChanges = 0;
  vellum::Assign(text, vars, random, [&] { ++menuChanges; });
  (void)vellum::Evaluate(text, vars, random);
  (void)vellum::TestCondition(text, vars, random);
  return 0;
}
