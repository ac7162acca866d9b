// Readers of the three roll scripts: the staff roll's "@" lines, the
// slide-show roll's "*"/"@" commands and the credit column "endroll". They
// take script bytes as they come from the archive, read nothing past them,
// and refuse a value out of its range (the line then does nothing).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vellum {

// A line is cut here, as the interpreter cuts its own lines.
inline constexpr size_t kMaxRollLineBytes = 2047;

// The lines of a data script: each ended by a NUL, and any bytes after the
// last NUL one more line; every line cut at kMaxRollLineBytes.
std::vector<std::string_view> RollScriptLines(ByteSpan script);

// A whole decimal number (optional sign, digits, nothing else but trailing
// blanks, tabs or CR) within [low, high]; nullopt otherwise.
std::optional<int> ParseRollNumber(std::string_view text, int low, int high);

// --- The staff roll (`sroll`) ---------------------------------------------

struct SrollLine {
  enum class Kind {
    OpenBlock,   // "{": a new text block
    CloseBlock,  // "}": render the block
    Text,        // a line of the block
    Picture,     // "@GRA " name
    Wait,        // "@WAIT " tenths of a second, added to the total
    TextFade,    // "@MOJ " mode
    End,         // "@END"
    None,        // an "@" line no command matches, or a refused value
  };
  Kind kind = Kind::None;
  std::string text;  // the text line, or the picture name (upper case)
  int value = 0;     // the wait or the text-fade mode
};

// One wait may ask for at most a day; a block for at most this many lines
// (more could never show: 17 lines of 36 pixels already pass the screen).
inline constexpr int kMaxSrollWait = 864000;
inline constexpr int kMaxSrollBlockLines = 32;

SrollLine ParseSrollLine(std::string_view line);

// --- The slide-show roll (`roll`) -----------------------------------------

struct RollLine {
  enum class Kind {
    Text,     // not a command: a line of the text block
    Music,    // MUSIC n
    Picture,  // GRA name[,mode]
    Window,   // WIN x1,y1,x2,y2
    Put,      // PUT n
    Erase,    // ERA n
    Reset,    // RESET, HOOK: the time base
    Wait,     // WAIT n (tenths of a second after the time base)
    Center,   // CENTER flags
    Other,    // a command word that means nothing, or a refused value
  };
  Kind kind = Kind::Other;
  std::string text;  // the text line, or the picture name
  int values[4] = {0, 0, 0, 0};
  // CENTER: horizontal alignment 0 left, 1 centre, 2 right; vertical centring.
  int align = 1;
  bool verticalCentre = true;
};

inline constexpr int kRollWidth = 800;
inline constexpr int kRollHeight = 600;
inline constexpr int kMaxRollWait = 864000;
// Picture modes and music numbers are passed on; these only keep the
// arithmetic after them sane.
inline constexpr int kMaxRollArgument = 1000000;

RollLine ParseRollLine(std::string_view line);

// --- The credit column ("endroll") ----------------------------------------

struct EndRollPicture {
  std::string name;
  int row = 0;  // in units of 32 pixels of scrolling
};

struct EndRollScript {
  int periodMs = 0;
  std::vector<EndRollPicture> pictures;
  std::vector<std::string> credits;
  std::vector<int> creditLines;  // each credit's line number in the script, from 1
};

inline constexpr int kMaxEndRollPeriodMs = 1000;
inline constexpr int kMaxEndRollRow = 100000;
inline constexpr size_t kMaxEndRollPictures = 64;
// 2,048 lines scroll for over 30,000 frames; a longer column is cut there.
inline constexpr size_t kMaxEndRollCredits = 2048;

// Nullopt when the first line is not a frame period within range: the roll
// then does nothing, as without its script.
std::optional<EndRollScript> ParseEndRollScript(ByteSpan script);

}  // namespace vellum
