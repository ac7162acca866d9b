// The translation kit's script reader on an arbitrary script entry: the
// first byte picks how it is read (scenario lines or the click maps of
// "map"), the rest is the entry's lines, un-negated. The strings it finds
// must lie on the script's lines, and a translated script must keep every
// line: as it was where nothing is translated, and line for line where
// everything is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translate/script_strings.h"

namespace {

std::vector<std::string_view> Lines(const vellum::Bytes& entry) {
  std::vector<std::string_view> lines;
  std::string_view bytes(reinterpret_cast<const char*>(entry.data()), entry.size());
  for (size_t pos = 0; pos < bytes.size();) {
    size_t end = std::min(bytes.find('\0', pos), bytes.size());
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto role = data[0] & 1 ? vlmtool::ScriptRole::ClickMaps : vlmtool::ScriptRole::Scenario;
  auto script = vlmtool::DecodeScript(vellum::ByteSpan(data + 1, size - 1));
  if (!script) return 0;
  const auto strings = vlmtool::FindScriptStrings(*script, role);
  std::vector<std::optional<std::string>> same, other;
  int previous = 0;
  for (const auto& s : strings) {
    if (s.line <= previous || size_t(s.line) > script->utf8.size()) __builtin_trap();
    previous = s.line;
    same.push_back(s.text);
    other.push_back(s.text + "x");
    vlmtool::AssessTranslation(s, "x" + s.text);
  }
  const vellum::Bytes untouched = vlmtool::BuildTranslatedScript(*script, strings, same);
  const vellum::Bytes translated = vlmtool::BuildTranslatedScript(*script, strings, other);
  const auto sameLines = Lines(untouched), otherLines = Lines(translated);
  if (sameLines.size() != script->utf8.size() + 1 || otherLines.size() != sameLines.size())
    __builtin_trap();
  for (size_t i = 0; i < script->utf8.size(); ++i) {
    if (sameLines[i + 1] != script->utf8[i]) __builtin_trap();
  }
  return 0;
}
