// Choice lists, click maps and switches. A list or map reads its answers
// from the blocks that follow the command: lines "{" + text (with an
// optional "(condition)"), each followed by its block, the whole list
// closed by one line "}".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

class Engine;
class JsonWriter;

// One entry of a click map as the data script "map" gives it.
struct ClickMapEntry {
  std::string text;  // CP932, at most 64 bytes
  Rect rect;
};

// The entries of the map `name` in the data script "map": the first ":"
// followed by the name, a line with the count (at most 32), then one line per
// entry. A name that is not there gives no entries.
std::vector<ClickMapEntry> ReadClickMapEntries(ByteSpan map, std::string_view name);
// Whether ReadClickMapEntries finds the map `name` at all.
bool HasClickMap(ByteSpan map, std::string_view name);

class Choices {
 public:
  static constexpr int kMaxEntries = 32;
  static constexpr int kMaxTextBytes = 64;
  static constexpr int kRowHeight = 42;
  static constexpr int kHistorySize = 4096;

  explicit Choices(Engine& engine) : engine_(engine) {}

  // The `select` command: the answers from the blocks that follow.
  void BuildChoiceList();
  // The `clickmap` command: the entries of `name` in the data script "map",
  // with the answers that follow the command.
  void BuildClickMap(std::string_view name);
  // The `switch` command (empty name: the blocks that follow).
  void Switch(std::string_view name);

  // Pointer moves while a list or map waits.
  void ChoiceHover(int x, int y);
  void ClickMapHover(int x, int y);
  // A press while a list or map waits (button 0 left, 1 right).
  void AnswerChoice(int button);

  int Count() const { return count_; }
  // 1-based; 0 none; -1 right after building.
  int Highlighted() const { return highlighted_; }
  // The choice box (window mode).
  Rect Box() const { return {boxLeft_, boxTop_, boxWidth_, kRowHeight * count_}; }
  std::string_view Text(int entry) const { return entries_[size_t(entry - 1)].text; }

  // The recorded answers of the choice history (S151..S153 count them).
  const std::array<uint8_t, kHistorySize>& History() const { return history_; }
  std::array<uint8_t, kHistorySize>& History() { return history_; }

  // "choices": count, highlighted, texts (UTF-8).
  void WriteDump(JsonWriter& json) const;

 private:
  struct Entry {
    std::string text;  // CP932, at most 64 bytes
    int target = 0;    // script offset to continue at
    bool enabled = true;
    Rect rect;         // x1, y1 to x2, y2 as a rectangle (maps, full-screen text)
    int labelLeft = 0, labelRight = 0, labelTop = 0;
  };

  // Reads the answer line at `offset` of the main script: its text with
  // string variables put in, and whether its condition (if any) holds.
  bool ReadAnswerLine(int offset, std::string& text) const;
  // Reads the answer lines that follow the command: for each, its number
  // (0-based), its text, whether its condition holds and its target.
  void ForEachAnswer(const std::function<void(int, std::string&, bool, int)>& answer);
  void DrawChoiceBox();
  void DrawAnswerText(Picture& picture, const std::string& text, int x, int y) const;
  void RedrawFullScreenAnswers();
  void PlaceLabel(Entry& entry) const;
  void ShowClickMapLabel(const Entry& entry);
  void CopyBoxRow(int entry, bool highlighted);
  void FlashChosenRow(bool replayed);
  void PlayNamedFromString(int stringVariable, const char* fallback);

  Engine& engine_;
  std::array<Entry, kMaxEntries> entries_;
  int count_ = 0;
  int highlighted_ = 0;
  int boxLeft_ = 0, boxTop_ = 0, boxWidth_ = 0;
  bool replayed_ = false;  // the current list was answered from the history
  std::array<uint8_t, kHistorySize> history_{};
};

}  // namespace vellum
