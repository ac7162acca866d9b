#include "settings/settings.h"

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

void Settings::ReadAll(const SettingsStore& store) {
  // Every value falls back to its own default, not to what this object held.
  Settings read = Defaults();
  read.cdDir = cdDir;
  read.gameDir = gameDir;
  struct Reader {
    const SettingsStore& store;
    void operator()(const std::string& name, int& field) const { field = store.ReadInt(name, field); }
    void operator()(const std::string& name, std::string& field) const {
      field = store.ReadStr(name, field);
    }
  };
  ForEachValue(read, Reader{store});
  *this = std::move(read);
}

std::string NumberedName(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

}  // namespace vellum
