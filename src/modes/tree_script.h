// The reader of the data script "seltree": the trees of story branches the
// selection tree offers. It takes the script's bytes as they come from the
// archive, reads nothing past them, and keeps every count within the tree's
// tables (further trees, entries or malformed lines are left out).
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"

namespace vellum {

inline constexpr int kMaxTrees = 7;
inline constexpr int kMaxTreeEntries = 500;
// Leading blanks counted as depth; any further ones belong to the name.
inline constexpr int kMaxTreeDepth = 9;
inline constexpr int kMaxTreeFlag = 9999;
// Both columns hold this many rows; the first one's row 0 is the root.
inline constexpr int kMaxTreeRows = 15;

struct TreeEntry {
  int depth = 0;
  std::string name;    // CP932, as written
  int flag = 0;        // the T flag that shows it
  std::string target;  // "script[:label]"; empty for a branch
  int line = 0;        // the script line it was read from, from 1
};

using Tree = std::vector<TreeEntry>;

// One entry a line: leading blanks (the depth), then "name,flag,target".
// Empty lines are skipped; "END" starts the next tree, "ALLEND" ends the
// file. A line whose flag is not a number 0..9999 is left out; a missing
// target makes a branch.
std::vector<Tree> ParseTreeScript(ByteSpan script);

// The children of entry `index`: the entries after it one level deeper, up
// to the first entry at its own depth or above.
std::vector<int> TreeChildren(const Tree& tree, int index);

}  // namespace vellum
