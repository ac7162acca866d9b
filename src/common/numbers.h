// Numbers as the game's scripts and data write them, read the same way by
// every part that takes a number from text (commands, pictures, objects).
#pragma once

#include <string_view>

namespace vellum {

// A decimal number as the script's commands read it: leading blanks, an
// optional sign, then digits up to the first other byte (none: 0). Values
// beyond the 32-bit range stop at its ends.
int ParseNumber(std::string_view text);

}  // namespace vellum
