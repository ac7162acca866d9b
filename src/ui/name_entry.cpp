/*
 * Keeps the two names as CP932 text while the dialog is open. Open loads them through Show and
 * waits in RunModal; edits arrive through the setters, which cut them to length, and Accept stores
 * both names and sets the flag that ends the wait.
 */
#include "ui/name_entry.h"

#include "common/text_encoding.h"
#include "shell/engine.h"

namespace vellum {

namespace {

constexpr int kSurnameSetting = 2, kGivenNameSetting = 1;  // Name3, Name2

}  // namespace

void NameEntry::Open() {
  if (open_) return;
  // This also clears accepted_ from the previous run, which would otherwise end the wait at once.
  Show();
  open_ = true;
  engine_.Platform().RunModal([this] { return !accepted_; });
  open_ = false;
}

void NameEntry::Show() {
  accepted_ = false;
  const SettingsStore& store = engine_.Store();
  SetSurname(store.ReadStr("Name3", Cp932Text("真城")));
  SetGivenName(store.ReadStr("Name2", Cp932Text("航一")));
}

void NameEntry::SetSurname(std::string_view cp932) {
  surname_ = std::string(Cp932Prefix(cp932, kFieldBytes));
}

void NameEntry::SetGivenName(std::string_view cp932) {
  givenName_ = std::string(Cp932Prefix(cp932, kFieldBytes));
}

void NameEntry::PutDefaults() {
  SetSurname(Cp932Text("真城"));
  SetGivenName(Cp932Text("航一"));
}

void NameEntry::Accept() {
  Variables& vars = engine_.Vars();
  // The names stay CP932 in the settings, as the original keeps them; a
  // translated game's story text is UTF-8.
  vars.SetName(2, engine_.Translated() ? Cp932ToUtf8Lossy(surname_) : surname_);
  vars.SetName(1, engine_.Translated() ? Cp932ToUtf8Lossy(givenName_) : givenName_);
  Settings& s = engine_.Settings();
  // The settings and the store get the CP932 text even when the script variables got UTF-8.
  s.names[kSurnameSetting] = surname_;
  s.names[kGivenNameSetting] = givenName_;
  engine_.Store().WriteStr("Name3", surname_);
  engine_.Store().WriteStr("Name2", givenName_);
  accepted_ = true;
}

}  // namespace vellum
