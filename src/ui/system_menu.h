// The in-game system menu: the right-click action, ending skip and auto
// play, the menu bar's enabled state, the in-picture yes/no prompt, the
// notice banner and the return to the title.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "graphics/picture.h"
#include "platform/platform.h"

namespace vellum {

class Blender;
class Engine;
class JsonWriter;
class NameEntry;
class RecordName;
class SettingsDialog;
class WindowLayer;

// Which parts of the menu bar take input. Buttons in the bar's order:
// end, load, save, text, settings.
struct MenuBarState {
  static constexpr int kEnd = 0, kLoad = 1, kSave = 2, kText = 3, kSettings = 4;
  bool panelEnabled = true;
  // The title state (menu level 3) until the start-up sets it: a box shown
  // while the game starts, or instead of starting it, never sits over
  // buttons that cannot work yet.
  std::array<bool, 5> buttonEnabled{true, false, false, false, true};
};

// The menu bar's two pop-up menus: under "終了" (PopupMenu1) and under
// "テキスト" or at the pointer (PopupMenu3).
enum class PopupMenu { None, End, Text };

// Their items, in the order they are listed.
enum class PopupItem {
  ReturnToTitle, QuitGame, SceneSkip, EndReplay,  // PopupMenu1
  AutoPlay, MessageSkip, Backlog, HideWindow      // PopupMenu3
};

class SystemMenu {
 public:
  // What a prompt's "はい" does.
  static constexpr int kPromptQuickLoad = 1;
  static constexpr int kPromptReturnToTitle = 3;
  // Where the pop-ups open in the window: just under the strip's buttons.
  static constexpr int kEndPopupX = 0, kTextPopupX = 200, kPopupY = 21;

  // Puts the strip, its pop-ups and the dialogs into the window's layer.
  explicit SystemMenu(Engine& engine);
  ~SystemMenu();
  SystemMenu(const SystemMenu&) = delete;
  SystemMenu& operator=(const SystemMenu&) = delete;

  // A click on a strip button (MenuBarState order); ignored while the
  // button is disabled or the engine is busy.
  void MenuButton(int button);
  // The auto-play slider moved (1..10): S026 = 11 − position.
  void AutoSliderMoved(int position);

  // The open pop-up menu (None when none) and where it opened, in window
  // coordinates. A pop-up is open exactly while MenuPopupOpen is set: every
  // way of clearing the flag closes it.
  PopupMenu OpenPopup() const;
  int PopupX() const { return popupX_; }
  int PopupY() const { return popupY_; }
  void ShowPopup(PopupMenu which, int x, int y);
  void ClosePopup();
  // An item of the open pop-up was chosen: the menu closes, then it acts.
  void ChoosePopupItem(PopupItem item);
  // The hidden items of PopupMenu1, shown while a replayed scene plays.
  bool SceneSkipShown = false;
  bool EndReplayShown = false;

  // Ends skip and auto play; without `force` only when BreakonSelect is on.
  void CancelSkipAndAuto(bool force);
  // The right button's (and Tab's, X's) action, chosen by RightClickMode.
  void RightClickAction();
  void StartAutoPlay();
  // Auto play off (its speed kept as the last one), or on again at the
  // last speed (3 when there is none); S061 says who started it.
  void ToggleAutoPlay(int startedBy);
  void StartSkip();

  // The yes/no prompt drawn into the picture (CP932 question); `purpose`
  // says what "はい" does.
  void AskYesNo(std::string_view question, int purpose);
  // Input while a prompt is open: every press answers it.
  void PromptClick(MouseButton button);
  void PromptPointerMove(int x, int y);
  // The banner announcing a save or a load (CP932 text), faded in, held
  // for `holdMs` and faded out; returns when it is gone.
  void ShowNotice(std::string_view text, int holdMs);
  // Back to the title script.
  void ReturnToTitle();

  // Sets the enabled state of the menu bar from S000, S028 and MenuLocked;
  // called whenever a script assigns S000 or S028.
  void UpdateMenuBar();
  // The bar as it is offered now: as UpdateMenuBar set it, with セーブ off
  // besides while the play state is not one a slot can hold (an extra
  // mode's screen comes and goes without a call to UpdateMenuBar).
  MenuBarState MenuBar() const;

  // The name-entry dialog, modal.
  void OpenNameEntry();
  // The dialogs of the strip's 設定 button and of the name entry.
  vellum::SettingsDialog& SettingsDialog() { return *settingsDialog_; }
  const vellum::SettingsDialog& SettingsDialog() const { return *settingsDialog_; }
  vellum::NameEntry& NameEntry() { return *nameEntry_; }
  const vellum::NameEntry& NameEntry() const { return *nameEntry_; }
  // The record slot naming dialog of the recollection screen.
  vellum::RecordName& RecordName() { return *recordName_; }
  const vellum::RecordName& RecordName() const { return *recordName_; }

  // Whether the pointer rests on "はい" of the open prompt.
  bool YesHighlighted() const { return yesHighlighted_; }

  // "menu_bar": each button's caption to whether it takes input; "popup":
  // the open pop-up menu's name; "dialog": the open dialog.
  void WriteDump(JsonWriter& json) const;

 private:
  Engine& engine_;
  MenuBarState menuBar_;
  PopupMenu popup_ = PopupMenu::None;
  int popupX_ = 0, popupY_ = 0;
  std::unique_ptr<vellum::SettingsDialog> settingsDialog_;
  std::unique_ptr<vellum::NameEntry> nameEntry_;
  std::unique_ptr<vellum::RecordName> recordName_;
  std::unique_ptr<WindowLayer> layer_;
  // The prompt as drawn and the picture it covers, both 800 × 88 at y 150;
  // empty while no prompt is up.
  Picture promptStrip_;
  Picture coveredStrip_;
  bool yesHighlighted_ = false;
};

// The prompt's backdrop, darkened in place (800 × 88): rows r and 87 − r
// of the 16 edge rows scale each byte by (255 − 12·r)/256, so the edges
// fade into the picture; the rows between by 63/256.
void DarkenPromptStrip(Picture& strip);
// The banner's backdrop (800 × 52): `strip` mixed towards `tint` in place,
// at 20·r/256 for rows r and 51 − r of the 8 edge rows, 160/256 between.
void TintNoticeStrip(Picture& strip, const Picture& tint, const Blender& blender);

}  // namespace vellum
