// The "mapctrl" reader on arbitrary bytes: records within the table, ids
// and neighbours in range, each position's lines inside the line list, and
// every line read as a position line.
#include <cstddef>
#include <cstdint>

#include "modes/map_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vellum::MapScript m = vellum::ParseMapScript(vellum::ByteSpan(data, size));
  if (m.positions.size() > size_t(vellum::kMaxMapPositions)) __builtin_trap();
  for (const vellum::MapPosition& p : m.positions) {
    if (p.id < 1 || p.id > vellum::kMaxMapPositionId || m.Find(p.id) == nullptr) __builtin_trap();
    for (int n : p.neighbours)
      if (n < 0 || n > vellum::kMaxMapPositionId) __builtin_trap();
    if (p.firstLine < 0 || p.firstLine > p.endLine || size_t(p.endLine) > m.lines.size())
      __builtin_trap();
  }
  for (const std::string& line : m.lines) {
    if (line.empty()) __builtin_trap();
    if (auto l = vellum::ParseMapLine(line)) {
      for (int f = 0; f < 4; ++f) (void)vellum::MapFacingMatches(l->facing, f);
      (void)vellum::SplitMapJump(l->action);
    }
  }
  return 0;
}
