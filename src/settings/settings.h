// Every setting the engine reads at start-up, with its default. Strings are
// CP932, as the engine keeps all game text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_store.h"

namespace vellum {

struct Settings {
  std::string cdDir = "NULL";  // CDDir: second folder for some archives
  std::string gameDir;         // GameDir: "NULL" means setup has not run
  int left = -1, top = -1;     // Left, Top: -1 when absent (centre)
  int bgmEnabled = 1;          // BGM_ENA
  int seEnabled = 1;           // SE_ENA
  int seEnabled2 = 1;          // SE_ENA2
  int rightClickMode = 4;      // RightClickMode
  int delay = 0;               // Delay
  int gMode = 0;               // GMode
  int sMode = 0;               // SMode
  int clear = 0;               // Clear
  int seen = 1;                // Seen
  int skipMode = 0;            // SkipMode
  int breakOnSelect = 1;       // BreakonSelect
  int memorySaveMode = 0;      // MemorySaveMode
  std::string fontName;        // FontName (default "ＭＳ 明朝" in CP932)
  int directSoundGlobal = 0;   // DirectSoundGlobal
  int datePanel = 1;           // DatePanel
  int txwStyle = 1;            // TXWStyle
  int cvThrough = 0;           // CV_THROUGH
  int cv1 = 1, cv2 = 1;        // CV1, CV2
  std::array<int, 5> se{1, 1, 1, 1, 1};  // SE0..SE4
  int vol1 = 0;                // Vol1 voice
  int vol2 = -1200;            // Vol2 effects
  int vol3 = -1800;            // Vol3 music
  int vol4 = -800;             // Vol4 the rest
  int fontAA = 0;              // FONTAA
  int fontSize = 16;           // FONTSIZE
  int fontBold = 0;            // FONTBOLD
  std::array<std::string, 7> names;  // Name1..Name7
  int lastSaveSlot = 0;        // LastSaveSlot
  std::array<int, 10> gv{};    // GV00..GV09
  int txbgR = 0, txbgG = 0, txbgB = 0, txbgA = 100;  // TXBG_R/G/B/A
  // The story's text handed out to readers' tools (all off by default).
  int textSocket = 0;          // TextSocket: the local WebSocket server
  int textSocketPort = 6677;   // TextSocketPort: the port texthooker pages use
  int textOutUnit = 0;         // TextOutUnit: 0 a message per page, 1 per line
  int textClipboard = 0;       // TextClipboard: each new text to the clipboard

  // The defaults of Name1..Name7 and FontName, in CP932.
  static Settings Defaults();
  // FormCreate's first read: CDDir and GameDir (`currentDir` is the default
  // of GameDir, with a trailing separator).
  void ReadInstallPaths(const SettingsStore& store, const std::string& currentDir);
  // The start-up read of every other value, in table order. A number
  // outside its setting's range (SettingRangeOf) is taken as the nearest
  // end of it; `outOfRange`, when given, gets a line for each.
  void ReadAll(const SettingsStore& store, std::vector<std::string>* outOfRange = nullptr);

  // Every value read at start-up, in table order, under its stored name:
  // visit(name, field) with an int or a std::string field (const for a
  // const Settings).
  template <typename Self, typename Visit>
  static void ForEachValue(Self& s, Visit&& visit);
};

// "SE%d"-style names of the numbered values.
std::string NumberedName(const char* format, int n);

// The values a numbered setting can take, for those that have a range:
// sizes, volumes, colour parts and choices among a few items. Switches
// (any non-zero value is on), counters and positions have none.
struct SettingRange {
  int low, high;
};
std::optional<SettingRange> SettingRangeOf(std::string_view name);
// A number from the store, kept within its setting's range. A hand-edited
// file may hold anything: a font size of 500 draws every character as a
// box, a right-click action of 9 does nothing at all. `note`, when given,
// says what was changed (left empty when nothing was).
int ReadSetting(const SettingsStore& store, std::string_view name, int defaultValue,
                std::string* note = nullptr);

template <typename Self, typename Visit>
void Settings::ForEachValue(Self& s, Visit&& visit) {
  visit("Left", s.left);
  visit("Top", s.top);
  visit("BGM_ENA", s.bgmEnabled);
  visit("SE_ENA", s.seEnabled);
  visit("SE_ENA2", s.seEnabled2);
  visit("RightClickMode", s.rightClickMode);
  visit("Delay", s.delay);
  visit("GMode", s.gMode);
  visit("SMode", s.sMode);
  visit("Clear", s.clear);
  visit("Seen", s.seen);
  visit("SkipMode", s.skipMode);
  visit("BreakonSelect", s.breakOnSelect);
  visit("MemorySaveMode", s.memorySaveMode);
  visit("FontName", s.fontName);
  visit("DirectSoundGlobal", s.directSoundGlobal);
  visit("DatePanel", s.datePanel);
  visit("TXWStyle", s.txwStyle);
  visit("CV_THROUGH", s.cvThrough);
  visit("CV1", s.cv1);
  visit("CV2", s.cv2);
  for (size_t i = 0; i < s.se.size(); ++i) visit(NumberedName("SE%d", int(i)), s.se[i]);
  visit("Vol1", s.vol1);
  visit("Vol2", s.vol2);
  visit("Vol3", s.vol3);
  visit("Vol4", s.vol4);
  visit("FONTAA", s.fontAA);
  visit("FONTSIZE", s.fontSize);
  visit("FONTBOLD", s.fontBold);
  for (size_t i = 0; i < s.names.size(); ++i) visit(NumberedName("Name%d", int(i) + 1), s.names[i]);
  visit("LastSaveSlot", s.lastSaveSlot);
  for (size_t i = 0; i < s.gv.size(); ++i) visit(NumberedName("GV%02d", int(i)), s.gv[i]);
  visit("TXBG_R", s.txbgR);
  visit("TXBG_G", s.txbgG);
  visit("TXBG_B", s.txbgB);
  visit("TXBG_A", s.txbgA);
  visit("TextSocket", s.textSocket);
  visit("TextSocketPort", s.textSocketPort);
  visit("TextOutUnit", s.textOutUnit);
  visit("TextClipboard", s.textClipboard);
}

}  // namespace vellum
