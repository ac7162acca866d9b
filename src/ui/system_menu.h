// The in-game system menu: the right-click action, ending skip and auto
// play, and the in-picture yes/no prompts.
#pragma once

#include "platform/platform.h"

namespace vellum {

class Engine;

class SystemMenu {
 public:
  explicit SystemMenu(Engine& engine) : engine_(engine) {}

  // Ends skip and auto play; without `force` only when BreakonSelect is on.
  void CancelSkipAndAuto(bool force);
  // The right button's (and Tab's, X's) action, chosen by RightClickMode.
  void RightClickAction();
  void StartAutoPlay();
  void StartSkip();
  // Input while a prompt is open (arrives with the prompts).
  void PromptClick(MouseButton) {}
  void PromptPointerMove(int, int) {}
  // Sets the enabled state of the menu bar from S000, S028 and MenuLocked;
  // called whenever a script assigns S000 or S028 (arrives with the menu bar).
  void UpdateMenuBar() {}
  // The name-entry dialog, modal (arrives with the dialog).
  void OpenNameEntry() {}

 private:
  Engine& engine_;
};

}  // namespace vellum
