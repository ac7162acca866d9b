/*
 * Turns the data script's bytes into a table of positions and one list of upper-cased lines, then
 * splits single lines and jump texts when asked. ParseMapScript takes the records first, then the
 * line list, and last gives each position a range of indices into that list, so the list must be
 * finished before labels are looked up. Malformed records are dropped one by one and never stop
 * the reading.
 */
#include "modes/map_script.h"

#include <cstdint>
#include <cstdio>

#include "common/text_encoding.h"
#include "modes/roll_scripts.h"

namespace vellum {
namespace {

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits at commas; the last field takes the rest of the line.
std::vector<std::string_view> Fields(std::string_view line, size_t count) {
  std::vector<std::string_view> out;
  // At most count - 1 commas split, so with a count of 3 "a,b,c,d" gives "a", "b" and "c,d". An
  // empty line still gives one empty field.
  while (out.size() + 1 < count) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) break;
    out.push_back(line.substr(0, comma));
    line.remove_prefix(comma + 1);
  }
  out.push_back(line);
  return out;
}

std::optional<MapPosition> ParseRecord(std::string_view line) {
  const std::vector<std::string_view> f = Fields(line, 7);
  // The id and four neighbours are required; the condition and jump stay empty when their fields
  // are absent.
  if (f.size() < 5) return std::nullopt;
  MapPosition p;
  const std::optional<int> id = ParseRollNumber(f[0], 1, kMaxMapPositionId);
  if (!id) return std::nullopt;
  p.id = *id;
  for (size_t d = 0; d < 4; ++d) {
    const std::optional<int> n = ParseRollNumber(f[d + 1], 0, kMaxMapPositionId);
    if (!n) return std::nullopt;
    p.neighbours[d] = *n;
  }
  if (f.size() > 5) p.entryCondition = std::string(TrimEnd(f[5]));
  if (f.size() > 6) p.entryJump = std::string(TrimEnd(f[6]));
  return p;
}

}  // namespace

const MapPosition* MapScript::Find(int id) const {
  if (id < 1 || id > kMaxMapPositionId) return nullptr;
  const int index = idTable[size_t(id - 1)];
  return index < 0 ? nullptr : &positions[size_t(index)];
}

MapScript ParseMapScript(ByteSpan script) {
  MapScript out;
  const std::vector<std::string_view> lines = RollScriptLines(script);
  size_t i = 0;
  if (!lines.empty() && Cp932UpperCase(TrimEnd(lines[0])) == ":POSDAT") {
    for (i = 1; i < lines.size(); ++i) {
      const std::string_view line = TrimEnd(lines[i]);
      if (line.empty()) continue;
      if (line[0] == ':') break;
      // Skips instead of stopping, so surplus records are used up here and don't land in the line
      // list.
      if (out.positions.size() >= size_t(kMaxMapPositions)) continue;
      std::optional<MapPosition> p = ParseRecord(line);
      // The first record of an id wins; later ones are dropped.
      if (!p || out.idTable[size_t(p->id - 1)] >= 0) continue;
      out.idTable[size_t(p->id - 1)] = int16_t(out.positions.size());
      out.positions.push_back(std::move(*p));
    }
  }
  for (; i < lines.size(); ++i) {
    const std::string_view line = TrimEnd(lines[i]);
    if (line.empty()) continue;
    std::string upper = Cp932UpperCase(line);
    if (upper == ":END") break;
    out.lines.push_back(std::move(upper));
  }
  // A position's lines follow its label ":P%03d" up to the next label.
  for (MapPosition& p : out.positions) {
    char label[16];
    std::snprintf(label, sizeof label, ":P%03d", p.id);
    // Only the first matching label counts. With ":P007" at index 4 and the next label at 7,
    // position 7 gets the range [5, 7); a position without a label keeps the empty range [0, 0).
    for (size_t l = 0; l < out.lines.size(); ++l) {
      if (out.lines[l] != label) continue;
      size_t end = l + 1;
      while (end < out.lines.size() && out.lines[end][0] != ':') ++end;
      p.firstLine = int(l + 1);
      p.endLine = int(end);
      break;
    }
  }
  return out;
}

std::optional<MapLine> ParseMapLine(std::string_view line) {
  if (line.empty() || line[0] == ':') return std::nullopt;
  const std::vector<std::string_view> f = Fields(line, 6);
  if (f.size() < 3) return std::nullopt;
  MapLine m;
  const std::optional<int> from = ParseRollNumber(f[0], INT32_MIN + 1, INT32_MAX);
  const std::optional<int> to = ParseRollNumber(f[1], INT32_MIN + 1, INT32_MAX);
  const std::optional<int> facing = ParseRollNumber(f[2], 0, INT32_MAX);
  if (!from || !to || !facing) return std::nullopt;
  m.from = *from;
  m.to = *to;
  m.facing = *facing;
  if (f.size() > 3) m.picture = std::string(TrimEnd(f[3]));
  if (f.size() > 4) m.action = std::string(TrimEnd(f[4]));
  if (f.size() > 5) m.condition = std::string(TrimEnd(f[5]));
  return m;
}

bool MapFacingMatches(int filter, int facing) {
  if (filter < 16) return filter == facing;
  // A filter of 22 (16 + 4 + 2) admits facings 1 and 2; 16 alone admits none.
  return (filter & 16) != 0 && ((filter >> (facing & 3)) & 1) != 0;
}

MapJump SplitMapJump(std::string_view text) {
  MapJump j;
  const size_t colon = text.find(':');
  // Without a colon, npos makes substr take the whole text. "A:" gives an empty label with
  // hasLabel set.
  j.script = std::string(text.substr(0, colon));
  if (colon != std::string_view::npos) {
    j.label = std::string(text.substr(colon + 1));
    j.hasLabel = true;
  }
  return j;
}

}  // namespace vellum
