/*
 * Parses a leading decimal integer, ignoring whatever follows it and giving 0 when there are no
 * digits.
 */
#include "common/numbers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vellum {

int ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Digits saturate at INT_MAX + 1, so long input cannot overflow and "-2147483648" still gives
  // INT_MIN.
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT_MAX) + 1);
  if (negative) value = -value;
  return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace vellum
