#include "script/expression.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "common/text_encoding.h"

namespace vellum {
namespace {

// A byte of `text`, with the end of the view read as the NUL that ends a
// script text.
uint8_t At(std::string_view text, size_t pos) {
  return pos < text.size() ? static_cast<uint8_t>(text[pos]) : 0;
}

std::string_view From(std::string_view text, size_t pos) {
  return text.substr(std::min(pos, text.size()));
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool IsTerminator(uint8_t c) {
  switch (c) {
    case 0:
    case '!':
    case '&':
    case ',':
    case ';':
    case '<':
    case '=':
    case '>':
    case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

// Exactly `count` decimal digits at `pos`; -1 when there are fewer or a
// non-digit stands among them.
int ReadIndex(std::string_view text, size_t pos, int count) {
  int value = 0;
  for (int k = 0; k < count; ++k) {
    uint8_t c = At(text, pos + k);
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One step of the left-to-right arithmetic. Unsigned operations give the
// 32-bit wrap-around the scripts rely on without undefined behaviour.
int32_t Apply(uint8_t op, int32_t a, int32_t x) {
  const uint32_t ua = uint32_t(a), ux = uint32_t(x);
  switch (op) {
    case '+':
      return int32_t(ua + ux);
    case '-':
      return int32_t(ua - ux);
    case '*':
      return int32_t(ua * ux);
    case '/':
      if (x == 0) return 0;
      // The one quotient that does not fit wraps instead of trapping.
      if (x == -1) return int32_t(0u - ua);
      return a / x;
    case '%':
      if (x == 0 || x == -1) return 0;
      return a % x;
    case '&':
      return a & x;
    case '|':
      return a | x;
    case 'X':
      return a ^ x;
  }
  return 0;
}

int OperandDigits(uint8_t letter) {
  switch (letter) {
    case 'G':
      return 1;
    case 'T':
      return 4;
    default:
      return 3;
  }
}

std::string UnexpectedByte(uint8_t c) {
  if (c >= 'a' && c <= 'z') return "lower-case \"" + std::string(1, char(c)) + "\" is not an operand";
  if (c == ' ') return "a blank is not allowed";
  if (c > ' ' && c < 0x7F) return "\"" + std::string(1, char(c)) + "\" is not allowed";
  return "a character other than digits, operands and operators";
}

}  // namespace

int32_t Evaluate(std::string_view text, const Variables& vars, RandomSource& random,
                 ExpressionFault* fault) {
  // Every syntax error gives 0; the check form also learns why.
  auto invalid = [&](std::string reason) {
    if (fault) fault->reason = std::move(reason);
    return 0;
  };
  int32_t acc = 0;
  uint8_t op = '+';
  int32_t x = 0;
  size_t i = 0;
  while (true) {
    const uint8_t c = At(text, i);
    if (IsDigit(c)) {
      x = int32_t(uint32_t(x) * 10u + uint32_t(c - '0'));
      ++i;
      continue;
    }
    if (IsTerminator(c)) return Apply(op, acc, x);
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case '%':
        acc = Apply(op, acc, x);
        op = c;
        x = 0;
        ++i;
        continue;
      case '_': {
        const uint8_t second = At(text, i + 1);
        if (second != '&' && second != '|' && second != 'X')
          return invalid("\"_\" is not followed by &, | or X");
        acc = Apply(op, acc, x);
        op = second;
        x = 0;
        i += 2;
        continue;
      }
      case 'V':
      case 'S':
      case 'G':
      case 'P':
      case 'F':
      case 'E':
      case 'T': {
        const int digits = OperandDigits(c);
        const int index = ReadIndex(text, i + 1, digits);
        if (index < 0)
          return invalid("\"" + std::string(1, char(c)) + "\" needs " + std::to_string(digits) +
                         (digits == 1 ? " digit" : " digits"));
        switch (c) {
          case 'V':
            x = vars.V(index);
            break;
          case 'S':
            x = vars.S(index);
            break;
          case 'G':
            x = vars.G(index);
            break;
          case 'P':
            x = vars.Value(vars.V(index));
            break;
          case 'F':
            x = vars.TestFlag(FlagSet::F, index);
            break;
          case 'E':
            x = vars.TestFlag(FlagSet::E, index);
            break;
          case 'T':
            x = vars.TestFlag(FlagSet::T, index);
            break;
        }
        i += 1 + digits;
        continue;
      }
      case 'R': {
        int digits = 0;
        int n = 0;
        while (digits < 6 && IsDigit(At(text, i + 1 + digits))) {
          n = n * 10 + (At(text, i + 1 + digits) - '0');
          ++digits;
        }
        if (digits == 0) return invalid("\"R\" needs a number");
        // Random modulo zero has no meaning; it is worth 0 and draws nothing.
        x = n == 0 ? 0 : random.Next(32768) % n;
        i += 1 + digits;
        continue;
      }
      default:
        return invalid(UnexpectedByte(c));
    }
  }
}

namespace {

// The condition reader shared by TestCondition and CheckCondition. With
// `fault` it is the check form: every comparison is evaluated (no
// short-circuit) and the first syntax fault is recorded.
bool WalkCondition(std::string_view text, const Variables& vars, RandomSource& random,
                   ExpressionFault* fault) {
  constexpr size_t kMaxConditionLength = 100;
  std::string cond;
  size_t i = (At(text, 0) == '(') ? 1 : 0;
  for (; cond.size() < kMaxConditionLength; ++i) {
    uint8_t c = At(text, i);
    if (c == 0 || c == ')') break;
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    cond.push_back(char(c));
  }

  const std::string_view s = cond;
  auto isComparisonSet = [](uint8_t c) {
    return c == 0 || c == '!' || c == '&' || c == ',' || c == '<' || c == '=' || c == '>' ||
           c == '|';
  };
  auto skipToSet = [&](size_t pos) {
    while (!isComparisonSet(At(s, pos))) ++pos;
    return pos;
  };
  // Only the first fault is kept.
  auto evaluate = [&](size_t pos) {
    ExpressionFault found;
    const int32_t value = Evaluate(From(s, pos), vars, random, fault ? &found : nullptr);
    if (fault && fault->reason.empty() && !found.reason.empty()) *fault = std::move(found);
    return value;
  };

  size_t pos = 0;
  bool anyResult = false;
  while (true) {
    const int32_t left = evaluate(pos);
    pos = skipToSet(pos);
    const uint8_t comparison = At(s, pos);
    // The operand ran to the end: no comparison, and nothing follows.
    if (comparison == 0) {
      if (fault && fault->reason.empty())
        fault->reason = "no comparison, so the condition is always false";
      return false;
    }
    ++pos;
    const bool orEqual = At(s, pos) == '=';
    if (orEqual) ++pos;
    const int32_t right = evaluate(pos);
    pos = skipToSet(pos);

    bool result = false;
    switch (comparison) {
      case '=':
        result = left == right;
        break;
      case '!':
        result = left != right;
        break;
      case '<':
        result = orEqual ? left <= right : left < right;
        break;
      case '>':
        result = orEqual ? left >= right : left > right;
        break;
      default:
        result = false;
        break;
    }

    const uint8_t connector = At(s, pos);
    if (fault) {
      // The check form reads every comparison.
      anyResult = anyResult || result;
      if (connector == 0) return anyResult;
      ++pos;
      continue;
    }
    if (connector == 0) return result;
    if (connector == '&' && !result) return false;
    if (connector == '|' && result) return true;
    ++pos;  // any other connector: the next comparison replaces this result
  }
}

void RunAssignments(std::string_view text, Variables& vars, RandomSource& random,
                    const MenuVariableChanged& menuChanged, ExpressionFault* fault);

}  // namespace

bool TestCondition(std::string_view text, const Variables& vars, RandomSource& random) {
  return WalkCondition(text, vars, random, nullptr);
}

void Assign(std::string_view text, Variables& vars, RandomSource& random,
            const MenuVariableChanged& menuChanged) {
  RunAssignments(text, vars, random, menuChanged, nullptr);
}

namespace {

void RunAssignments(std::string_view text, Variables& vars, RandomSource& random,
                    const MenuVariableChanged& menuChanged, ExpressionFault* fault) {
  // Drop blanks, tabs and the ideographic space, walking by characters so
  // that a trail byte is never taken for the start of one.
  std::string packed;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = uint8_t(text[i]);
    if (c == 0) break;
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < text.size() && text[i + 1] != 0) {
      if (!(c == 0x81 && uint8_t(text[i + 1]) == 0x40)) packed.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    packed.push_back(char(c));
    ++i;
  }
  const std::string upper = Cp932UpperCase(packed);
  const std::string_view s = upper;

  size_t pos = 0;
  while (true) {
    const uint8_t target = At(s, pos);
    const int digits = OperandDigits(target);
    const int index = ReadIndex(s, pos + 1, digits);
    // Letter, index, one separator byte (whatever it is), then the value.
    const size_t valueStart = pos + 1 + size_t(digits) + 1;
    const bool isTarget = target == 'V' || target == 'S' || target == 'G' || target == 'P' ||
                          target == 'F' || target == 'E' || target == 'T';
    if (fault && fault->reason.empty() && pos < s.size()) {
      if (!isTarget)
        fault->reason = UnexpectedByte(target) + " as an assignment's target";
      else if (index < 0)
        fault->reason = "the target \"" + std::string(1, char(target)) + "\" needs " +
                        std::to_string(digits) + (digits == 1 ? " digit" : " digits");
      else if (valueStart > s.size())
        fault->reason = "no value to assign";
      else if (At(s, valueStart - 1) != '=')
        fault->reason = "\"=\" expected after the target";
    }
    if (valueStart > s.size()) return;  // no separator: nothing to assign
    ExpressionFault found;
    const int32_t value = Evaluate(From(s, valueStart), vars, random, fault ? &found : nullptr);
    if (fault && fault->reason.empty() && !found.reason.empty()) *fault = std::move(found);

    if (index >= 0) {
      switch (target) {
        case 'V':
          vars.SetV(index, value);
          break;
        case 'S':
          vars.SetS(index, value);
          if ((index == 0 || index == 28) && menuChanged) menuChanged();
          break;
        case 'G':
          vars.SetG(index, value);
          break;
        case 'P':
          vars.SetValue(vars.V(index), value);
          break;
        case 'F':
        case 'E':
        case 'T': {
          const FlagSet set = target == 'F' ? FlagSet::F : target == 'E' ? FlagSet::E : FlagSet::T;
          if (value == 0)
            vars.ClearFlag(set, index);
          else if (value == 1)
            vars.SetFlag(set, index);
          break;
        }
        default:
          break;  // not a variable: nothing is stored
      }
    }

    const size_t next = s.find(';', valueStart);
    if (next == std::string_view::npos) return;
    pos = next + 1;
  }
}

}  // namespace

namespace {

// The check forms run the engine's own readers over scratch variables, so
// that lint and engine can never disagree on what is a fault.
template <typename Read>
std::optional<ExpressionFault> CheckWith(Read read) {
  const auto vars = std::make_unique<Variables>();
  RandomSource random;
  ExpressionFault fault;
  read(*vars, random, &fault);
  if (fault.reason.empty()) return std::nullopt;
  return fault;
}

}  // namespace

std::optional<ExpressionFault> CheckExpression(std::string_view text) {
  return CheckWith([&](Variables& vars, RandomSource& random, ExpressionFault* fault) {
    Evaluate(text, vars, random, fault);
  });
}

std::optional<ExpressionFault> CheckCondition(std::string_view text) {
  return CheckWith([&](Variables& vars, RandomSource& random, ExpressionFault* fault) {
    WalkCondition(text, vars, random, fault);
  });
}

std::optional<ExpressionFault> CheckAssignments(std::string_view text) {
  return CheckWith([&](Variables& vars, RandomSource& random, ExpressionFault* fault) {
    RunAssignments(text, vars, random, nullptr, fault);
  });
}

}  // namespace vellum
