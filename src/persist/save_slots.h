// Save slots: one file per slot holding the whole play state at a step of
// the script (variables, the interpreter's place and call stack, the page
// on screen, the backlog, the pictures by name, the music) and a 160 × 120
// thumbnail of the scene. Slot n lives in <save dir>/save/saveNN.dat;
// slot 99 is the quick-save slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/text_encoding.h"

namespace vellum {

class Engine;

// The file layout, byte offsets from the file's start.
namespace slot_layout {
inline constexpr size_t kHeader = 0;          // 128: date, title, comment
inline constexpr size_t kHeaderTextEnd = 94;  // the date and title end here
inline constexpr size_t kComment = 96;        // 32: the player's comment
inline constexpr size_t kCommentSize = 32;
inline constexpr size_t kFFlags = 128;        // 128
inline constexpr size_t kKeptBlock = 256;     // 1024
inline constexpr size_t kV = 1280;            // 1000 × int32
inline constexpr size_t kS = 5280;            // 200 × int32
inline constexpr size_t kReadMarks = 6080;    // 10240
inline constexpr size_t kTFlags = 16320;      // 1250
inline constexpr size_t kState = 17570;       // 64 × int32
inline constexpr size_t kLineLog = 17826;     // 200 × 70
inline constexpr size_t kLineBuffer = 31826;  // 2048
inline constexpr size_t kNames = 33874;       // 1024
inline constexpr size_t kNameTable = 34898;   // 640
inline constexpr size_t kPageChars = 35538;   // 2000
inline constexpr size_t kPageAttrs = 37538;   // 2000
inline constexpr size_t kPageRing = 39538;    // 20 × 2000
inline constexpr size_t kPageS023 = 79538;    // 20 × int32
inline constexpr size_t kPageNames = 79618;   // 20 × 128
inline constexpr size_t kPageVoices = 82178;  // 20 × 256
inline constexpr size_t kPageFull = 87298;    // 20 × int32
inline constexpr size_t kThumbnail = 87378;   // 160 × 120 × 3, blue-green-red, top row first
inline constexpr size_t kFileSize = 144978;
inline constexpr int kThumbWidth = 160;
inline constexpr int kThumbHeight = 120;
}  // namespace slot_layout

// The interpreter-state integers by index.
enum SlotState : int {
  kStCallDepth = 0,
  kStCallReturns = 1,  // 1..9
  kStWindowShown = 10,
  kStWaitTicks = 11,
  kStCharDelay = 12,
  kStTextWait = 13,
  kStEngineMode = 14,
  kStNoUpdateMark = 15,
  kStSpareFlag = 16,
  kStTextCol = 17,
  kStTextRow = 18,
  kStCharSize = 19,
  kStTextColour = 20,
  kStLogLineCount = 21,
  kStLogWritePos = 22,
  kStScriptRunning = 23,
  kStLineDone = 24,
  kStLineStart = 25,
  kStResumeOffset = 26,
  kStScriptLength = 27,
  kStLinePos = 28,
  kStFullScreenText = 29,
  kStPageCount = 30,
  kStWindowEmpty = 32,
  kStTranslated = 33,  // 1: made with a translation (its text is UTF-8)
  kStateCount = 64,
};

// Everything a slot file holds, decoded. Text fields are CP932 (UTF-8 in a
// slot made with a translation), cut at their first zero or their field's
// end.
struct SlotContents {
  std::string headerText;  // date, two blanks, title (and "(Map)")
  std::string comment;
  std::array<uint8_t, 128> fFlags{};
  std::array<uint8_t, 1024> keptBlock{};
  std::array<int32_t, 1000> v{};
  std::array<int32_t, 200> s{};
  std::array<uint8_t, 10240> readMarks{};
  std::array<uint8_t, 1250> tFlags{};
  std::array<int32_t, kStateCount> state{};
  std::array<uint8_t, 14000> lineLog{};
  std::array<uint8_t, 2048> lineBuffer{};
  // The names block.
  std::array<std::string, 9> callNames;
  std::string scriptName, loadedName, backgroundName, characterText, reserved,
      recordedSceneName, loopingEffect, lastVoice, nameBuffer;
  std::array<uint8_t, 640> nameTable{};
  std::array<uint8_t, 2000> pageChars{}, pageAttrs{};
  std::array<uint8_t, 40000> pageRing{};
  std::array<int32_t, 20> pageS023{}, pageFullScreen{};
  std::array<std::string, 20> pageNames, pageVoices;
  std::vector<uint8_t> thumbnail = std::vector<uint8_t>(160 * 120 * 3);
};

// The file's bytes for `contents`: exactly slot_layout::kFileSize. Text
// longer than its field is cut (a character is never split) so that the
// field keeps its terminating zero.
Bytes EncodeSlot(const SlotContents& contents);
// Reads a slot file. Anything but exactly kFileSize bytes is refused with
// the reason in `why`.
std::optional<SlotContents> DecodeSlot(ByteSpan file, std::string* why);
// The header's first 94 bytes: "%04d/%02d/%02d %02d:%02d:%02d  %s" cut at
// byte 94, then "(Map)" after the cut when `onMap`.
std::string SlotHeaderText(const std::tm& when, std::string_view title, bool onMap,
                           TextCodec codec = TextCodec::Cp932);

class SaveSlots {
 public:
  static constexpr int kQuickSlot = 99;
  static constexpr int kMaxSlot = 99;

  explicit SaveSlots(Engine& engine);

  // Writes slot `n` (1..99), with `comment` in the same write when given.
  // A silent save (from the dialog) plays no sound, shows no notice and
  // leaves auto play on. False when the file could not be written: the
  // player is told in the window, and the old file is left as it was.
  bool SaveSlot(int n, bool silent, std::optional<std::string_view> comment = std::nullopt);
  // Restores the state from slot `n`. Nothing happens (false) when the
  // file is missing; a file that cannot be played on from (not a whole
  // slot, its scripts missing, a wait that would never end) is refused,
  // with the player told in the window.
  bool LoadSlot(int n, bool silent);
  // Slot `n` read and checked as a load would (the player told when it is
  // refused); nullopt when it cannot be loaded or is not there.
  std::optional<SlotContents> ReadForLoading(int n);
  // Slot 99 with its comment "Quick Save".
  void QuickSave();
  // Whether the play state now is one a slot can hold: normal play, or the
  // map screen (its slot enters the map again). An extra mode's screen, or
  // a scene the touch game called and waits to go on after, keeps state no
  // slot has room for; loading would skip the mode.
  bool StateCanBeSaved() const;
  // The comment field (at most 30 bytes of CP932).
  bool WriteSlotComment(int n, std::string_view text);

  std::filesystem::path SlotFile(int n) const;
  // The numbers of the slot files that exist.
  std::vector<int> ExistingSlots() const;

  // The state as a slot would hold it now (the thumbnail included).
  SlotContents Capture() const;
  // Loading's steps once the file has been read whole and checked: every
  // number from the file is kept within what the engine can hold.
  void Restore(const SlotContents& c);
  // Why the story could not go on from `c` (empty: it can): a script it
  // continues in or returns to is missing, or it waits longer than any
  // scene does.
  std::string Unplayable(const SlotContents& c) const;

  // The longest script wait or character delay a slot may hold: an hour of
  // 55 ms ticks. No scene waits that long; a slot that does would leave the
  // story standing still for good.
  static constexpr int32_t kMaxWaitTicks = 3600 * 1000 / 55;

 private:
  Engine& engine_;
  // The block a slot keeps and gives back unchanged.
  std::array<uint8_t, 1024> keptBlock_{};
};

}  // namespace vellum
