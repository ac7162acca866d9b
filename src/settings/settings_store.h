// The settings store: an INI file, UTF-8 on disk, with one section
// [FARSTEAD] of Name=Value lines. Names compare without case; values reach
// the engine as CP932. A number that is absent or not a decimal number
// reads as its default. A written value can never break the file or add a
// line of its own. Writes go to disk atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"

namespace vellum {

class SettingsStore {
 public:
  SettingsStore() = default;
  explicit SettingsStore(std::filesystem::path path) : path_(std::move(path)) {}

  // The default place: $XDG_CONFIG_HOME/vellum/HALDEN/FARSTEAD.ini
  // (~/.config when unset).
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& Path() const { return path_; }

  // Re-reads the file (missing file: no values). Lines of other sections
  // and lines that are not Name=Value are kept as they are when writing.
  void Load();
  // Parses file text (UTF-8) as Load would.
  void Parse(std::string_view text);
  // The file text as it would be written.
  std::string Serialise() const;

  // Values in and out are CP932 bytes.
  int ReadInt(std::string_view name, int defaultValue) const;
  std::string ReadStr(std::string_view name, std::string_view defaultValue) const;
  // Writes change the file at once; a failed write is ignored (false).
  bool WriteInt(std::string_view name, int value);
  bool WriteStr(std::string_view name, std::string_view cp932Value);
  // The first write that failed this run, for the player to be told once.
  std::optional<std::string> TakeWriteFailure() { return writeFailure_.Take(); }

 private:
  struct Line {
    std::string section;  // the section the line belongs to
    std::string name;     // empty for lines that are not Name=Value
    std::string raw;      // the line as read (UTF-8)
    std::string value;    // unescaped value (UTF-8)
  };
  const Line* FindValue(std::string_view name) const;
  bool Save();

  std::filesystem::path path_;
  std::vector<Line> lines_;
  // The file exists but could not be read: writing would replace the
  // player's settings with the few values written since, so writes fail.
  bool unreadable_ = false;
  FirstWriteFailure writeFailure_;
};

}  // namespace vellum
