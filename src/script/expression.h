// The script expression language: values, conditions and assignment lists.
// Every error is silent: an invalid expression is worth 0, an invalid
// assignment stores nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/random.h"
#include "script/variables.h"

namespace vellum {

// Evaluates an expression strictly left to right (no precedence, no
// parentheses) in 32-bit wrapping arithmetic. Reading stops at a
// terminator (NUL, the end of `text`, or one of ! & , ; < = > ] |); any other
// unexpected byte makes the whole expression 0. Operand letters are upper
// case only. `R`n draws from `random`.
// With `fault`, the first syntax error that made the value 0 is recorded
// there (it is left untouched when there is none).
struct ExpressionFault {
  std::string reason;
};
int32_t Evaluate(std::string_view text, const Variables& vars, RandomSource& random,
                 ExpressionFault* fault = nullptr);

// Evaluates a condition: an optional "(" and the text up to ")" (at most 100
// characters, blanks dropped, a..z upper-cased), then comparisons joined by
// & and | with short-circuit, strictly left to right and without grouping.
bool TestCondition(std::string_view text, const Variables& vars, RandomSource& random);

// Called after S000 or S028 was assigned: those steer the menu bar.
using MenuVariableChanged = std::function<void()>;

// Runs an assignment list "target=expression;target=expression...". Blanks,
// tabs and ideographic spaces are removed and the text upper-cased first.
void Assign(std::string_view text, Variables& vars, RandomSource& random,
            const MenuVariableChanged& menuChanged = nullptr);

// The check forms of the three readers above, for the script lint: the same
// code runs over scratch variables and reports the first syntax fault
// instead of quietly giving 0 or storing nothing. A condition is walked to
// its end without short-circuit, and one without any comparison (always
// false) counts as a fault too.
std::optional<ExpressionFault> CheckExpression(std::string_view text);
std::optional<ExpressionFault> CheckCondition(std::string_view text);
std::optional<ExpressionFault> CheckAssignments(std::string_view text);

}  // namespace vellum
