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
  // S000 and S028 steer the menu bar (arrives with the menu bar).
  void RefreshMenuBar() {}

 private:
  Engine& engine_;
};

}  // namespace vellum
