// The record slot naming dialog's window: 360 × 96 under its caption, the
// prompt, the edit box and OK / キャンセル. Its workings are RecordName's; this
// shows the box and keeps it within its 36 bytes as the player types.
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "common/text_encoding.h"
#include "shell/engine.h"
#include "text/player_text.h"
#include "ui/imgui/dialog_window.h"
#include "ui/imgui/overlay.h"
#include "ui/imgui/window_ui.h"
#include "ui/record_name.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

constexpr float kDialogWidth = 360, kDialogHeight = 96;
constexpr const char* kCaption = "回想スロット";
constexpr const char* kPrompt = "回想スロットに名前を付けます（全角１８文字まで）";
constexpr const char* kOkButton = "OK";
constexpr const char* kCancelButton = "キャンセル";

void At(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}

// Every edit: the box's text as the game can hold it, cut to 36 bytes on a
// character boundary. A character with no CP932 form is taken back out.
struct BoxEdit {
  RecordName* dialog;
  std::string* source;
};

int OnBoxEdit(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<BoxEdit*>(data->UserData);
  const std::string typed(data->Buf, size_t(data->BufTextLen));
  if (std::optional<std::string> cp932 = Utf8ToCp932(typed)) edit->dialog->SetText(*cp932);
  *edit->source = edit->dialog->Text();
  ShowKept(data, typed, Cp932ToUtf8Lossy(*edit->source));
  return 0;
}

}  // namespace

void WindowUi::SyncRecordBox() {
  const RecordName& dialog = engine_.SystemMenu().RecordName();
  // Never under the player's fingers.
  if (dialog.Text() == recordSource_ || recordBoxActive_) return;
  recordSource_ = dialog.Text();
  CopyInto(recordBox_, Cp932ToUtf8Lossy(recordSource_));
}

void WindowUi::PrepareRecordName(Overlay& overlay) {
  for (const char* text : {PlayerText(kCaption), PlayerText(kPrompt), PlayerText(kOkButton),
                           PlayerText(kCancelButton)})
    overlay.NeedGlyphs(text);
  SyncRecordBox();
  overlay.NeedGlyphs(recordBox_);
}

void WindowUi::RecordNameKey(Key key) {
  RecordName& dialog = engine_.SystemMenu().RecordName();
  if (key == Key::Enter)
    dialog.Accept();
  else if (key == Key::Escape)
    dialog.Cancel();
}

void WindowUi::DrawRecordName(const LayerFrame& frame) {
  RecordName& dialog = engine_.SystemMenu().RecordName();
  if (!recordNameShown_) {
    recordNameShown_ = true;
    focusRecordBox_ = true;
    recordBoxActive_ = false;
    recordSource_ = std::string(1, '\xFF');  // reload the box
    SyncRecordBox();
  }
  const ImVec2 origin =
      BeginDialogWindow(frame, (std::string(PlayerText(kCaption)) + "###record-name").c_str(),
                        ImVec2(kDialogWidth, kDialogHeight + ImGui::GetFrameHeight()));
  At(origin, 8, 8);
  ImGui::TextUnformatted(PlayerText(kPrompt));

  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 3));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
  At(origin, 8, 32);
  ImGui::SetNextItemWidth(kDialogWidth - 16);
  if (focusRecordBox_) {
    // The box has the keyboard at first, its text selected: typing
    // replaces it.
    ImGui::SetKeyboardFocusHere();
    focusRecordBox_ = false;
  }
  BoxEdit edit{&dialog, &recordSource_};
  ImGui::InputText("##record", recordBox_, sizeof recordBox_,
                   ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackEdit, OnBoxEdit,
                   &edit);
  recordBoxActive_ = ImGui::IsItemActive();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  At(origin, kDialogWidth - 176, 64);
  if (ImGui::Button(PlayerText(kOkButton), ImVec2(80, 25))) Later([&dialog] { dialog.Accept(); });
  At(origin, kDialogWidth - 88, 64);
  if (ImGui::Button(PlayerText(kCancelButton), ImVec2(80, 25)))
    Later([&dialog] { dialog.Cancel(); });

  EndDialogWindow(frame);
}

}  // namespace vellum
