// The touch mini-game's event language, free of the engine: expressions,
// conditions, assignments, the commands' words and the search a false
// condition makes. Inside events %n is the script variable V(600 + n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

class RandomSource;
class Variables;

// The variable behind %n.
inline constexpr int kTouchVariableBase = 600;

// A line as it runs: upper-cased (by character, so that the second byte of a
// two-byte character stays), its leading blanks removed and counted.
struct EventLine {
  int indent = 0;
  std::string text;
};
EventLine PrepareEventLine(std::string_view raw);

// An expression from `pos`, read left to right without precedence: decimal
// numbers, %n (n up to three digits) and R or r followed by m (a random
// number 0..m-1, 0 when m is 0) joined by + - * / (division truncates, by 0
// gives 0); blanks are skipped, a leading "-" subtracts from 0, any other
// character ends it. `pos` is left on that character. Arithmetic wraps at
// 32 bits.
int32_t EvaluateTouchExpression(std::string_view text, size_t& pos, const Variables& vars,
                                RandomSource& random);

// A condition: an optional "(", then comparisons joined by "&" and "|",
// each decided as soon as it can be (left to right, no precedence). The
// operators: = ! > < >= => <= =<; the right side starts right after the
// operator, so "==" and "!=" compare with 0. A comparison without an
// operator in the next 128 characters is false.
bool TestTouchCondition(std::string_view text, const Variables& vars, RandomSource& random);

// "%n=expression" (the "=" within the first four characters after the "%"):
// V(600 + n) = the value. A line without that "=" does nothing.
void RunTouchAssignment(std::string_view line, Variables& vars, RandomSource& random);

// The "@" commands, matched as prefixes in this order (the first wins).
enum class TouchCommand { None, Script, Put, Anim, Cv, Exit, Go, Fade, Common, Wait, Abort, Icon, Rcv };
// `afterAt` is the line after its "@"; `arg` gets the text after the word.
TouchCommand MatchTouchCommand(std::string_view afterAt, std::string_view& arg);

// Where a false condition at `index` sends execution: the following lines
// are searched for one of the same indentation starting with "}" or "~"
// (go on after it) or "{" (that condition is tested next); other lines are
// passed over. With none, the lines after the condition run anyway.
struct ConditionJump {
  size_t next = 0;
  bool testCondition = false;  // `next` is a "{" line to test
};
ConditionJump AfterFalseCondition(const std::vector<std::string>& lines, size_t index);

// Where each character of a caption goes: the text is taken two bytes at a
// time; the two characters "\n" start a new line; a line is full after
// `columns` characters or once pitch × column reaches 771, and the next
// character then starts a new line, unless it is one of 、。？！♪ぁっゃゅょ,
// which still go at the end of the full line.
struct CaptionCell {
  std::string_view bytes;  // two bytes (the second 0 past the text's end)
  int column = 0, row = 0;
};
std::vector<CaptionCell> LayoutCaption(std::string_view text, int columns, int pitch);

// A decimal number as the commands read their arguments: blanks, an
// optional sign, digits (none: 0); stops at the 32-bit ends.
int ParseTouchNumber(std::string_view text);

}  // namespace vellum
