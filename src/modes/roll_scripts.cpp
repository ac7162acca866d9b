/*
 * Parses the scripts of the rolls into plain records without running them. RollScriptLines cuts
 * the bytes at their NULs; ParseSrollLine and ParseRollLine each read one line of two different
 * command sets, while ParseEndRollScript reads a whole script in sections. Numbers go through
 * ParseRollNumber, which checks both form and range, and a command whose number is refused leaves
 * its record as it was constructed. The records own their text, but the views from RollScriptLines
 * last only as long as the script's bytes.
 */
#include "modes/roll_scripts.h"

#include <algorithm>
#include <cstdint>

#include "common/text_encoding.h"

namespace vellum {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Folds only the ASCII letters a to z; other bytes must be equal as they stand.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

constexpr int kMaxModeNumber = 1000000;

}  // namespace

// Empty lines inside the script are kept, so an index plus 1 is the line's number: the bytes A,
// NUL, NUL, B, NUL give "A", "" and "B". An empty script gives no lines.
std::vector<std::string_view> RollScriptLines(ByteSpan script) {
  std::vector<std::string_view> lines;
  const char* text = reinterpret_cast<const char*>(script.data());
  size_t start = 0;
  for (size_t i = 0; i <= script.size(); ++i) {
    const bool atEnd = i == script.size();
    if (!atEnd && script[i] != 0) continue;
    if (atEnd && start == script.size()) break;  // a last NUL starts no line
    // The rest of an overlong line is dropped, not carried into the next one, since `start` moves
    // past the NUL.
    const size_t length = std::min(i - start, kMaxRollLineBytes);
    lines.emplace_back(text + start, length);
    start = i + 1;
  }
  return lines;
}

// Takes blanks around an optional sign and decimal digits, with `low` and `high` both allowed. "
// -12 " gives -12; an empty text, a lone sign or "1 2" gives nothing.
std::optional<int> ParseRollNumber(std::string_view text, int low, int high) {
  text = TrimBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Far past any range asked for: refuse before it could overflow.
    if (value > int64_t(1) << 40) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return int(value);
}

SrollLine ParseSrollLine(std::string_view line) {
  SrollLine out;
  // An empty line counts as text, and text keeps its blanks and its case.
  if (line.empty() || (line[0] != '{' && line[0] != '}' && line[0] != '@')) {
    out.kind = SrollLine::Kind::Text;
    out.text = std::string(line);
    return out;
  }
  if (line[0] == '{') {
    out.kind = SrollLine::Kind::OpenBlock;
    return out;
  }
  if (line[0] == '}') {
    out.kind = SrollLine::Kind::CloseBlock;
    return out;
  }
  // The second byte of a CP932 character can have the value of an ASCII letter, so upper-casing
  // byte by byte could damage a picture name.
  const std::string upper = Cp932UpperCase(line);
  const std::string_view command(upper);
  // The blank is part of the match, so a tab after the command word is not accepted here, unlike
  // in ParseRollLine.
  if (StartsWith(command, "@GRA ")) {
    out.kind = SrollLine::Kind::Picture;
    out.text = std::string(TrimBlanks(command.substr(5)));
  } else if (StartsWith(command, "@WAIT ")) {
    if (auto n = ParseRollNumber(command.substr(6), 0, kMaxSrollWait)) {
      out.kind = SrollLine::Kind::Wait;
      out.value = *n;
    }
  } else if (StartsWith(command, "@MOJ ")) {
    if (auto n = ParseRollNumber(command.substr(5), -kMaxModeNumber, kMaxModeNumber)) {
      out.kind = SrollLine::Kind::TextFade;
      out.value = *n;
    }
  } else if (StartsWith(command, "@END")) {
    // Only the beginning is compared, so anything may follow the four characters.
    out.kind = SrollLine::Kind::End;
  }
  return out;
}

RollLine ParseRollLine(std::string_view line) {
  RollLine out;
  if (line.empty() || (line[0] != '*' && line[0] != '@')) {
    out.kind = RollLine::Kind::Text;
    out.text = std::string(line);
    return out;
  }
  // The command word: up to 10 characters, ended by a blank, tab, CR or the
  // end of the line.
  size_t end = 1;
  while (end < line.size() && end - 1 < 10 && !IsBlank(line[end])) ++end;
  const std::string_view word = line.substr(1, end - 1);
  // Drops the one character that ended the word: "@WAIT 500" gives the word "WAIT" and the rest
  // "500".
  std::string_view rest = end < line.size() ? line.substr(end + 1) : std::string_view{};
  auto number = [&](int low, int high) { return ParseRollNumber(rest, low, high); };

  if (EqualsIgnoringCase(word, "MUSIC")) {
    if (auto n = number(-kMaxRollArgument, kMaxRollArgument)) {
      out.kind = RollLine::Kind::Music;
      out.values[0] = *n;
    }
  } else if (EqualsIgnoringCase(word, "GRA")) {
    // The name ends at a blank, tab, comma or the end of the line; the mode
    // after a comma, 1 without one.
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    size_t nameEnd = 0;
    while (nameEnd < rest.size() && !IsBlank(rest[nameEnd]) && rest[nameEnd] != ',') ++nameEnd;
    std::optional<int> mode = 1;
    // Searched from the end of the name, so blanks before the comma do no harm. "PIC" gives mode 1
    // and "PIC,3" mode 3, while "PIC," has an empty number and the whole line is refused.
    const size_t comma = rest.find(',', nameEnd);
    if (comma != std::string_view::npos)
      mode = ParseRollNumber(rest.substr(comma + 1), -kMaxRollArgument, kMaxRollArgument);
    if (nameEnd > 0 && mode) {
      out.kind = RollLine::Kind::Picture;
      out.text = std::string(rest.substr(0, nameEnd));
      out.values[0] = *mode;
    }
  } else if (EqualsIgnoringCase(word, "WIN")) {
    // Four numbers; the window must lie on the screen and hold a pixel.
    int v[4];
    int found = 0;
    for (std::string_view r = rest; found < 4; ++found) {
      const size_t comma = r.find(',');
      const bool last = found == 3;
      // The first three numbers must have a comma after them and the fourth must not, so both
      // "1,2,3" and "1,2,3,4,5" stop short of four found.
      if (last != (comma == std::string_view::npos)) break;
      const auto n = ParseRollNumber(last ? r : r.substr(0, comma), 0, kRollWidth);
      if (!n) break;
      v[found] = *n;
      if (!last) r = r.substr(comma + 1);
    }
    // The numbers are left, top, right and bottom. Each was read with the width as its upper
    // limit, so the bottom still has to be checked against the height.
    if (found == 4 && v[0] < v[2] && v[2] <= kRollWidth && v[1] < v[3] && v[3] <= kRollHeight) {
      out.kind = RollLine::Kind::Window;
      std::copy(v, v + 4, out.values);
    }
  } else if (EqualsIgnoringCase(word, "PUT") || EqualsIgnoringCase(word, "ERA")) {
    if (auto n = number(0, kMaxRollArgument)) {
      out.kind = EqualsIgnoringCase(word, "PUT") ? RollLine::Kind::Put : RollLine::Kind::Erase;
      out.values[0] = *n;
    }
  } else if (EqualsIgnoringCase(word, "RESET") || EqualsIgnoringCase(word, "HOOK")) {
    out.kind = RollLine::Kind::Reset;
  } else if (EqualsIgnoringCase(word, "WAIT")) {
    if (auto n = number(0, kMaxRollWait)) {
      out.kind = RollLine::Kind::Wait;
      out.values[0] = *n;
    }
  } else if (EqualsIgnoringCase(word, "CENTER")) {
    out.kind = RollLine::Kind::Center;
    out.align = 0;
    out.verticalCentre = false;
    // Letters count wherever they stand, and others are skipped. The last X or R wins, so "XR"
    // gives 2, while Y is independent of both; no letters at all resets the alignment.
    for (char c : rest) {
      if (c == 'X' || c == 'x')
        out.align = 1;
      else if (c == 'R' || c == 'r')
        out.align = 2;
      else if (c == 'Y' || c == 'y')
        out.verticalCentre = true;
    }
  }
  return out;
}

// The first line is the period, and without a valid one the whole script is refused. Then come
// picture lines up to a line starting with "*", and after it the credits, up to the next such line
// or the end.
std::optional<EndRollScript> ParseEndRollScript(ByteSpan script) {
  const std::vector<std::string_view> lines = RollScriptLines(script);
  if (lines.empty()) return std::nullopt;
  EndRollScript out;
  const std::optional<int> period = ParseRollNumber(lines[0], 0, kMaxEndRollPeriodMs);
  if (!period) return std::nullopt;
  out.periodMs = *period;
  size_t i = 1;
  for (; i < lines.size() && !StartsWith(lines[i], "*"); ++i) {
    const std::string_view line = lines[i];
    const size_t comma = line.find(',');
    // Goes on instead of stopping when the pictures are full, because the loop still has to reach
    // the "*" line for the credits to be found.
    if (comma == std::string_view::npos || out.pictures.size() >= kMaxEndRollPictures) continue;
    const std::string_view name = TrimBlanks(line.substr(0, comma));
    // Everything after the first comma must be the number, so a line with a second comma is
    // skipped.
    const std::optional<int> row = ParseRollNumber(line.substr(comma + 1), 0, kMaxEndRollRow);
    if (name.empty() || !row) continue;
    out.pictures.push_back({std::string(name), *row});
  }
  // Steps over the "*" line. If there was none, i is already at the end and the credits stay
  // empty.
  for (++i; i < lines.size() && !StartsWith(lines[i], "*"); ++i) {
    if (out.credits.size() >= kMaxEndRollCredits) break;
    out.credits.emplace_back(lines[i]);
    // Kept in step with `credits`: the line's number in the script, counted from 1.
    out.creditLines.push_back(int(i) + 1);
  }
  return out;
}

}  // namespace vellum
