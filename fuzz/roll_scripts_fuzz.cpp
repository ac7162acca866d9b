// The roll script readers on arbitrary bytes: every line read as a staff
// roll line and as a slide-show line, and the whole as the credit column.
#include <cstddef>
#include <cstdint>

#include "modes/roll_scripts.h"

// A failed check traps, which ends the process so that the fuzzer keeps the input. Both line
// parsers get every line whatever it holds, so each must cope with text meant for the other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vellum::ByteSpan script(data, size);
  for (std::string_view line : vellum::RollScriptLines(script)) {
    if (line.size() > vellum::kMaxRollLineBytes) __builtin_trap();
    const vellum::SrollLine s = vellum::ParseSrollLine(line);
    if (s.kind == vellum::SrollLine::Kind::Wait && (s.value < 0 || s.value > vellum::kMaxSrollWait))
      __builtin_trap();
    const vellum::RollLine r = vellum::ParseRollLine(line);
    if (r.kind == vellum::RollLine::Kind::Window) {
      const int* v = r.values;
      // The four values must form a non-empty rectangle within the roll: 0, 0, kRollWidth,
      // kRollHeight passes, while 10, 10, 10, 20 traps because 10 >= 10.
      if (v[0] < 0 || v[1] < 0 || v[0] >= v[2] || v[1] >= v[3] || v[2] > vellum::kRollWidth ||
          v[3] > vellum::kRollHeight)
        __builtin_trap();
    }
    // Only the first value is checked for these kinds, and only from below.
    if ((r.kind == vellum::RollLine::Kind::Wait || r.kind == vellum::RollLine::Kind::Put ||
         r.kind == vellum::RollLine::Kind::Erase) &&
        r.values[0] < 0)
      __builtin_trap();
  }
  if (auto roll = vellum::ParseEndRollScript(script)) {
    if (roll->periodMs < 0 || roll->periodMs > vellum::kMaxEndRollPeriodMs) __builtin_trap();
    // creditLines runs parallel to credits, so the two must have equal lengths.
    if (roll->credits.size() > vellum::kMaxEndRollCredits ||
        roll->pictures.size() > vellum::kMaxEndRollPictures ||
        roll->creditLines.size() != roll->credits.size())
      __builtin_trap();
    for (const auto& p : roll->pictures)
      if (p.row < 0 || p.row > vellum::kMaxEndRollRow || p.name.empty()) __builtin_trap();
  }
  return 0;
}
