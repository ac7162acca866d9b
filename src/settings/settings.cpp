#include "settings/settings.h"

// Placeholder until the settings store lands.
namespace vellum {

Settings Settings::Defaults() { return {}; }
void Settings::ReadInstallPaths(const SettingsStore&, const std::string& currentDir) { gameDir = currentDir; }
void Settings::ReadAll(const SettingsStore&) {}

}  // namespace vellum
