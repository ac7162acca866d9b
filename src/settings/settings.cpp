#include "settings/settings.h"

#include <cstdio>

#include "common/text_encoding.h"

namespace vellum {
namespace {

// The defaults are Japanese text; the engine keeps text as CP932.
std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string()); }

}  // namespace

Settings Settings::Defaults() {
  Settings s;
  s.fontName = Cp932("ＭＳ 明朝");
  s.names = {Cp932("真城"),   Cp932("航一"),   Cp932("真城"), Cp932("槙野"),
             Cp932("沙耶香"), Cp932("沙耶香"), Cp932("俺")};
  return s;
}

void Settings::ReadInstallPaths(const SettingsStore& store, const std::string& currentDir) {
  cdDir = store.ReadStr("CDDir", "NULL");
  gameDir = store.ReadStr("GameDir", currentDir);
}

void Settings::ReadAll(const SettingsStore& store) {
  // Every value falls back to its own default, not to what this object held.
  const Settings d = Defaults();
  auto readInt = [&](const char* name, int& field, int defaultValue) {
    field = store.ReadInt(name, defaultValue);
  };
  char name[32];

  readInt("Left", left, d.left);
  readInt("Top", top, d.top);
  readInt("BGM_ENA", bgmEnabled, d.bgmEnabled);
  readInt("SE_ENA", seEnabled, d.seEnabled);
  readInt("SE_ENA2", seEnabled2, d.seEnabled2);
  readInt("RightClickMode", rightClickMode, d.rightClickMode);
  readInt("Delay", delay, d.delay);
  readInt("GMode", gMode, d.gMode);
  readInt("SMode", sMode, d.sMode);
  readInt("Clear", clear, d.clear);
  readInt("Seen", seen, d.seen);
  readInt("SkipMode", skipMode, d.skipMode);
  readInt("BreakonSelect", breakOnSelect, d.breakOnSelect);
  readInt("MemorySaveMode", memorySaveMode, d.memorySaveMode);
  fontName = store.ReadStr("FontName", d.fontName);
  readInt("DirectSoundGlobal", directSoundGlobal, d.directSoundGlobal);
  readInt("DatePanel", datePanel, d.datePanel);
  readInt("TXWStyle", txwStyle, d.txwStyle);
  readInt("CV_THROUGH", cvThrough, d.cvThrough);
  readInt("CV1", cv1, d.cv1);
  readInt("CV2", cv2, d.cv2);
  for (size_t i = 0; i < se.size(); ++i) {
    std::snprintf(name, sizeof name, "SE%d", int(i));
    readInt(name, se[i], d.se[i]);
  }
  readInt("Vol1", vol1, d.vol1);
  readInt("Vol2", vol2, d.vol2);
  readInt("Vol3", vol3, d.vol3);
  readInt("Vol4", vol4, d.vol4);
  readInt("FONTAA", fontAA, d.fontAA);
  readInt("FONTSIZE", fontSize, d.fontSize);
  readInt("FONTBOLD", fontBold, d.fontBold);
  for (size_t i = 0; i < names.size(); ++i) {
    std::snprintf(name, sizeof name, "Name%d", int(i) + 1);
    names[i] = store.ReadStr(name, d.names[i]);
  }
  readInt("LastSaveSlot", lastSaveSlot, d.lastSaveSlot);
  for (size_t i = 0; i < gv.size(); ++i) {
    std::snprintf(name, sizeof name, "GV%02d", int(i));
    readInt(name, gv[i], d.gv[i]);
  }
  readInt("TXBG_R", txbgR, d.txbgR);
  readInt("TXBG_G", txbgG, d.txbgG);
  readInt("TXBG_B", txbgB, d.txbgB);
  readInt("TXBG_A", txbgA, d.txbgA);
}

}  // namespace vellum
