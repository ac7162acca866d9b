/*
 * Turns script text into flat lists of entries whose nesting is held only by depth and order.
 * ParseTreeScript fills one tree at a time and moves it to the result at "END" or when reading
 * stops. TreeChildren finds the links by scanning forward, so entries must stay in script order.
 */
#include "modes/tree_script.h"

#include <optional>
#include <string_view>

#include "common/text_encoding.h"
#include "modes/roll_scripts.h"

namespace vellum {
namespace {

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<Tree> ParseTreeScript(ByteSpan script) {
  std::vector<Tree> trees;
  Tree current;
  const std::vector<std::string_view> lines = RollScriptLines(script);
  for (size_t number = 1; number <= lines.size(); ++number) {
    std::string_view line = lines[number - 1];
    int depth = 0;
    // Tabs do not count as depth; eleven spaces give depth 9 and leave two in the name.
    while (depth < kMaxTreeDepth && size_t(depth) < line.size() && line[size_t(depth)] == ' ')
      ++depth;
    line.remove_prefix(size_t(depth));
    line = TrimEnd(line);
    if (line.empty()) continue;
    const std::string word = Cp932UpperCase(line);
    if (word == "ALLEND") break;
    if (word == "END") {
      // An "END" with no entries before it still adds an empty tree, so later trees keep their
      // positions.
      trees.push_back(std::move(current));
      current = {};
      if (trees.size() == size_t(kMaxTrees)) break;
      continue;
    }
    // A full tree drops further entries, but reading goes on to find its "END".
    if (current.size() >= size_t(kMaxTreeEntries)) continue;
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    std::string_view rest = line.substr(comma + 1);
    const size_t second = rest.find(',');
    const std::optional<int> flag = ParseRollNumber(rest.substr(0, second), 0, kMaxTreeFlag);
    if (!flag) continue;
    TreeEntry e;
    e.depth = depth;
    e.name = std::string(line.substr(0, comma));
    e.flag = *flag;
    e.line = int(number);
    // Further commas stay in the target.
    if (second != std::string_view::npos) e.target = std::string(TrimEnd(rest.substr(second + 1)));
    current.push_back(std::move(e));
  }
  // The tree being written when the file (or "ALLEND") came still counts.
  if (!current.empty() && trees.size() < size_t(kMaxTrees)) trees.push_back(std::move(current));
  return trees;
}

std::vector<int> TreeChildren(const Tree& tree, int index) {
  std::vector<int> children;
  if (index < 0 || size_t(index) >= tree.size()) return children;
  const int depth = tree[size_t(index)].depth;
  // Depths 0, 1, 2, 1, 0 with index 0 give children 1 and 3; the scan stops at 4.
  for (size_t i = size_t(index) + 1; i < tree.size() && tree[i].depth > depth; ++i)
    if (tree[i].depth == depth + 1) children.push_back(int(i));
  return children;
}

}  // namespace vellum
