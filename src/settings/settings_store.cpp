#include "settings/settings_store.h"

// Placeholder until the settings store lands: no values, nothing written.
namespace vellum {

std::filesystem::path SettingsStore::DefaultPath() { return "FARSTEAD.ini"; }
void SettingsStore::Load() {}
void SettingsStore::Parse(std::string_view) {}
std::string SettingsStore::Serialise() const { return {}; }
int SettingsStore::ReadInt(std::string_view, int d) const { return d; }
std::string SettingsStore::ReadStr(std::string_view, std::string_view d) const { return std::string(d); }
bool SettingsStore::WriteInt(std::string_view, int) { return false; }
bool SettingsStore::WriteStr(std::string_view, std::string_view) { return false; }

}  // namespace vellum
