// The effect script: a data script named "effect" holding sections of short
// screen effects (flashes, colour fills, negative frames, window jolts).
// A section starts at a line ":NAME" and runs to the next line starting with
// ":" or the end. Its lines are comma-separated fields, their first letter
// giving the form:
//
//   F,d,Fxyz,d,Fxyzl,d …  "F" shows the composed screen, "F" + three colour
//                         digits (red first) fills the screen with a colour,
//                         and a fourth digit flashes that colour over the
//                         screen at that level
//   N,d1,d2,d3 …          a negative frame, the normal one, negative … in turn
//   S,d,x,y,x,y …         the window moved to each offset, d ms each
//
// d is the time in ms the step stays. Colour and level digits are 0-9 and
// a-f (value × 16) or g (255). This file only reads the text; running the
// steps is ScreenEffects::RunEffect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

struct EffectStep {
  enum Kind : int {
    kWindowOffset = 1,  // x, y: the window moved by (x, y) from its place
    kShowComposed = 2,  // the composed screen picture shown
    kFill = 3,          // the picture area filled with `colour`
    kFlash = 4,         // `colour` laid over the composed screen at `level`
    kNegative = 5,      // the composed screen picture with every byte inverted
  };
  int kind = kShowComposed;
  int duration = 0;   // ms the step stays
  int x = 0, y = 0;   // kWindowOffset
  Colour colour = 0;  // kFill, kFlash (0xBBGGRR)
  int level = 0;      // kFlash: 0..255
  bool operator==(const EffectStep&) const = default;
};

// A section produces at most this many steps; the rest are cut.
inline constexpr size_t kMaxEffectSteps = 200;

enum class EffectRead {
  kOk,         // the section's steps (possibly none)
  kNoSection,  // no line ":NAME": nothing happens
  kMalformed,  // a duration, offset or level is not a number: nothing runs
};

// Where a malformed section went wrong, for the --verbose note.
struct EffectFault {
  int lineNumber = 0;  // 1-based, counted from the script's start
  std::string line;    // the line as written (CP932)
  std::string field;   // the field that is not a number (upper-cased)
};

// Reads section `name` (compared without case) of the effect script
// `script` (NUL-ended CP932 lines; bytes after the last NUL count as one
// more line) into `steps`. F fields of a length other than 1, 4 or 5 add
// no step. On kMalformed, `fault` (if given) says where, and `steps` is empty.
EffectRead ReadEffectSection(ByteSpan script, std::string_view name, std::vector<EffectStep>& steps,
                             EffectFault* fault = nullptr);

// A level digit: 0-9 and a-f (either case) give value × 16, g gives 255;
// -1 for anything else.
int EffectLevelDigit(char c);

}  // namespace vellum
