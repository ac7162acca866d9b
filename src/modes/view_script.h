// The reader of the viewer's description script "view": sections of a
// header (screen type, page pictures, thumbnail size, slot places, the
// three buttons) followed by one block per page ("set") naming what each
// slot holds. The script is game data: the reader takes its bytes as they
// come, reads nothing past them, and keeps every number inside the tables
// it indexes (a value out of range is clamped, or its line refused).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/text_encoding.h"
#include "graphics/picture.h"

namespace vellum {

inline constexpr int kViewSlots = 30;         // slots 1..30 on every page
inline constexpr int kViewMaxSets = 20;       // pages of one section
inline constexpr int kViewMaxSlotNames = 50;  // pictures of one gallery slot
// A set block ends at its "}" or after this many lines, whichever comes
// first; a longer block runs on into the next one.
inline constexpr int kViewBlockLines = 31;
// The CG seen marks number this many pictures.
inline constexpr int kMaxCgPictures = 2000;

// Screen types.
inline constexpr int kViewGallery = 0;
inline constexpr int kViewSceneReplay = 1;
inline constexpr int kViewMusicRoom = 2;
inline constexpr int kViewMusicPlayer = 3;

// NEXT, PREV, EXIT: x1 <= x < x2, y1 <= y < y2; all -1 is never hit.
struct ViewButton {
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  bool Contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
  Rect Area() const { return {x1, y1, x2 - x1, y2 - y1}; }
  bool operator==(const ViewButton&) const = default;
};

// One slot line of a set block, upper-cased: the slot number and the
// comma-separated fields of its value (empty fields dropped, at most
// kViewMaxSlotNames).
struct ViewSlotLine {
  int slot = 0;  // 0..kViewSlots; slot 0 is listed but never shown
  std::vector<std::string> fields;
  // The value from the first comma on is kept whole for the scene
  // replay's title, which may itself hold commas. A translation's (UTF-8)
  // is kept as written, so that its titles show as the translator wrote
  // them.
  std::string value;
  int line = 0;  // the script line it was read from, from 1
};

struct ViewSet {
  std::array<std::string, 3> gra;  // page, hover layer, thumbnail sheet
  bool hasGra = false;
  std::vector<ViewSlotLine> slots;  // in the order they appear
};

struct ViewSection {
  int type = kViewGallery;
  std::string plate;
  int thumbWidth = 0, thumbHeight = 0;
  // Indexed by slot number; [0] unused.
  std::array<int, kViewSlots + 1> slotX{}, slotY{};
  ViewButton next, prev, exit;
  // The header's SET, within 0..kViewMaxSets; `sets` holds that many
  // blocks (fewer when the script ends first). Set 0 takes the header's
  // GRA unless its block names its own.
  int setCount = 0;
  std::vector<ViewSet> sets;
  std::array<std::string, 3> headerGra;
};

// The section ":" + `name` (compared in upper case) of a "view" script;
// nullopt when there is none.
std::optional<ViewSection> ReadViewSection(ByteSpan script, std::string_view name,
                                           TextCodec codec = TextCodec::Cp932);

// The gallery's picture list: every field of every slot line of every set,
// in order, at most kMaxCgPictures names.
std::vector<std::string> CgPictureList(const ViewSection& section);

// A slot line of a scene replay: event flag, script, title.
struct ReplaySlot {
  int eventFlag = 0;  // 0..1023
  std::string script;
  std::string title;
};
// Refused (nullopt) when the flag is not a number in 0..1023 or the
// script name is empty or longer than a script name field holds.
// The script name is upper-cased; the title is the value's (see
// ViewSlotLine::value).
std::optional<ReplaySlot> ParseReplaySlot(const ViewSlotLine& line,
                                          TextCodec codec = TextCodec::Cp932);

}  // namespace vellum
