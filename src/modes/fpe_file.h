// The touch mini-game's file ("funi/NAME.fpe", beside the archives): eight
// areas with their 17 × 17 touch grids, up to 40 pictures and one list of
// event lines per area. All integers are 32-bit little-endian, laid out in
// fixed tables; the pictures' pixels follow the tables, each picture's rows
// top to bottom, blue, green, red, without padding.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

struct FpeArea {
  static constexpr int kGridSide = 17;
  static constexpr int kGridCells = kGridSide * kGridSide;  // 289

  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t reserved = 0;  // a table the game never reads, kept for the tools
  int32_t kind = 0;      // 0 none, 1 drag, 2 click, 3 bend
  // A reacting area whose rectangle is no rectangle of the picture area
  // (AreaFault): it can never be touched. Set on reading; the tables keep
  // what the file says.
  bool disabled = false;
  // The cell at column cx, row cy is entry cx·17 + cy.
  std::array<int32_t, kGridCells> grid{};

  int32_t Cell(int cx, int cy) const { return grid[size_t(cx * kGridSide + cy)]; }
  // left ≤ x < right and top ≤ y < bottom.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct FpePicture {
  int32_t x = 0, y = 0;
  Picture pixels;  // its width and height are the table's
};

struct FpeFile {
  static constexpr int kAreas = 8;
  static constexpr int kMaxPictures = 40;
  static constexpr size_t kEventTextBytes = 8192;
  // Where the tables lie.
  static constexpr size_t kGridsOffset = 0;
  static constexpr size_t kLeftOffset = 9248;
  static constexpr size_t kTopOffset = 9280;
  static constexpr size_t kRightOffset = 9312;
  static constexpr size_t kBottomOffset = 9344;
  static constexpr size_t kReservedOffset = 9376;
  static constexpr size_t kKindOffset = 9408;
  static constexpr size_t kCountOffset = 9440;
  static constexpr size_t kPictureXOffset = 9444;
  static constexpr size_t kPictureYOffset = 9604;
  static constexpr size_t kPictureWidthOffset = 9764;
  static constexpr size_t kPictureHeightOffset = 9924;
  static constexpr size_t kEventsOffset = 10084;
  static constexpr size_t kPixelsOffset = kEventsOffset + kAreas * kEventTextBytes;  // 75620
  // The areas of a game lie on the 800 × 600 picture area; one larger than
  // that is no game's (and would size the bend buffers without bound).
  static constexpr int kMaxAreaWidth = 800;
  static constexpr int kMaxAreaHeight = 600;
  // More than 40 full-screen pictures is no game's either.
  static constexpr uintmax_t kMaxFileBytes = kPixelsOffset + 40ull * 800 * 600 * 3;

  std::array<FpeArea, kAreas> areas;
  std::vector<FpePicture> pictures;  // at most kMaxPictures
  // The event lines of each area, CP932, without their CR.
  std::array<std::vector<std::string>, kAreas> events;
};

// The event text of one area: lines end with a CR byte alone (an LF is an
// ordinary character); the text ends at its first zero byte or at the end
// of `text`; whatever follows the last CR is no line.
std::vector<std::string> SplitEventText(std::string_view text);

// What is wrong with an area of a kind that reacts (1..3) whose rectangle
// is inverted or larger than the picture area (no game's, and it would
// size the bend buffers without bound); empty when nothing is.
std::string AreaFault(const FpeArea& area);

// Reads a game file. Nothing is read outside `data`: a file that is too
// short for its tables or its pictures, a picture count above 40 or a
// negative size is refused (nullopt, `why` says which). An area with an
// AreaFault only is marked disabled: the rest of the game still plays, and
// its events (an EXIT among them) still run. Bytes after the last picture
// are not looked at.
std::optional<FpeFile> ParseFpe(ByteSpan data, std::string* why = nullptr);

// The bytes of a game file: the tables, each area's lines ended by a CR,
// and the pictures. Refused (nullopt, `why`) when an area's lines do not
// fit their 8,192 bytes, a line holds a CR or a zero byte, or there are
// more than 40 pictures.
std::optional<Bytes> EncodeFpe(const FpeFile& file, std::string* why = nullptr);

// A game's name comes from script text and must name a plain file in the
// game's "funi" folder: no "/" or "\" (checked by character, so the second
// byte of a two-byte character is no separator), no "..", no ":" (a drive
// or stream prefix), not empty. False with `why` otherwise.
bool IsPlainGameName(std::string_view cp932Name, std::string* why = nullptr);

// The file "funi/NAME.fpe" in `gameDir`. The game was made on a system whose
// file names ignore case, so neither the folder's nor the file's case
// counts. Nullopt when the name is not plain or no such regular file exists.
std::optional<std::filesystem::path> FindGameFile(const std::filesystem::path& gameDir,
                                                  std::string_view cp932Name);

}  // namespace vellum
