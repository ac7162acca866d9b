// The record slot naming dialog ("回想スロット"): one edit box of at most 36
// bytes, OK and Cancel. It opens with the slot's name and gives back the
// edit box's text whichever way it closes: Cancel has put the name it was
// opened with back first. Drawing it is the interface layer's job.
#pragma once

#include <string>
#include <string_view>

namespace vellum {

class Engine;

class RecordName {
 public:
  // Eighteen full-width characters.
  static constexpr size_t kNameBytes = 36;

  explicit RecordName(Engine& engine) : engine_(engine) {}

  // Shows the dialog modally with `name` until OK or Cancel (or the run's
  // end, which keeps the name); returns the edit box's text (CP932).
  std::string Ask(std::string_view name);
  bool IsOpen() const { return open_; }

  // The edit box, CP932.
  const std::string& Text() const { return text_; }
  // The box as the player edits it, cut to 36 bytes on a character
  // boundary: a cut through a two-byte character would garble the name.
  void SetText(std::string_view cp932);
  // OK: the text cut to 36 bytes, and the dialog closes.
  void Accept();
  // Cancel: the text it was opened with goes back, and the dialog closes.
  void Cancel();

 private:
  Engine& engine_;
  std::string text_;
  std::string original_;
  bool open_ = false;
  bool closed_ = true;
};

}  // namespace vellum
