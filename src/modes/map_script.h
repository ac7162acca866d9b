// The reader of the data script "mapctrl": the map's positions, their
// neighbours and entry rules, and per position the lines that pick its
// pictures and jumps by time, facing and condition. It takes the script's
// bytes as they come from the archive and reads nothing past them; a record
// out of the tables' range is left out.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vellum {

inline constexpr int kMaxMapPositions = 100;
// Position ids run 1..1000 (0 is "no way" in a neighbour field).
inline constexpr int kMaxMapPositionId = 1000;

struct MapPosition {
  int id = 0;
  std::array<int, 4> neighbours{};  // north, east, south, west; 0 = no way
  std::string entryCondition;
  std::string entryJump;
  int firstLine = 0;  // the position's lines in the line list: [first, end)
  int endLine = 0;
};

// A line of a position: "from,to,facing,picture,action,condition".
struct MapLine {
  int from = 0, to = 0, facing = 0;
  std::string picture, action, condition;
};

struct MapScript {
  std::vector<MapPosition> positions;
  // Record index of each id (id − 1), −1 when no record has it.
  std::array<int16_t, kMaxMapPositionId> idTable;
  // Every non-empty line after the records up to ":END", upper-cased,
  // labels included.
  std::vector<std::string> lines;

  MapScript() { idTable.fill(-1); }
  // The record of a position id, or null.
  const MapPosition* Find(int id) const;
};

// Reads "mapctrl": ":POSDAT", then records "id,n,e,s,w,condition,jump" up to
// the first line starting with ":", then the line list up to ":END". A
// record whose numbers are not ids (or an id seen before, or beyond the
// 100th record) is left out. Without ":POSDAT" there are no records.
MapScript ParseMapScript(ByteSpan script);

// A position line's fields; nullopt for a label or a line without the
// three numbers.
std::optional<MapLine> ParseMapLine(std::string_view line);

// Whether a line's facing filter admits `facing` (0..3): a value below 16
// must equal it; with bit 16 set, bit `facing` of the value must be set.
bool MapFacingMatches(int filter, int facing);

// A jump text: "script" or "script:label".
struct MapJump {
  std::string script, label;
  bool hasLabel = false;
};
MapJump SplitMapJump(std::string_view text);

}  // namespace vellum
