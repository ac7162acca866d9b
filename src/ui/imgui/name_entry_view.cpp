// The name entry's window: 372 × 96 with the controls where the original
// form had them, no close box (only ＯＫ closes it). Its workings are
// NameEntry's; this shows the fields and keeps each within its 8 bytes as
// the player types.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/text_encoding.h"
#include "shell/engine.h"
#include "text/player_text.h"
#include "ui/imgui/dialog_window.h"
#include "ui/imgui/overlay.h"
#include "ui/imgui/window_ui.h"
#include "ui/name_entry.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

constexpr float kDialogWidth = 372, kDialogHeight = 96;
constexpr const char* kPrompt = "主人公の名前を入力してください（全角での最大文字数）";
constexpr const char* kSurnameLabel = "苗字(4)";
constexpr const char* kGivenNameLabel = "名(4)";
constexpr const char* kDefaultButton = "デフォルト";
constexpr const char* kOkButton = "ＯＫ";

void At(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}

// Every edit: the field's text as the game can hold it, cut to 8 bytes on
// a character boundary. A character with no CP932 form is taken back out.
struct FieldEdit {
  NameEntry* entry;
  int field;  // 0 surname, 1 given name
  std::string* source;
};

int OnFieldEdit(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<FieldEdit*>(data->UserData);
  const std::string typed(data->Buf, size_t(data->BufTextLen));
  std::optional<std::string> cp932 = Utf8ToCp932(typed);
  std::string kept = cp932 ? std::string(Cp932Prefix(*cp932, NameEntry::kFieldBytes))
                           : (edit->field == 0 ? edit->entry->Surname() : edit->entry->GivenName());
  if (edit->field == 0) edit->entry->SetSurname(kept);
  else edit->entry->SetGivenName(kept);
  *edit->source = edit->field == 0 ? edit->entry->Surname() : edit->entry->GivenName();
  ShowKept(data, typed, Cp932ToUtf8Lossy(*edit->source));
  return 0;
}

}  // namespace

void WindowUi::SyncNameFields() {
  const NameEntry& entry = engine_.SystemMenu().NameEntry();
  const std::string* texts[2] = {&entry.Surname(), &entry.GivenName()};
  for (int i = 0; i < 2; ++i) {
    // Never under the player's fingers.
    if (*texts[i] == nameSources_[i] || nameFieldActive_ == i) continue;
    nameSources_[i] = *texts[i];
    CopyInto(nameFields_[i], Cp932ToUtf8Lossy(*texts[i]));
  }
}

void WindowUi::PrepareNameEntry(Overlay& overlay) {
  for (const char* text :
       {PlayerText(kPrompt), PlayerText(kSurnameLabel), PlayerText(kGivenNameLabel),
        PlayerText(kDefaultButton), PlayerText(kOkButton), PlayerText("名前の変更")})
    overlay.NeedGlyphs(text);
  SyncNameFields();
  for (const char* field : nameFields_) overlay.NeedGlyphs(field);
}

void WindowUi::NameEntryKey(Key key) {
  // Enter accepts from anywhere in the dialog; there is no way to cancel.
  if (key == Key::Enter) engine_.SystemMenu().NameEntry().Accept();
}

void WindowUi::DrawNameEntry(const LayerFrame& frame) {
  NameEntry& entry = engine_.SystemMenu().NameEntry();
  if (!nameEntryShown_) {
    nameEntryShown_ = true;
    focusSurname_ = true;
    nameFieldActive_ = -1;
    nameSources_[0] = nameSources_[1] = std::string(1, '\xFF');  // reload both
    SyncNameFields();
  }
  // The client area is 372 × 96 under the caption.
  const ImVec2 origin =
      BeginDialogWindow(frame, (std::string(PlayerText("名前の変更")) + "###name-entry").c_str(),
                        ImVec2(kDialogWidth, kDialogHeight + ImGui::GetFrameHeight()));

  At(origin, 8, 8);
  ImGui::TextUnformatted(PlayerText(kPrompt));
  At(origin, 8, 32);
  ImGui::TextUnformatted(PlayerText(kSurnameLabel));
  At(origin, 88, 32);
  ImGui::TextUnformatted(PlayerText(kGivenNameLabel));

  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 3));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
  int active = -1;
  const float fieldX[2] = {8, 88};
  for (int i = 0; i < 2; ++i) {
    At(origin, fieldX[i], 56);
    ImGui::SetNextItemWidth(57);
    if (i == 0 && focusSurname_) {
      // The surname has the keyboard at first, its text selected: typing
      // replaces it.
      ImGui::SetKeyboardFocusHere();
      focusSurname_ = false;
    }
    FieldEdit edit{&entry, i, &nameSources_[i]};
    ImGui::PushID(i);
    ImGui::InputText("##name", nameFields_[i], sizeof nameFields_[i],
                     ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackEdit,
                     OnFieldEdit, &edit);
    if (ImGui::IsItemActive()) active = i;
    ImGui::PopID();
  }
  nameFieldActive_ = active;
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  At(origin, 176, 56);
  if (ImGui::Button(PlayerText(kDefaultButton), ImVec2(75, 25)))
    Later([&entry] { entry.PutDefaults(); });
  At(origin, 264, 40);
  if (ImGui::Button(PlayerText(kOkButton), ImVec2(97, 41))) Later([&entry] { entry.Accept(); });

  EndDialogWindow(frame);
}

}  // namespace vellum
