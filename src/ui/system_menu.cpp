#include "ui/system_menu.h"

#include "shell/engine.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/backlog_view.h"
#include "ui/quick_buttons.h"

namespace vellum {

void SystemMenu::CancelSkipAndAuto(bool force) {
  if (!force && engine_.Settings().breakOnSelect == 0) return;
  engine_.Input().StopSkip();
  Variables& v = engine_.Vars();
  if (v.S(26) != 0) {
    v.SetS(26, 0);
    const RunState& run = engine_.Run();
    if (run.WindowShown && v.S(150) == 0 && run.EngineMode == 0) engine_.QuickButtons().Redraw(1);
  }
}

void SystemMenu::StartAutoPlay() {
  Variables& v = engine_.Vars();
  if (v.S(27) == 0) v.SetS(27, 4);
  v.SetS(26, v.S(27));
  engine_.QuickButtons().ShowAutoSlider();
}

void SystemMenu::StartSkip() {
  engine_.Sound().StopVoice();
  engine_.Vars().SetS(60, 1);
  engine_.QuickButtons().Redraw(1);
  engine_.Run().SkipActive = 1;
}

void SystemMenu::RightClickAction() {
  RunState& run = engine_.Run();
  if (run.MenuPopupOpen) {
    // A second right click closes the open pop-up menu.
    run.MenuPopupOpen = false;
    return;
  }
  switch (engine_.Settings().rightClickMode) {
    case 0:
      // The operation pop-up menu arrives with the menu bar.
      break;
    case 1:
      StartAutoPlay();
      break;
    case 2:
      StartSkip();
      break;
    case 3:
      engine_.BacklogView().OpenBacklog();
      run.MenuPopupOpen = false;
      break;
    case 4:
      engine_.BacklogView().HideWindow();
      run.MenuPopupOpen = false;
      break;
    case 5:
      engine_.BacklogView().ShowCover();
      break;
    default:
      break;
  }
}

}  // namespace vellum

namespace vellum {

// The prompts, the banner and the menu bar's state: being built.
void SystemMenu::AskYesNo(std::string_view, int) {}
void SystemMenu::PromptClick(MouseButton) {}
void SystemMenu::PromptPointerMove(int, int) {}
void SystemMenu::ShowNotice(std::string_view, int) {}
void SystemMenu::ReturnToTitle() {}
void SystemMenu::UpdateMenuBar() {}

}  // namespace vellum
