// The blend row kernels' byte-for-byte checks as a program of its own, for
// an arm64 build run under an emulator, where GoogleTest is not at hand.
// Runs every kernel set the build has against the rules and the scalar
// reference; exits non-zero on the first wrong byte of any set, or when an
// arm64 build has no NEON set to check.
#include <cstdio>
#include <string>

#include "graphics/blend_rows.h"
#include "unit/graphics/blend_kernel_checks.h"

int main() {
  using namespace vellum;
  int failures = 0;
  for (const BlendKernels* k : RunnableBlendKernels()) {
    for (const std::string& result :
         {blend_checks::CheckEveryInput(*k),
          blend_checks::CheckRowsAgainstReference(*k, ScalarBlendKernels())}) {
      if (!result.empty()) {
        std::printf("FAIL %s\n", result.c_str());
        ++failures;
      }
    }
    std::printf("%s kernels checked\n", k->name);
  }
#if defined(__aarch64__)
  if (!NeonBlendKernels()) {
    std::printf("FAIL this arm64 build has no NEON kernels\n");
    ++failures;
  }
#endif
  return failures == 0 ? 0 : 1;
}
