#include "translate/data_strings.h"

#include <algorithm>
#include <set>

#include "common/text_encoding.h"
#include "modes/recollection_list.h"
#include "modes/roll_scripts.h"
#include "modes/tree_script.h"
#include "modes/view_script.h"
#include "script/command_table.h"

namespace vlmtool {
namespace {

using vellum::Bytes;

constexpr std::string_view kWideSpace = "\xE3\x80\x80";  // 　

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The length of the blanks (and wide spaces) `utf8` starts with.
size_t IndentLength(std::string_view utf8) {
  size_t n = 0;
  while (n < utf8.size()) {
    if (IsBlank(utf8[n])) {
      ++n;
    } else if (utf8.substr(n).starts_with(kWideSpace)) {
      n += kWideSpace.size();
    } else {
      break;
    }
  }
  return n;
}

// Something other than blanks is drawn.
bool ShowsSomething(std::string_view utf8) { return IndentLength(utf8) < utf8.size(); }

// The script's bytes as the player's readers take them.
Bytes Joined(const DecodedScript& script) {
  Bytes bytes;
  for (const std::string& line : script.cp932) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0);
  }
  return bytes;
}

ScriptString Whole(size_t index, StringKind kind, const std::string& line) {
  return {int(index + 1), kind, line, "", ""};
}

// The string of `line` from `begin` to `end`, the rest kept around it.
ScriptString Part(size_t index, StringKind kind, const std::string& line, size_t begin,
                  size_t end) {
  return {int(index + 1), kind, line.substr(begin, end - begin), line.substr(0, begin),
          line.substr(end)};
}

}  // namespace

std::vector<ScriptString> RecollectionListStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  size_t entries = 0;
  for (size_t i = 0; i < script.cp932.size(); ++i) {
    const std::string upper = vellum::Cp932UpperCase(
        std::string_view(script.cp932[i]).substr(0, vellum::kMaxRecollectionLineBytes));
    if (upper == ":END") break;
    if (upper.empty()) continue;
    // The list keeps its last place for ":END"; lines past it are not read.
    if (entries + 1 >= vellum::kMaxRecollectionEntries) break;
    ++entries;
    const std::string& line = script.utf8[i];
    if (line[0] == ':') continue;  // a tab's label
    if (line[0] == '*') {
      if (ShowsSomething(std::string_view(line).substr(1)))
        strings.push_back(Part(i, StringKind::Heading, line, 1, line.size()));
      continue;
    }
    // A line without a scene label is never unlocked, so never shown.
    const size_t comma = line.find(',');
    if (comma != std::string::npos && ShowsSomething(std::string_view(line).substr(0, comma)))
      strings.push_back(Part(i, StringKind::Scene, line, 0, comma));
  }
  return strings;
}

std::vector<ScriptString> ViewerStrings(const DecodedScript& script) {
  const Bytes bytes = Joined(script);
  // Every section the `viewer` command could open.
  std::set<std::string> sections;
  for (const std::string& line : script.cp932) {
    std::string_view name = line;
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    if (name.starts_with(':')) sections.insert(std::string(name.substr(1)));
  }
  std::set<int> titleLines;
  for (const std::string& name : sections) {
    const std::optional<vellum::ViewSection> section = vellum::ReadViewSection(bytes, name);
    if (!section || section->type != vellum::kViewSceneReplay) continue;
    for (const vellum::ViewSet& set : section->sets)
      for (const vellum::ViewSlotLine& slot : set.slots) {
        // Slot 0 is never shown.
        const std::optional<vellum::ReplaySlot> replay = vellum::ParseReplaySlot(slot);
        if (slot.slot >= 1 && replay && !replay->title.empty()) titleLines.insert(slot.line);
      }
  }
  std::vector<ScriptString> strings;
  for (int number : titleLines) {
    const size_t i = size_t(number - 1);
    if (i >= script.utf8.size()) continue;
    const std::string& line = script.utf8[i];
    // "slot:flag,script,title": the title after the value's second comma,
    // without the blanks around it.
    const size_t colon = line.find(':');
    const size_t first = colon == std::string::npos ? colon : line.find(',', colon);
    const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second == std::string::npos) continue;
    size_t begin = second + 1, end = line.size();
    while (begin < end && IsBlank(line[begin])) ++begin;
    while (end > begin && IsBlank(line[end - 1])) --end;
    if (begin < end) strings.push_back(Part(i, StringKind::Caption, line, begin, end));
  }
  return strings;
}

std::vector<ScriptString> BranchTreeStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  for (const vellum::Tree& tree : vellum::ParseTreeScript(Joined(script))) {
    for (const vellum::TreeEntry& entry : tree) {
      const size_t i = size_t(entry.line - 1);
      if (i >= script.utf8.size()) continue;
      const std::string& line = script.utf8[i];
      const size_t begin = size_t(entry.depth);
      const size_t comma = line.find(',', begin);
      if (comma == std::string::npos) continue;
      if (ShowsSomething(std::string_view(line).substr(begin, comma - begin)))
        strings.push_back(Part(i, StringKind::Branch, line, begin, comma));
    }
  }
  return strings;
}

std::vector<ScriptString> StaffRollStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  for (size_t i = 0; i < script.cp932.size(); ++i) {
    const std::string_view cut =
        std::string_view(script.cp932[i]).substr(0, vellum::kMaxRollLineBytes);
    if (vellum::ParseSrollLine(cut).kind == vellum::SrollLine::Kind::Text &&
        ShowsSomething(script.utf8[i]))
      strings.push_back(Whole(i, StringKind::Roll, script.utf8[i]));
  }
  return strings;
}

std::vector<ScriptString> SlideShowStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  for (size_t i = 0; i < script.cp932.size(); ++i) {
    const std::string_view cut =
        std::string_view(script.cp932[i]).substr(0, vellum::kMaxRollLineBytes);
    if (vellum::ParseRollLine(cut).kind == vellum::RollLine::Kind::Text &&
        ShowsSomething(script.utf8[i]))
      strings.push_back(Whole(i, StringKind::Slide, script.utf8[i]));
  }
  return strings;
}

std::vector<ScriptString> CreditColumnStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  const std::optional<vellum::EndRollScript> roll = vellum::ParseEndRollScript(Joined(script));
  if (!roll) return strings;
  for (int number : roll->creditLines) {
    const size_t i = size_t(number - 1);
    if (i >= script.utf8.size()) continue;
    const std::string& line = script.utf8[i];
    // The indent places the credit in the column, whose left part is never
    // shown: it stays as it is.
    const size_t indent = IndentLength(line);
    if (indent < line.size())
      strings.push_back(Part(i, StringKind::Credit, line, indent, line.size()));
  }
  return strings;
}

std::vector<ScriptString> CardStrings(std::string_view cp932Line, std::string_view utf8Line) {
  std::vector<ScriptString> strings;
  const size_t offset = size_t(vellum::GetCommandInfo(vellum::Command::Subtitle).argumentOffset);
  if (cp932Line.size() <= offset) return strings;
  // The command word and the blank after it, the same bytes in both forms;
  // a line whose argument starts inside a character is left as it is.
  const std::string_view head = cp932Line.substr(0, offset);
  if (std::any_of(head.begin(), head.end(), [](char c) { return uint8_t(c) >= 0x80; }))
    return strings;
  const std::string_view argument = cp932Line.substr(offset);
  auto utf8 = [](std::string_view cp932) { return vellum::Cp932ToUtf8(cp932).value_or(""); };
  const std::string before(utf8Line.substr(0, offset));

  // CP932 second bytes are never a comma: the comma is the same in both.
  const size_t comma = argument.substr(0, kMaxCardBytes).find(',');
  if (comma == std::string_view::npos) {
    const std::string_view shown = vellum::Cp932Prefix(argument, kMaxCardBytes);
    const std::string first = utf8(shown);
    if (ShowsSomething(first))
      strings.push_back({0, StringKind::Card1, first, before, utf8(argument.substr(shown.size()))});
    return strings;
  }
  const std::string first = utf8(argument.substr(0, comma));
  const std::string second = utf8(argument.substr(comma + 1));
  const bool hasFirst = ShowsSomething(first), hasSecond = ShowsSomething(second);
  if (hasFirst)
    strings.push_back({0, StringKind::Card1, first, before, hasSecond ? "," : "," + second});
  if (hasSecond)
    strings.push_back({0, StringKind::Card2, second, hasFirst ? "" : before + first + ",", ""});
  return strings;
}

}  // namespace vlmtool
