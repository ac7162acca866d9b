// The name entry dialog ("名前の変更"): the protagonist's surname and
// given name, four full-width characters each. Only "ＯＫ" closes it.
// Drawing it is the interface layer's job.
#pragma once

#include <string>
#include <string_view>

namespace vellum {

class Engine;

class NameEntry {
 public:
  // Each field holds at most 8 bytes: four full-width characters.
  static constexpr size_t kFieldBytes = 8;

  explicit NameEntry(Engine& engine) : engine_(engine) {}

  // Shows the dialog modally until it is accepted (or the run ends).
  void Open();
  bool IsOpen() const { return open_; }

  // Fills the fields from the stored names (the defaults where none).
  void Show();
  // The fields, CP932.
  const std::string& Surname() const { return surname_; }
  const std::string& GivenName() const { return givenName_; }
  // A field as the player edits it, cut to 8 bytes on a character
  // boundary: a cut through a two-byte character would garble the name.
  void SetSurname(std::string_view cp932);
  void SetGivenName(std::string_view cp932);
  // "デフォルト": 真城 and 航一.
  void PutDefaults();
  // "ＯＫ": the names go to $2 and $1, the engine's copies and the
  // settings file, and the dialog closes.
  void Accept();
  bool Accepted() const { return accepted_; }

 private:
  Engine& engine_;
  std::string surname_, givenName_;
  bool open_ = false;
  bool accepted_ = false;
};

}  // namespace vellum
