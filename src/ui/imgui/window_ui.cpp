/*
 * Lays out the menu strip and the open pop-up menu as borderless ImGui windows, and passes keys
 * and typed text on to the dialog that is open. Which menu or dialog that is gets asked of the
 * engine on each call instead of being stored here. Prepare must run before Draw and walk the same
 * captions, so that their glyphs are there to draw. Clicks found by the strip and the menu are
 * queued with Later, and AfterFrame runs them once ImGui is out of its frame.
 */
#include "ui/imgui/window_ui.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "common/text_encoding.h"
#include "persist/save_load_dialog.h"
#include "shell/engine.h"
#include "text/player_text.h"
#include "ui/imgui/overlay.h"
#include "ui/name_entry.h"
#include "ui/record_name.h"
#include "ui/settings_dialog.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

// The strip's five flat buttons, left to right in MenuBarState order.
constexpr const char* kButtonCaptions[] = {"終了", "ロード", "セーブ", "テキスト", "設定"};
// The buttons touch without overlapping: each starts 48 pixels after the last, which is
// kButtonWidth. The fifth ends at 196 + 48 = 244, leaving 16 pixels before the slider at 260.
constexpr int kButtonX[] = {4, 52, 100, 148, 196};
constexpr float kButtonWidth = 48, kButtonHeight = 21;
// The auto-play slider, shown beside them while auto play runs.
constexpr float kSliderX = 260, kSliderWidth = 120;

// The system's face colours, as the original's controls were drawn.
constexpr ImU32 kFace = IM_COL32(0xD8, 0xD8, 0xD8, 255);
constexpr ImU32 kHighlight = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kShadow = IM_COL32(0x80, 0x80, 0x80, 255);
constexpr ImU32 kText = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kSelection = IM_COL32(0, 84, 166, 255);

// The caption is borrowed, not owned, so its text must outlive the list.
struct ItemSpec {
  const char* caption;
  PopupItem item;
};

// The text inset counts from the menu's outer edge, not from the padded row.
constexpr float kPopupItemHeight = 20, kPopupPadding = 3, kPopupTextInset = 20;

// A value with no branch here, PopupMenu::None among them, gives an empty list, so callers need
// not check first whether a menu is open.
std::vector<ItemSpec> JapaneseItems(const SystemMenu& menu, PopupMenu which) {
  if (which == PopupMenu::End) {
    std::vector<ItemSpec> items{{"タイトルへ戻る", PopupItem::ReturnToTitle},
                                {"ゲーム終了", PopupItem::QuitGame}};
    // The optional items follow the two fixed ones, which therefore keep their rows whichever of
    // these are shown.
    if (menu.SceneSkipShown) items.push_back({"シーンスキップ", PopupItem::SceneSkip});
    if (menu.EndReplayShown) items.push_back({"回想モード終了", PopupItem::EndReplay});
    return items;
  }
  if (which == PopupMenu::Text)
    return {{"オートプレイ", PopupItem::AutoPlay},
            {"メッセージスキップ", PopupItem::MessageSkip},
            {"バックログ", PopupItem::Backlog},
            {"テキストウィンドウ消去", PopupItem::HideWindow}};
  return {};
}

// The items of a menu, their captions in the player's words.
std::vector<ItemSpec> PopupItems(const SystemMenu& menu, PopupMenu which) {
  std::vector<ItemSpec> items = JapaneseItems(menu, which);
  // The Japanese caption is the key PlayerText looks up, so it is replaced only after the list is
  // built.
  for (ItemSpec& item : items) item.caption = PlayerText(item.caption);
  return items;
}

// A raised (or, pressed, sunken) one-pixel frame: the look of a flat
// button under the pointer and of a menu's edge.
void Bevel(ImDrawList* dl, ImVec2 a, ImVec2 b, bool sunken) {
  // Light falls from the top left; swapping the two colours makes the frame look pressed in.
  // Corner b is exclusive, so the right and bottom lines sit one pixel inside it: the first button
  // spans 4 to 52 and its right line is at 51, clear of the next button.
  const ImU32 lt = sunken ? kShadow : kHighlight, rb = sunken ? kHighlight : kShadow;
  dl->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, a.y), lt);
  dl->AddLine(ImVec2(a.x, a.y), ImVec2(a.x, b.y), lt);
  dl->AddLine(ImVec2(a.x, b.y - 1), ImVec2(b.x, b.y - 1), rb);
  dl->AddLine(ImVec2(b.x - 1, a.y), ImVec2(b.x - 1, b.y), rb);
}

// Text in a disabled control: etched, a white copy one pixel down and
// right under a grey one.
void EtchedText(ImDrawList* dl, ImVec2 at, const char* text) {
  // The white copy goes first, so the grey one covers it where they overlap.
  dl->AddText(ImVec2(at.x + 1, at.y + 1), kHighlight, text);
  dl->AddText(at, kShadow, text);
}

constexpr ImGuiWindowFlags kPlainWindow = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoScrollWithMouse;

}  // namespace

bool WindowUi::PopupOpen() const { return engine_.SystemMenu().OpenPopup() != PopupMenu::None; }

bool WindowUi::ModalOpen() const {
  const SystemMenu& menu = engine_.SystemMenu();
  return engine_.SaveLoadDialog().IsOpen() || menu.SettingsDialog().IsOpen() ||
         menu.NameEntry().IsOpen() || menu.RecordName().IsOpen();
}

void WindowUi::KeyDown(Key key) {
  SystemMenu& menu = engine_.SystemMenu();
  // An open menu swallows every key and reacts only to Escape, unless a dialog is open too, in
  // which case the dialog gets the key.
  if (!ModalOpen() && PopupOpen()) {
    if (key == Key::Escape) menu.ClosePopup();
    return;
  }
  if (engine_.SaveLoadDialog().IsOpen()) SlotDialogKey(key);
  else if (menu.SettingsDialog().IsOpen() && key == Key::Escape) menu.SettingsDialog().RequestClose();
  else if (menu.NameEntry().IsOpen()) NameEntryKey(key);
  else if (menu.RecordName().IsOpen()) RecordNameKey(key);
}

void WindowUi::TypeText(const std::string& utf8) {
  if (engine_.SaveLoadDialog().IsOpen()) SlotDialogText(utf8);
  // Elsewhere text goes to the edit box that has the keyboard, if any.
  else if (ModalOpen()) ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
}

// The reference points into the cache. Adding entries does not move it, but a new text arriving
// while more than 4096 are held clears the map, so do not keep the result across another call.
const std::string& WindowUi::Utf8(const std::string& cp932) {
  auto it = utf8_.find(cp932);
  if (it != utf8_.end()) return it->second;
  // Typed comments make new texts; the cache is only a cache.
  if (utf8_.size() > 4096) utf8_.clear();
  return utf8_.emplace(cp932, Cp932ToUtf8Lossy(cp932)).first->second;
}

void WindowUi::Prepare(Overlay& overlay) {
  for (const char* caption : kButtonCaptions) overlay.NeedGlyphs(PlayerText(caption));
  SystemMenu& menu = engine_.SystemMenu();
  for (const ItemSpec& item : PopupItems(menu, menu.OpenPopup()))
    overlay.NeedGlyphs(item.caption);
  if (engine_.SaveLoadDialog().IsOpen()) PrepareSlotDialog(overlay);
  if (menu.SettingsDialog().IsOpen()) PrepareSettingsDialog(overlay);
  if (menu.NameEntry().IsOpen()) PrepareNameEntry(overlay);
  if (menu.RecordName().IsOpen()) PrepareRecordName(overlay);
}

void WindowUi::Draw(const LayerFrame& frame) {
  // Both answers are taken once, before anything is laid out, so the strip and the menu agree on
  // who has the input.
  const bool dialog = ModalOpen();
  const bool popup = PopupOpen();
  // A box on top takes every input; a dialog takes it from the strip; an
  // open menu takes every click, the strip's included.
  DrawStrip(frame, frame.inputBlocked || dialog || popup);
  if (popup) DrawPopup(frame, frame.inputBlocked || dialog);
  if (engine_.SaveLoadDialog().IsOpen()) DrawSlotDialog(frame);
  SystemMenu& menu = engine_.SystemMenu();
  // The shown flags drop in any frame that finds their dialog closed, so the next opening starts
  // from false.
  if (menu.SettingsDialog().IsOpen()) DrawSettingsDialog(frame);
  else settingsShown_ = false;
  if (menu.NameEntry().IsOpen()) DrawNameEntry(frame);
  else nameEntryShown_ = false;
  if (menu.RecordName().IsOpen()) DrawRecordName(frame);
  else recordNameShown_ = false;
}

void WindowUi::AfterFrame() {
  // An action may open a dialog that runs frames of its own: take the list first.
  std::vector<std::function<void()>> actions;
  // An action that runs frames re-enters this method. With the list swapped out, the inner call
  // cannot run the same actions twice, and new ones join a fresh list without disturbing the loop
  // below.
  actions.swap(actions_);
  for (auto& action : actions) action();
}

void WindowUi::DrawStrip(const LayerFrame& frame, bool blocked) {
  if (!frame.stripShown) return;
  SystemMenu& menu = engine_.SystemMenu();
  const MenuBarState& bar = menu.MenuBar();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(float(frame.width), float(Platform::kMenuStripHeight)));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kFace);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // Without NoBringToFrontOnFocus, a click on the strip would raise it above the layer's other
  // windows.
  ImGuiWindowFlags flags =
      kPlainWindow | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
  if (blocked) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::Begin("##menu-strip", nullptr, flags);
  // Begin has already used the colour and border size, so both can be popped before the contents
  // are drawn.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (frame.stripFont) ImGui::PushFont(frame.stripFont);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (int i = 0; i < 5; ++i) {
    const ImVec2 a(float(kButtonX[i]), 0), b(a.x + kButtonWidth, kButtonHeight);
    ImGui::SetCursorScreenPos(a);
    // All five buttons share one label; the pushed index keeps their ImGui IDs apart.
    ImGui::PushID(i);
    // This item only tests for the pointer; the look is drawn by hand. The hover and active
    // queries below refer to the last item submitted, so no other widget may come between.
    const bool clicked = ImGui::InvisibleButton("button", ImVec2(kButtonWidth, kButtonHeight));
    ImGui::PopID();
    const bool enabled = bar.panelEnabled && bar.buttonEnabled[size_t(i)];
    // Flat: a frame shows only under the pointer, sunken while pressed.
    if (enabled && !blocked && ImGui::IsItemHovered()) Bevel(dl, a, b, ImGui::IsItemActive());
    const char* caption = PlayerText(kButtonCaptions[i]);
    const ImVec2 size = ImGui::CalcTextSize(caption);
    // Centred, then floored to whole pixels to keep the glyphs sharp: a caption 25 wide on the
    // button at 52 gives 63.5 and starts at 63.
    const ImVec2 at(std::floor(a.x + (kButtonWidth - size.x) / 2),
                    std::floor((kButtonHeight - size.y) / 2));
    if (enabled)
      dl->AddText(at, kText, caption);
    else
      EtchedText(dl, at, caption);
    if (clicked && enabled && !blocked) Later([this, i] { engine_.SystemMenu().MenuButton(i); });
  }
  const int speed = engine_.Vars().S(26);
  // Zero means auto play is off, so the slider is not laid out.
  if (speed >= 1 && speed <= 10) {
    ImGui::SetCursorScreenPos(ImVec2(kSliderX, 2));
    ImGui::SetNextItemWidth(kSliderWidth);
    // The slider runs against the speed value: speed 1 puts it at 10 and speed 10 at 1. It keeps
    // no position of its own but is set from the variable in every frame.
    int position = 11 - speed;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
    if (ImGui::SliderInt("##auto-speed", &position, 1, 10, "") && !blocked)
      Later([this, position] { engine_.SystemMenu().AutoSliderMoved(position); });
    ImGui::PopStyleVar();
  }
  if (frame.stripFont) ImGui::PopFont();
  ImGui::End();
}

void WindowUi::DrawPopup(const LayerFrame& frame, bool blocked) {
  SystemMenu& menu = engine_.SystemMenu();
  const std::vector<ItemSpec> items = PopupItems(menu, menu.OpenPopup());
  if (frame.stripFont) ImGui::PushFont(frame.stripFont);
  float textWidth = 0;
  // Measured after the font is pushed, since the widths depend on it.
  for (const ItemSpec& item : items)
    textWidth = std::max(textWidth, ImGui::CalcTextSize(item.caption).x);
  // With a widest caption of 90.4 the menu is 91 + 40 + 6 = 137 wide; three items make it 3 * 20 +
  // 6 = 66 high.
  const float width = std::ceil(textWidth) + 2 * kPopupTextInset + 2 * kPopupPadding;
  const float height = float(items.size()) * kPopupItemHeight + 2 * kPopupPadding;
  // A menu stays inside the window, as one stays on the screen.
  const float x =
      std::clamp(float(menu.PopupX()), 0.0f, std::max(0.0f, float(frame.width) - width));
  // The inner max keeps the upper bound from going below zero, which std::clamp does not allow; a
  // menu taller than the window starts at the top. In a 480-pixel window, a 66-pixel menu asked
  // for at 470 moves up to 414.
  const float y =
      std::clamp(float(menu.PopupY()), 0.0f, std::max(0.0f, float(frame.height) - height));
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kFace);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGuiWindowFlags flags = kPlainWindow;
  if (blocked) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::Begin("##popup-menu", nullptr, flags);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  Bevel(dl, ImVec2(x, y), ImVec2(x + width, y + height), false);
  for (size_t i = 0; i < items.size(); ++i) {
    const ImVec2 a(x + kPopupPadding, y + kPopupPadding + float(i) * kPopupItemHeight);
    const ImVec2 b(x + width - kPopupPadding, a.y + kPopupItemHeight);
    ImGui::SetCursorScreenPos(a);
    ImGui::PushID(int(i));
    const bool clicked = ImGui::InvisibleButton("item", ImVec2(b.x - a.x, kPopupItemHeight));
    ImGui::PopID();
    const bool hot = !blocked && ImGui::IsItemHovered();
    if (hot) dl->AddRectFilled(a, b, kSelection);
    const ImVec2 size = ImGui::CalcTextSize(items[i].caption);
    dl->AddText(ImVec2(a.x + kPopupTextInset - kPopupPadding,
                       std::floor(a.y + (kPopupItemHeight - size.y) / 2)),
                hot ? kHighlight : kText, items[i].caption);
    if (clicked && !blocked) {
      // Copied out because the item list is gone by the time the action runs.
      const PopupItem item = items[i].item;
      Later([this, item] { engine_.SystemMenu().ChoosePopupItem(item); });
    }
  }
  // Asked before End, while the menu is still the current window. A press on an item makes that
  // item active, and without this flag the menu would then not count as hovered: the press would
  // close it before the release could choose anything.
  const bool overMenu = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  ImGui::End();
  if (frame.stripFont) ImGui::PopFont();
  // A press anywhere else closes the menu and goes no further, as a real
  // menu swallows the click that dismisses it.
  if (!blocked && !overMenu &&
      (ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
       ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
       ImGui::IsMouseClicked(ImGuiMouseButton_Middle)))
    Later([this] { engine_.SystemMenu().ClosePopup(); });
}

}  // namespace vellum
