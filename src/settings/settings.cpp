#include "settings/settings.h"

#include <algorithm>
#include <cstdio>

#include "common/text_encoding.h"

namespace vellum {

Settings Settings::Defaults() {
  // The defaults are Japanese text; the engine keeps text as CP932.
  Settings s;
  s.fontName = Cp932Text("ＭＳ 明朝");
  s.names = {Cp932Text("真城"),   Cp932Text("航一"),   Cp932Text("真城"), Cp932Text("槙野"),
             Cp932Text("沙耶香"), Cp932Text("沙耶香"), Cp932Text("俺")};
  return s;
}

void Settings::ReadInstallPaths(const SettingsStore& store, const std::string& currentDir) {
  cdDir = store.ReadStr("CDDir", "NULL");
  gameDir = store.ReadStr("GameDir", currentDir);
}

void Settings::ReadAll(const SettingsStore& store, std::vector<std::string>* outOfRange) {
  // Every value falls back to its own default, not to what this object held.
  Settings read = Defaults();
  read.cdDir = cdDir;
  read.gameDir = gameDir;
  struct Reader {
    const SettingsStore& store;
    std::vector<std::string>* outOfRange;
    void operator()(const std::string& name, int& field) const {
      std::string note;
      field = ReadSetting(store, name, field, &note);
      if (!note.empty() && outOfRange) outOfRange->push_back(std::move(note));
    }
    void operator()(const std::string& name, std::string& field) const {
      field = store.ReadStr(name, field);
    }
  };
  ForEachValue(read, Reader{store, outOfRange});
  *this = std::move(read);
}

std::optional<SettingRange> SettingRangeOf(std::string_view name) {
  struct Entry {
    std::string_view name;
    SettingRange range;
  };
  // clang-format off
  static constexpr Entry kRanges[] = {
      {"RightClickMode", {0, 5}},  // menu, auto, skip, backlog, hide, cover
      {"SMode", {0, 2}},           // window, full screen, borderless
      {"SkipMode", {0, 2}},        // a quick-button skip is 1 + SkipMode, 3 the fast one
      {"Vol1", {-3000, 0}},        // attenuations in hundredths of a decibel
      {"Vol2", {-3000, 0}},
      {"Vol3", {-3000, 0}},
      {"Vol4", {-3000, 0}},
      {"FONTAA", {0, 1}},          // smoothed, plain
      {"FONTSIZE", {12, 18}},
      {"LastSaveSlot", {0, 60}},  // the last of slots 1..60 saved, 0 none yet
      {"TXBG_R", {0, 255}},
      {"TXBG_G", {0, 255}},
      {"TXBG_B", {0, 255}},
      {"TXBG_A", {0, 255}},
      {"TextSocketPort", {1, 65535}},
      {"TextOutUnit", {0, 1}},      // page, line
  };
  // clang-format on
  // Names compare without case, as the store's do.
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
             return lower(x) == lower(y);
           });
  };
  for (const Entry& entry : kRanges)
    if (same(entry.name, name)) return entry.range;
  return std::nullopt;
}

int ReadSetting(const SettingsStore& store, std::string_view name, int defaultValue,
                std::string* note) {
  const int value = store.ReadInt(name, defaultValue);
  const std::optional<SettingRange> range = SettingRangeOf(name);
  if (!range) return value;
  const int kept = std::clamp(value, range->low, range->high);
  if (kept != value && note) {
    *note = std::string(name) + "=" + std::to_string(value) + " is outside " +
            std::to_string(range->low) + ".." + std::to_string(range->high) + ": " +
            std::to_string(kept) + " is used";
  }
  return kept;
}

std::string NumberedName(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

}  // namespace vellum
