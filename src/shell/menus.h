// The engine's side of the menu bar, the quick buttons and the dialogs
// opened from play: which menus are enabled, ending skip and auto play, and
// the name-entry dialog. The menu bar and the dialogs themselves are drawn
// by the front end and arrive with their feature.
#pragma once

namespace vellum {

class Engine;

class Menus {
 public:
  explicit Menus(Engine& engine) : engine_(engine) {}

  // Sets the enabled state of the menu bar from S000, S028 and MenuLocked;
  // called whenever a script assigns S000 or S028.
  void UpdateMenuBar();
  // Ends message skip: the skip and auto quick buttons go up, SkipActive 0.
  void StopSkip();
  // Ends skip and auto play; without `force` only when the setting
  // BreakonSelect is on (a choice, load, save or name entry).
  void CancelSkipAndAuto(bool force);
  // Target 0: into the composed picture; 1: and onto the screen; 2: compose.
  void RedrawQuickButtons(int target);
  // The name-entry dialog, modal.
  void OpenNameEntry();

 private:
  Engine& engine_;
};

}  // namespace vellum
