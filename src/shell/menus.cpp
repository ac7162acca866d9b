#include "shell/menus.h"

#include "shell/engine.h"

namespace vellum {

// The menu bar arrives with the front end's menus.
void Menus::UpdateMenuBar() {}
void Menus::RedrawQuickButtons(int) {}
void Menus::OpenNameEntry() {}

void Menus::StopSkip() {
  Variables& vars = engine_.Vars();
  vars.SetS(60, 0);
  vars.SetS(61, 0);
  // Rebuilding the screen after a fast skip arrives with the scene feature.
  engine_.Run().SkipActive = 0;
}

void Menus::CancelSkipAndAuto(bool force) {
  if (!force && engine_.Settings().breakOnSelect == 0) return;
  StopSkip();
  Variables& vars = engine_.Vars();
  if (vars.S(26) != 0) {
    vars.SetS(26, 0);
    const RunState& run = engine_.Run();
    if (run.WindowShown && vars.S(150) == 0 && run.EngineMode == 0) RedrawQuickButtons(1);
  }
}

}  // namespace vellum
