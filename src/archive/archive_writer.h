// Builds archives of both index formats in memory, for vlmtool, the demo
// generator and tests.
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"

namespace vellum {

struct ArchiveEntry {
  std::string name;  // CP932, without extension
  Bytes data;
};

// The first format keeps names in a 16-byte field that must also hold the
// ending NUL.
constexpr int kScriptNameMaxBytes = 15;
// Name field length for the second format when none is asked for: room for
// 31 bytes, enough for any name the game uses and most a modder will.
constexpr int kDefaultDataNameLength = 32;
// A wider field only wastes space in every record.
constexpr int kMaxDataNameLength = 1024;

// A first-format archive of script entries. Each entry's data are the script
// lines as the engine runs them (CP932, NUL-ended); they are stored negated.
// Returns empty bytes (and sets `error`) when a name is empty, holds a NUL,
// is longer than 15 bytes or repeats another name (names compare upper-cased,
// as lookups do), or when the archive would pass 4 GiB.
Bytes BuildScriptArchive(const std::vector<ArchiveEntry>& entries, std::string* error = nullptr);

// A second-format archive with name fields of `nameLength` bytes (2 to
// kMaxDataNameLength); a name may use nameLength - 1 bytes. Data are stored
// as they are. Refused on the same grounds as above.
Bytes BuildDataArchive(const std::vector<ArchiveEntry>& entries,
                       int nameLength = kDefaultDataNameLength, std::string* error = nullptr);

}  // namespace vellum
