// The save and load dialog's window: 712 × 390, centred over the main
// window, with the slot list, the thumbnail, the page text, the comment box
// and the buttons where the original form had them. Its workings are
// SaveLoadDialog's; this only shows them and passes the clicks on.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/text_encoding.h"
#include "persist/save_load_dialog.h"
#include "shell/engine.h"
#include "text/player_text.h"
#include "ui/imgui/dialog_window.h"
#include "ui/imgui/overlay.h"
#include "ui/imgui/window_ui.h"

namespace vellum {
namespace {

constexpr float kDialogWidth = 712, kDialogHeight = 390;
constexpr const char* kColumnTitles[SaveLoadDialog::kColumns] = {"スロット", "更新日時", "詳細",
                                                                 "ユーザーコメント"};
constexpr float kColumnWidths[SaveLoadDialog::kColumns] = {52, 120, 150, 120};
constexpr const char* kCommentButton = "コメント登録(最大全角15文字)";
constexpr const char* kDeleteButton = "削除";
constexpr const char* kCloseButton = "閉じる";
constexpr float kButtonWidth = 75, kButtonHeight = 25;

const char* ModeCaption(bool saveMode) { return PlayerText(saveMode ? "セーブ" : "ロード"); }

// Places the next widget at (x, y) of the dialog's client area.
void At(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}

// The 更新日時 column's width: the form's 120, or what a date in its widest
// digits takes in the face drawn here, whichever is more. Our face's digits
// are wider than the original's, and at 120 the seconds' last digit was cut.
float DateColumnWidth() {
  char widest = '0';
  for (char d = '1'; d <= '9'; ++d)
    if (ImGui::CalcTextSize(&d, &d + 1).x > ImGui::CalcTextSize(&widest, &widest + 1).x) widest = d;
  std::string date = "0000/00/00 00:00:00";
  std::replace(date.begin(), date.end(), '0', widest);
  return std::max(kColumnWidths[1], std::ceil(ImGui::CalcTextSize(date.c_str()).x));
}

bool Button(const char* label, bool enabled, float width = kButtonWidth) {
  if (!enabled) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.5f);
  const bool clicked = ImGui::Button(label, ImVec2(width, kButtonHeight));
  if (!enabled) ImGui::PopStyleVar();
  return clicked && enabled;
}

}  // namespace

void WindowUi::PrepareSlotDialog(Overlay& overlay) {
  SaveLoadDialog& dialog = engine_.SaveLoadDialog();
  for (const char* title : kColumnTitles) overlay.NeedGlyphs(PlayerText(title));
  for (const char* label : {PlayerText(kCommentButton), PlayerText(kDeleteButton),
                            PlayerText(kCloseButton), ModeCaption(true), ModeCaption(false)})
    overlay.NeedGlyphs(label);
  for (const SlotRow& row : dialog.Rows()) {
    overlay.NeedGlyphs(engine_.TextToUtf8(row.date));
    overlay.NeedGlyphs(engine_.TextToUtf8(row.detail));
    overlay.NeedGlyphs(engine_.TextToUtf8(row.comment));
  }
  for (const std::string& line : dialog.Details().lines) overlay.NeedGlyphs(engine_.TextToUtf8(line));
  SyncCommentBox();
  overlay.NeedGlyphs(comment_);
}

void WindowUi::SyncCommentBox() {
  const std::string& cp932 = engine_.SaveLoadDialog().Details().comment;
  // Reloaded when the selection (or a cut on writing) changed the text,
  // never under the player's fingers.
  if (cp932 == commentSource_ || commentActive_) return;
  commentSource_ = cp932;
  const std::string utf8 = engine_.TextToUtf8(cp932);
  const size_t n = std::min(utf8.size(), sizeof comment_ - 1);
  std::memcpy(comment_, utf8.data(), n);
  comment_[n] = '\0';
}

void WindowUi::SlotDialogKey(Key key) {
  SaveLoadDialog& dialog = engine_.SaveLoadDialog();
  if (key == Key::Escape) {
    dialog.RequestClose();
    return;
  }
  // Other keys belong to the comment box while it is being edited.
  if (commentActive_) return;
  const int last = int(dialog.Rows().size()) - 1;
  switch (key) {
    case Key::Up:
      dialog.Select(std::max(0, dialog.Selected() - 1));
      scrollToSelection_ = true;
      break;
    case Key::Down:
      dialog.Select(std::min(last, dialog.Selected() + 1));
      scrollToSelection_ = true;
      break;
    case Key::Enter:
      dialog.Activate();
      break;
    default:
      break;
  }
}

void WindowUi::SlotDialogText(const std::string& utf8) {
  if (commentActive_) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
    return;
  }
  SaveLoadDialog& dialog = engine_.SaveLoadDialog();
  // A translated game's text (and its comments) is UTF-8.
  const std::optional<std::string> typed =
      engine_.Translated() ? std::optional<std::string>(utf8) : Utf8ToCp932(utf8);
  if (!typed) return;  // a character the game's text cannot hold
  std::string text = dialog.Details().comment + *typed;
  // The box holds what its buffer can; the cut to 30 bytes comes on writing.
  if (engine_.TextToUtf8(text).size() >= sizeof comment_) return;
  dialog.SetCommentText(text);
}

void WindowUi::DrawSlotDialog(const LayerFrame& frame) {
  SaveLoadDialog& dialog = engine_.SaveLoadDialog();
  const bool save = dialog.SaveMode();
  const std::string title = std::string(ModeCaption(save)) + "###slot-dialog";
  const ImVec2 origin =
      BeginDialogWindow(frame, title.c_str(), ImVec2(kDialogWidth, kDialogHeight));

  At(origin, 8, 8);
  ImGui::TextUnformatted(ModeCaption(save));

  // The slot list: a click selects, a double click saves or loads, a click
  // on a column's title sorts by it.
  At(origin, 8, 24);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 1));
  // The selected row stands out more than the one under the pointer.
  ImGui::PushStyleColor(ImGuiCol_Header, IM_COL32(153, 201, 239, 255));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, IM_COL32(229, 243, 255, 255));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, IM_COL32(204, 232, 255, 255));
  const ImGuiTableFlags tableFlags = ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY |
                                     ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX;
  if (ImGui::BeginTable("##slots", SaveLoadDialog::kColumns, tableFlags, ImVec2(465, 313))) {
    for (int c = 0; c < SaveLoadDialog::kColumns; ++c)
      ImGui::TableSetupColumn(PlayerText(kColumnTitles[c]), ImGuiTableColumnFlags_WidthFixed,
                              c == 1 ? DateColumnWidth() : kColumnWidths[c]);
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    for (int c = 0; c < SaveLoadDialog::kColumns; ++c) {
      ImGui::TableSetColumnIndex(c);
      ImGui::PushID(c);
      if (ImGui::Selectable(PlayerText(kColumnTitles[c]), false))
        Later([&dialog, c] { dialog.SortBy(c); });
      ImGui::PopID();
    }
    const std::vector<SlotRow>& rows = dialog.Rows();
    for (int i = 0; i < int(rows.size()); ++i) {
      const SlotRow& row = rows[size_t(i)];
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::PushID(i);
      const bool selected = i == dialog.Selected();
      if (ImGui::Selectable(
              row.number.c_str(), selected,
              ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
          Later([&dialog, i] {
            dialog.Select(i);
            dialog.Activate();
          });
        else
          Later([&dialog, i] { dialog.Select(i); });
      }
      if (selected && scrollToSelection_) {
        ImGui::SetScrollHereY();
        scrollToSelection_ = false;
      }
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(engine_.TextToUtf8(row.date).c_str());
      ImGui::TableSetColumnIndex(2);
      ImGui::TextUnformatted(engine_.TextToUtf8(row.detail).c_str());
      ImGui::TableSetColumnIndex(3);
      ImGui::TextUnformatted(engine_.TextToUtf8(row.comment).c_str());
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar();

  const SlotDetails& details = dialog.Details();
  At(origin, 512, 8);
  ImGui::Image(const_cast<Picture*>(&details.thumbnail), ImVec2(160, 120));

  // The page's text, read-only.
  At(origin, 480, 136);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(255, 255, 255, 255));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 2));
  ImGui::BeginChild("##page", ImVec2(217, 57), true, ImGuiWindowFlags_HorizontalScrollbar);
  for (const std::string& line : details.lines) ImGui::TextUnformatted(engine_.TextToUtf8(line).c_str());
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();

  At(origin, 504, 208);
  if (Button(PlayerText(kCommentButton), details.commentEnabled, 177))
    Later([&dialog] { dialog.WriteComment(dialog.Details().comment); });

  At(origin, 504, 240);
  ImGui::SetNextItemWidth(177);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 3));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
  if (ImGui::InputText("##comment", comment_, sizeof comment_)) {
    const std::optional<std::string> text =
        engine_.Translated() ? std::optional<std::string>(comment_) : Utf8ToCp932(comment_);
    if (text) {
      commentSource_ = *text;
      dialog.SetCommentText(*text);
    }
  }
  commentActive_ = ImGui::IsItemActive();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  At(origin, 496, 272);
  if (Button(PlayerText(kDeleteButton), dialog.Selected() >= 0))
    Later([&dialog] { dialog.DeleteSelected(); });
  At(origin, 496, 304);
  if (Button(PlayerText(kCloseButton), true)) Later([&dialog] { dialog.RequestClose(); });
  At(origin, 592, 304);
  if (Button(ModeCaption(save), dialog.Selected() >= 0)) Later([&dialog] { dialog.Activate(); });

  EndDialogWindow(frame);
}

}  // namespace vellum
