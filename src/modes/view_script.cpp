#include "modes/view_script.h"

#include <algorithm>

#include "common/text_encoding.h"
#include "modes/roll_scripts.h"
#include "script/interpreter.h"

namespace vellum {
namespace {

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The number the text starts with (blanks, an optional sign, digits; what
// follows is ignored, as the original's reading of "12PX" gives 12).
// Nullopt without a digit. Long digit runs stay far beyond any range
// checked below instead of overflowing.
std::optional<int> LeadingNumber(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<int64_t>(value * 10 + (c - '0'), 1'000'000'000);
  }
  return int(negative ? -value : value);
}

std::vector<std::string_view> SplitFields(std::string_view value) {
  std::vector<std::string_view> fields;
  while (true) {
    const size_t comma = value.find(',');
    fields.push_back(Trim(value.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    value.remove_prefix(comma + 1);
  }
}

// `count` numbers from the fields; nullopt when one is missing.
template <size_t N>
std::optional<std::array<int, N>> Numbers(std::string_view value) {
  const std::vector<std::string_view> fields = SplitFields(value);
  if (fields.size() < N) return std::nullopt;
  std::array<int, N> out{};
  for (size_t i = 0; i < N; ++i) {
    std::optional<int> n = LeadingNumber(fields[i]);
    if (!n) return std::nullopt;
    out[i] = *n;
  }
  return out;
}

std::array<std::string, 3> PictureTriple(std::string_view value) {
  std::array<std::string, 3> triple;
  const std::vector<std::string_view> fields = SplitFields(value);
  for (size_t i = 0; i < triple.size() && i < fields.size(); ++i) triple[i] = fields[i];
  return triple;
}

// A line "key:value" split at its first colon; false for a line without one.
bool SplitKey(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  key = Trim(line.substr(0, colon));
  value = Trim(line.substr(colon + 1));
  return true;
}

bool StartsWithDigit(std::string_view key) {
  return !key.empty() && key[0] >= '0' && key[0] <= '9';
}

// A slot number key, refused outside first..kViewSlots.
std::optional<int> SlotNumber(std::string_view key, int first) {
  std::optional<int> n = LeadingNumber(key);
  if (!n || *n < first || *n > kViewSlots) return std::nullopt;
  return n;
}

// Buttons reach one pixel past the picture at most, so that their areas
// stay small numbers whatever the script says.
ViewButton ButtonOf(const std::array<int, 4>& n) {
  return {std::clamp(n[0], -1, 800), std::clamp(n[1], -1, 600), std::clamp(n[2], -1, 800),
          std::clamp(n[3], -1, 600)};
}

void ReadHeaderLine(std::string_view key, std::string_view value, ViewSection& s) {
  if (StartsWithDigit(key)) {
    // Places are given for the slots on the page, 1..30.
    std::optional<int> slot = SlotNumber(key, 1);
    std::optional<std::array<int, 2>> xy = Numbers<2>(value);
    if (!slot || !xy) return;
    s.slotX[size_t(*slot)] = std::clamp((*xy)[0], 0, 800);
    s.slotY[size_t(*slot)] = std::clamp((*xy)[1], 0, 600);
  } else if (key == "TYPE") {
    std::optional<int> t = LeadingNumber(value);
    if (t && *t >= kViewGallery && *t <= kViewMusicPlayer) s.type = *t;
  } else if (key == "GRA") {
    s.headerGra = PictureTriple(value);
  } else if (key == "PLATE") {
    s.plate = std::string(value);
  } else if (key == "SET") {
    if (std::optional<int> n = LeadingNumber(value)) s.setCount = std::clamp(*n, 0, kViewMaxSets);
  } else if (key == "THM_SIZE") {
    if (std::optional<std::array<int, 2>> wh = Numbers<2>(value)) {
      s.thumbWidth = std::clamp((*wh)[0], 0, 800);
      s.thumbHeight = std::clamp((*wh)[1], 0, 600);
    }
  } else if (key == "NEXT" || key == "PREV" || key == "EXIT") {
    std::optional<std::array<int, 4>> n = Numbers<4>(value);
    if (!n) return;
    (key == "NEXT" ? s.next : key == "PREV" ? s.prev : s.exit) = ButtonOf(*n);
  }
}

void ReadSetLine(std::string_view key, std::string_view value, std::string_view writtenValue,
                 int lineNumber, int type, ViewSet& set) {
  if (key == "GRA") {
    // The music player keeps the header's pictures on every page.
    if (type == kViewMusicPlayer) return;
    set.gra = PictureTriple(value);
    set.hasGra = true;
    return;
  }
  if (!StartsWithDigit(key)) return;
  // Slot 0 is never drawn or hit, but a line for it is kept: its pictures
  // take their numbers in the CG list like any other slot's, and leaving
  // them out would shift the numbers (and seen marks) of all that follow.
  std::optional<int> slot = SlotNumber(key, 0);
  if (!slot) return;
  ViewSlotLine line;
  line.slot = *slot;
  for (std::string_view field : SplitFields(value)) {
    if (field.empty()) continue;
    if (line.fields.size() == size_t(kViewMaxSlotNames)) break;
    line.fields.emplace_back(field);
  }
  line.value = std::string(writtenValue);
  line.line = lineNumber;
  set.slots.push_back(std::move(line));
}

}  // namespace

std::optional<ViewSection> ReadViewSection(ByteSpan script, std::string_view name,
                                           TextCodec codec) {
  const std::vector<std::string_view> written = RollScriptLines(script);
  std::vector<std::string> lines;
  for (std::string_view raw : written) lines.push_back(GameUpperCase(codec, raw));

  const std::string start = ":" + GameUpperCase(codec, Trim(name));
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]) != start) ++i;
  if (i == lines.size()) return std::nullopt;
  ++i;

  ViewSection s;
  std::string_view key, value;
  // The header runs to its "}"; empty lines and "{" are no keys.
  for (; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.starts_with("}")) {
      ++i;
      break;
    }
    if (line.empty() || line.starts_with("{")) continue;
    if (SplitKey(line, key, value)) ReadHeaderLine(key, value, s);
  }

  for (int k = 0; k < s.setCount && i < lines.size(); ++k) {
    ViewSet set;
    for (int n = 0; n < kViewBlockLines && i < lines.size(); ++n, ++i) {
      const std::string_view line = Trim(lines[i]);
      if (line.starts_with("}")) {
        ++i;
        break;
      }
      if (line.empty() || line.starts_with("{")) continue;
      // A translation's titles are shown as written; the original's, as
      // everything else in the script, in upper case.
      std::string_view writtenKey, writtenValue;
      if (SplitKey(line, key, value) &&
          SplitKey(codec == TextCodec::Utf8 ? Trim(written[i]) : line, writtenKey, writtenValue))
        ReadSetLine(key, value, writtenValue, int(i) + 1, s.type, set);
    }
    s.sets.push_back(std::move(set));
  }
  return s;
}

std::vector<std::string> CgPictureList(const ViewSection& section) {
  std::vector<std::string> names;
  for (const ViewSet& set : section.sets) {
    for (const ViewSlotLine& line : set.slots) {
      for (const std::string& field : line.fields) {
        if (names.size() == size_t(kMaxCgPictures)) return names;
        names.push_back(field);
      }
    }
  }
  return names;
}

std::optional<ReplaySlot> ParseReplaySlot(const ViewSlotLine& line, TextCodec codec) {
  std::string_view value = line.value;
  const size_t first = value.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  std::optional<int> flag = LeadingNumber(value.substr(0, first));
  if (!flag || *flag < 0 || *flag > 1023) return std::nullopt;
  value.remove_prefix(first + 1);
  const size_t second = value.find(',');
  ReplaySlot slot;
  slot.eventFlag = *flag;
  slot.script = GameUpperCase(codec, Trim(value.substr(0, second)));
  if (second != std::string_view::npos) slot.title = std::string(Trim(value.substr(second + 1)));
  if (slot.script.empty() || slot.script.size() > Interpreter::kMaxScriptNameBytes)
    return std::nullopt;
  return slot;
}

}  // namespace vellum
