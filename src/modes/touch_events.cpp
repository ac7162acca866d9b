/*
 * Reads and evaluates the text of touch-game events without drawing or playing anything.
 * Expressions are the base: conditions evaluate one on each side of an operator, and assignments
 * store the value of one. The parsers share a position that moves through the text, and reading
 * past the end yields a zero character, which stops them. Values live in the script variables, and
 * random operands draw from the source passed in, so the order of evaluation decides which draw
 * goes where.
 */
#include "modes/touch_events.h"

#include <algorithm>
#include <climits>

#include "common/random.h"
#include "common/text_encoding.h"
#include "script/variables.h"

namespace vellum {
namespace {

// Conditions look for their operator this far ahead.
constexpr size_t kOperatorScan = 128;
// A %n has at most three digits; the "=" of an assignment comes within the
// first four characters after the "%".
constexpr size_t kVariableDigits = 3;
constexpr size_t kAssignScan = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char At(std::string_view text, size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

void SkipBlanks(std::string_view text, size_t& pos) {
  while (At(text, pos) == ' ') ++pos;
}

// Digits from `pos` (at most `maxDigits`), wrapping at 32 bits as the
// original's integers did.
int32_t ReadDigits(std::string_view text, size_t& pos, size_t maxDigits = SIZE_MAX) {
  uint32_t value = 0;
  for (size_t n = 0; n < maxDigits && IsDigit(At(text, pos)); ++n, ++pos)
    value = value * 10 + uint32_t(At(text, pos) - '0');
  return int32_t(value);
}

// Keeps the low 32 bits, going through unsigned so that nothing overflows: 2147483647 + 1 becomes
// −2147483648.
int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Reads one operand and leaves `pos` behind it. When none starts here, `found` is false and only
// blanks have been skipped, which is how the caller learns that the expression ends.
int32_t Operand(std::string_view text, size_t& pos, const Variables& vars, RandomSource& random,
                bool& found) {
  SkipBlanks(text, pos);
  const char c = At(text, pos);
  found = true;
  if (IsDigit(c)) return ReadDigits(text, pos);
  if (c == '%') {
    ++pos;
    // Digits past the third stay unread: "%1234" reads V(723) and leaves `pos` on the "4", which
    // then ends the expression.
    const int n = ReadDigits(text, pos, kVariableDigits);
    return vars.V(kTouchVariableBase + n);
  }
  if (c == 'R' || c == 'r') {
    ++pos;
    const int32_t m = ReadDigits(text, pos);
    return m <= 0 ? 0 : random.Next(m);
  }
  found = false;
  return 0;
}

}  // namespace

EventLine PrepareEventLine(std::string_view raw) {
  EventLine line;
  while (size_t(line.indent) < raw.size() && raw[size_t(line.indent)] == ' ') ++line.indent;
  line.text = Cp932UpperCase(raw.substr(size_t(line.indent)));
  return line;
}

int32_t EvaluateTouchExpression(std::string_view text, size_t& pos, const Variables& vars,
                                RandomSource& random) {
  int64_t value = 0;
  char op = '+';
  SkipBlanks(text, pos);
  if (At(text, pos) == '-') {
    // A leading minus subtracts the first operand from 0.
    op = '-';
    ++pos;
  }
  for (;;) {
    bool found = false;
    const int64_t operand = Operand(text, pos, vars, random, found);
    // A missing operand keeps the value so far, so "5+" gives 5 and an empty text gives 0.
    if (!found) break;
    // Each operator is applied as soon as its right operand is known: "2+3*4" makes 5, then 20.
    // The 64-bit steps let −2147483648 / −1 be computed before it is wrapped.
    switch (op) {
      case '+': value = Wrap(value + operand); break;
      case '-': value = Wrap(value - operand); break;
      case '*': value = Wrap(value * operand); break;
      case '/': value = operand == 0 ? 0 : Wrap(value / operand); break;
    }
    SkipBlanks(text, pos);
    const char c = At(text, pos);
    if (c != '+' && c != '-' && c != '*' && c != '/') break;
    op = c;
    ++pos;
  }
  return int32_t(value);
}

bool TestTouchCondition(std::string_view text, const Variables& vars, RandomSource& random) {
  size_t pos = 0;
  SkipBlanks(text, pos);
  if (At(text, pos) == '(') ++pos;
  bool result = false;
  for (;;) {
    const size_t scanEnd = std::min(text.size(), pos + kOperatorScan);
    size_t opPos = pos;
    while (opPos < scanEnd && std::string_view("=!<>").find(text[opPos]) == std::string_view::npos)
      ++opPos;
    if (opPos >= scanEnd) return false;  // no comparison: false
    size_t leftPos = pos;
    // The left side is evaluated before the right one, so with R on both sides it takes the first
    // random number.
    const int32_t left = EvaluateTouchExpression(text.substr(0, opPos), leftPos, vars, random);
    const char op = text[opPos];
    const char next = At(text, opPos + 1);
    size_t rightPos = opPos + 1;
    enum { Eq, Ne, Gt, Lt, Ge, Le } kind = Eq;
    if (op == '!') {
      kind = Ne;
    } else if (op == '>') {
      kind = next == '=' ? Ge : Gt;
      if (next == '=') ++rightPos;
    } else if (op == '<') {
      kind = next == '=' ? Le : Lt;
      if (next == '=') ++rightPos;
    } else if (next == '>') {
      kind = Ge;
      ++rightPos;
    } else if (next == '<') {
      kind = Le;
      ++rightPos;
    }
    const int32_t right = EvaluateTouchExpression(text, rightPos, vars, random);
    switch (kind) {
      case Eq: result = left == right; break;
      case Ne: result = left != right; break;
      case Gt: result = left > right; break;
      case Lt: result = left < right; break;
      case Ge: result = left >= right; break;
      case Le: result = left <= right; break;
    }
    pos = rightPos;
    SkipBlanks(text, pos);
    const char c = At(text, pos);
    // `result` holds the last comparison alone. That is enough, because going on past "&" means
    // all was true so far, and past "|" that the last one was false. "1=2&1=1|3=3" is false at the
    // "&"; the rest is not evaluated and draws no random numbers.
    if (c == '&') {
      if (!result) return false;
    } else if (c == '|') {
      if (result) return true;
    } else {
      return result;  // the end, ")" or anything else
    }
    ++pos;
  }
}

void RunTouchAssignment(std::string_view line, Variables& vars, RandomSource& random) {
  // line[0] is the "%".
  const size_t eq = line.substr(0, 1 + kAssignScan).find('=', 1);
  if (eq == std::string_view::npos) return;
  size_t pos = 1;
  const int n = ReadDigits(line, pos, kVariableDigits);
  size_t valuePos = eq + 1;
  vars.SetV(kTouchVariableBase + n, EvaluateTouchExpression(line, valuePos, vars, random));
}

TouchCommand MatchTouchCommand(std::string_view afterAt, std::string_view& arg) {
  // Words that take an argument include their blank, so a bare "PUT" matches nothing. The text
  // must already be upper-cased, and `arg` points into it, so it lives no longer than that text.
  static constexpr std::pair<std::string_view, TouchCommand> kWords[] = {
      {"SCRIPT ", TouchCommand::Script}, {"PUT ", TouchCommand::Put},
      {"ANIM ", TouchCommand::Anim},     {"CV ", TouchCommand::Cv},
      {"EXIT", TouchCommand::Exit},      {"GO ", TouchCommand::Go},
      {"FADE ", TouchCommand::Fade},     {"COMMON", TouchCommand::Common},
      {"WAIT ", TouchCommand::Wait},     {"ABORT", TouchCommand::Abort},
      {"ICON ", TouchCommand::Icon},     {"RCV ", TouchCommand::Rcv},
  };
  for (const auto& [word, command] : kWords) {
    if (afterAt.substr(0, word.size()) == word) {
      arg = afterAt.substr(word.size());
      return command;
    }
  }
  arg = {};
  return TouchCommand::None;
}

ConditionJump AfterFalseCondition(const std::vector<std::string>& lines, size_t index) {
  const EventLine condition = PrepareEventLine(lines[index]);
  for (size_t j = index + 1; j < lines.size(); ++j) {
    const EventLine line = PrepareEventLine(lines[j]);
    if (line.indent != condition.indent || line.text.empty()) continue;
    const char c = line.text[0];
    if (c == '}' || c == '~') return {j + 1, false};
    if (c == '{') return {j, true};
  }
  return {index + 1, false};
}

std::vector<CaptionCell> LayoutCaption(std::string_view text, int columns, int pitch) {
  static constexpr int kRightLimit = 771;
  std::vector<CaptionCell> cells;
  int column = 0, row = 0;
  // A "\n" is recognised only where a pair begins, so an odd number of single-byte characters
  // before it hides it.
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::string_view pair = text.substr(i, 2);
    if (pair == "\\n") {
      column = 0;
      ++row;
      continue;
    }
    const uint16_t code = uint16_t(uint8_t(pair[0]) << 8 | (pair.size() > 1 ? uint8_t(pair[1]) : 0));
    bool closesLine = false;
    switch (code) {
      case 0x8141: case 0x8142: case 0x8148: case 0x8149: case 0x81F4:
      case 0x829F: case 0x82C1: case 0x82E1: case 0x82E3: case 0x82E5:
        closesLine = true;
        break;
    }
    // With a pitch of 27 a line is full at 29 characters at the latest, as 27 · 28 = 756 is still
    // below the limit and 27 · 29 = 783 is not. A closing character placed past the end leaves the
    // line full, so the next ordinary one still wraps.
    const bool full = column >= columns || int64_t(pitch) * column >= kRightLimit;
    if (full && !closesLine) {
      column = 0;
      ++row;
    }
    // The cells hold views into `text`, which must outlive them.
    cells.push_back({pair, column, row});
    ++column;
  }
  return cells;
}

// Reading stops at the first character that is no digit, so "12,30" gives 12; commands with comma
// lists rely on that. The loop quits once the value passes INT_MAX, well before 64 bits could
// overflow, and the clamp does the rest.
int ParseTouchNumber(std::string_view text) {
  size_t pos = 0;
  SkipBlanks(text, pos);
  bool negative = false;
  if (At(text, pos) == '-' || At(text, pos) == '+') negative = text[pos++] == '-';
  int64_t value = 0;
  while (IsDigit(At(text, pos)) && value <= INT_MAX) value = value * 10 + (text[pos++] - '0');
  value = negative ? -value : value;
  return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace vellum
