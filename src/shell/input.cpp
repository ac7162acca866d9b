/*
 * Sends mouse, keyboard, wheel and controller events to the part that has the screen, found by
 * testing the shared run state in a fixed order: roughly a running effect, an open prompt, the
 * backlog, then the engine mode. The first match usually consumes the event, so moving a test
 * changes who gets the input. Controller buttons, Enter and Z have no path of their own: they are
 * turned into key or mouse calls and click at the pointer position stored by the last move. Skip
 * and auto play are held partly in script cells and partly in the run state, so the code that ends
 * or starts them updates both.
 */
#include "shell/input.h"

#include <utility>

#include "modes/mode_input.h"
#include "modes/selection_tree.h"
#include "persist/save_load_dialog.h"
#include "persist/save_slots.h"
#include "script/choices.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/backlog_view.h"
#include "text/message_window.h"
#include "ui/quick_buttons.h"
#include "ui/system_menu.h"

namespace vellum {

int Input::WindowStyle() const { return engine_.Vars().S(150) != 0 ? 2 : 1; }

// Also called when no skip runs, from ToggleSkip: then it just clears the two cells and redraws
// the panel.
void Input::StopSkip() {
  Variables& v = engine_.Vars();
  RunState& run = engine_.Run();
  v.SetS(60, 0);
  v.SetS(61, 0);
  if (run.WindowShown && v.S(150) == 0 && run.EngineMode == 0) {
    // A fast skip loaded no pictures: show the scene it passed through.
    if (run.SkipActive > 2) engine_.MessageWindow().RecomposeScreen();
    engine_.QuickButtons().Redraw(1);
  }
  // Cleared last, because the test for a fast skip above still needs the old value.
  run.SkipActive = 0;
}

void Input::PBMouseDown(MouseButton button, int x, int y) {
  RunState& run = engine_.Run();
  const bool cvThrough = engine_.Settings().cvThrough != 0;
  // A press during an effect is used up by interrupting it; nothing under the effect sees the
  // click.
  if (run.EffectRunning) {
    if (!cvThrough) engine_.Sound().StopVoice();
    run.EffectInterrupt = 1;
    return;
  }
  // Tested before Busy, so a prompt or a cover can still be answered while the engine is busy.
  if (run.SystemMenuOpen) {
    engine_.SystemMenu().PromptClick(button);
    return;
  }
  if (engine_.BacklogView().CoverShown()) {
    engine_.BacklogView().RemoveCover();
    return;
  }
  if (button == MouseButton::Left) run.MenuPopupOpen = false;
  if (run.Busy) return;
  // A click cuts the current voice.
  if (run.TextWait != 4 && button == MouseButton::Left && run.ClickGuard < 3 && !cvThrough)
    engine_.Sound().StopVoice();
  if (run.BacklogOpen) {
    if (button == MouseButton::Right) engine_.BacklogView().CloseBacklog();
    else engine_.BacklogView().BacklogPress(button, x, y);
    return;
  }
  switch (run.EngineMode) {
    case 0:
      ScenarioPress(button, x, y);
      return;
    case 1:
      engine_.BacklogView().RestoreWindow();
      return;
    // Left steps the same way as the Right arrow key and a negative wheel turn.
    case 9:
      if (button == MouseButton::Right) engine_.BacklogView().ClosePageHistory();
      else if (button == MouseButton::Left) engine_.BacklogView().PageStep(-1);
      return;
    case 7:
      return;
    default:
      engine_.Mode(run.EngineMode).Press(button, x, y);
      return;
  }
}

void Input::ScenarioPress(MouseButton button, int x, int y) {
  RunState& run = engine_.Run();
  Variables& v = engine_.Vars();
  // Comes before the early returns below, so a press that is used up by ending a sleep or a skip
  // still sets PageFinish.
  if (run.TypingEnabled && run.TextWait == 0 && run.InputWait == 0) run.PageFinish = true;
  if (run.SleepPasses != 0) {
    run.SleepPasses = 0;
    return;
  }
  // In full-screen text mode a control sits at the bottom right; presses on
  // it are not the player's click.
  if (WindowStyle() == 2 && x > 672 && x < 763 && y > 577 && y < 591) return;
  // While auto play or skip runs and no input is awaited, a press of either button does nothing
  // but cancel them; the text does not advance.
  if (run.InputWait == 0 && (v.S(26) != 0 || run.SkipActive)) {
    engine_.SystemMenu().CancelSkipAndAuto(true);
    return;
  }
  if (run.SkipActive && run.InputWait == 0) {
    StopSkip();
    return;
  }
  if (button == MouseButton::Left && run.EngineMode == 0 && run.InputWait == 0) {
    // Press takes no coordinates, so the panel must be told the position through Hover first. A
    // press it accepts goes no further and leaves ClickGuard alone.
    engine_.QuickButtons().Hover(x, y);
    if (engine_.QuickButtons().Press(false)) return;
  }
  if (button == MouseButton::Left) {
    if (run.InputWait == 0) {
      // Waits 1, 4 and 5 open a new page and 2 removes the click icon; whatever the value, the
      // wait is then ended by setting it to 0.
      if (run.TextWait == 1 || run.TextWait == 4 || run.TextWait == 5) {
        engine_.MessageWindow().OpenPage();
      } else if (run.TextWait == 2) {
        engine_.MessageWindow().EraseClickIcon();
      }
      run.TextWait = 0;
    } else if (run.ClickGuard == 0) {
      engine_.Choices().AnswerChoice(0);
      engine_.QuickButtons().Press(true);
    }
  } else if (button == MouseButton::Right) {
    if (run.InputWait == 4 || run.InputWait == 6) {
      engine_.Choices().AnswerChoice(1);
    } else if (run.EngineMode == 0) {
      engine_.SystemMenu().RightClickAction();
    }
    return;
  }
  // Right presses have returned by now. A left press restarts the guard even when it was too early
  // to answer a choice: with ClickGuard at 4 the choice stays unanswered and the guard goes back
  // to 10.
  run.ClickGuard = 10;
}

void Input::PBMouseMove(int x, int y) {
  // Stored before any return, so that a key or controller click lands at the true position even if
  // the pointer moved while the engine was busy.
  PointerX = x;
  PointerY = y;
  RunState& run = engine_.Run();
  if (run.Busy || run.EffectRunning) return;
  // In full screen the menu strip shows while the pointer is in the top left 400 by 30 pixels:
  // (399, 29) shows it, (400, 29) hides it.
  if (run.FullScreenActive) engine_.Platform().SetMenuStripVisible(y < 30 && x < 400);
  if (run.SystemMenuOpen) {
    engine_.SystemMenu().PromptPointerMove(x, y);
    return;
  }
  if (run.BacklogOpen) {
    engine_.BacklogView().BacklogPointerMove(x, y);
    return;
  }
  if (run.EngineMode != 0) {
    int m = run.EngineMode;
    if (m == 4 || m == 6 || m == 8 || m == 11) engine_.Mode(m).Hover(x, y);
    return;
  }
  const bool skipOrAuto = run.SkipActive || engine_.Vars().S(26) != 0;
  switch (run.InputWait) {
    case 0:
      if (!skipOrAuto) engine_.QuickButtons().Hover(x, y);
      break;
    case 1:
      // A choice with the panel in reach: both follow the pointer, even during skip or auto play.
      engine_.QuickButtons().Hover(x, y);
      engine_.Choices().ChoiceHover(x, y);
      break;
    case 2:
      engine_.Choices().ChoiceHover(x, y);
      break;
    case 4:
      engine_.Choices().ClickMapHover(x, y);
      break;
    case 6:
      engine_.SelectionTree().Hover(x, y);  // the selection tree waits like a choice
      break;
    default:
      break;
  }
}

// Does not test Busy or EffectRunning, so a button pressed before an effect began is still
// released.
void Input::PBMouseUp(MouseButton, int x, int y) {
  RunState& run = engine_.Run();
  if (run.BacklogOpen) {
    engine_.BacklogView().BacklogRelease();
    return;
  }
  if (run.EngineMode == 0) {
    // Release the quick buttons held down.
    Variables& v = engine_.Vars();
    bool held = false;
    for (int cell : {63, 64, 65}) {
      if (v.S(cell) != 0) {
        v.SetS(cell, 0);
        held = true;
      }
    }
    if (held) engine_.QuickButtons().Redraw(1);
  } else if (run.EngineMode == 11) {
    engine_.Mode(11).Release(x, y);
  }
}

void Input::ToggleAutoPlay() {
  engine_.SystemMenu().ToggleAutoPlay(3);
  engine_.Vars().SetS(60, 0);
  engine_.QuickButtons().Redraw(1);
}

void Input::ToggleSkip() {
  RunState& run = engine_.Run();
  if (run.SkipActive) {
    StopSkip();
    return;
  }
  // Auto play and skip exclude each other here: S026 goes to 0 before the skip starts.
  engine_.Vars().SetS(26, 0);
  StopSkip();
  engine_.SystemMenu().StartSkip();
}

void Input::FormKeyPress(char key) {
  RunState& run = engine_.Run();
  if (run.SystemMenuOpen) return;
  // An open pop-up menu has the keyboard, as a menu does: only Esc, which
  // closes it, gets through to the game.
  if (run.MenuPopupOpen && key != 27) return;
  if (run.BacklogOpen) {
    if (key == '\b') engine_.BacklogView().CloseBacklog();
    return;
  }
  if (run.EngineMode == 4) {
    switch (key) {
      // Enter always ends here, so in mode 4 it never becomes a click; it confirms only while V112
      // is nonzero. Keys not listed go on to the general ones below.
      case '\r':
        if (engine_.Vars().V(112) != 0) engine_.Mode(4).Move(5);
        return;
      case '8': engine_.Mode(4).Move(1); return;
      case '6': engine_.Mode(4).Move(2); return;
      case '2': engine_.Mode(4).Move(3); return;
      case '4': engine_.Mode(4).Move(4); return;
      default: break;
    }
  }
  // Handled before the effect test below, so Enter and Z can interrupt an effect as a click does.
  if (key == '\r' || key == 'Z' || key == 'z') {
    PBMouseDown(MouseButton::Left, PointerX, PointerY);
  } else if (key == 'V' || key == 'v') {
    engine_.Sound().ReplayLastVoice();
  }
  if (run.EffectRunning || run.Busy) return;
  Variables& v = engine_.Vars();
  switch (key) {
    case '\b':
      if (run.EngineMode == 0) {
        // The panel is drawn with S065 at 3 before the backlog covers it. The cell then stays at 1
        // until it is cleared, as PBMouseUp does in mode 0 once the backlog is closed.
        v.SetS(65, 3);
        engine_.QuickButtons().Redraw(1);
        engine_.BacklogView().OpenBacklog();
        v.SetS(65, 1);
      }
      break;
    case 27:
      run.MenuPopupOpen = false;
      break;
    case ' ':
      ToggleAutoPlay();
      break;
    case 'L':
    case 'l':
      // Loading is allowed up to S000 = 1, saving only up to 0: at 1 the L key works while S and Q
      // do nothing.
      if (v.S(0) <= 1 && run.EngineMode == 0) {
        engine_.Sound().PlaySound("SSE06");
        engine_.SaveLoadDialog().Open(false);
      }
      break;
    case 'S':
    case 's':
      if (v.S(0) <= 0 && run.EngineMode == 0 && engine_.SaveSlots().StateCanBeSaved()) {
        engine_.Sound().PlaySound("SSE05");
        engine_.SaveLoadDialog().Open(true);
      }
      break;
    case 'Q':
    case 'q':
      if (v.S(0) <= 0 && run.EngineMode == 0 && engine_.SaveSlots().StateCanBeSaved())
        engine_.SaveSlots().QuickSave();
      break;
    case 'W':
    case 'w':
      if (run.EngineMode == 0) engine_.BacklogView().HideWindow();
      else if (run.EngineMode == 1) engine_.BacklogView().RestoreWindow();
      break;
    case 'X':
    case 'x':
      engine_.SystemMenu().RightClickAction();
      break;
    default:
      break;
  }
}

void Input::MoveToChoiceRow(int row) {
  // The pointer goes near the row's right end; the move then highlights it.
  Rect box = engine_.Choices().Box();
  int x = box.x + box.w - 7;
  // Rows are 42 pixels apart and counted from 0: with the box at y = 200, row 1 gives 273.
  int y = box.y + 31 + 42 * row;
  engine_.Platform().WarpPointer(x, y);
  // Called directly so that PointerX and PointerY are already on the row if Enter follows at once.
  PBMouseMove(x, y);
}

void Input::FormKeyDown(Key key) {
  RunState& run = engine_.Run();
  if (key == Key::F2 || run.SystemMenuOpen || run.MenuPopupOpen || run.BacklogOpen ||
      run.EffectRunning || run.Busy)
    return;
  if (run.EngineMode == 4) {
    switch (key) {
      case Key::Left: engine_.Mode(4).Move(4); break;
      case Key::Up: engine_.Mode(4).Move(1); break;
      case Key::Right: engine_.Mode(4).Move(2); break;
      case Key::Down: engine_.Mode(4).Move(3); break;
      default: break;
    }
  }
  if (run.InputWait == 1 && (key == Key::Up || key == Key::Down)) {
    int h = engine_.Choices().Highlighted();
    int n = engine_.Choices().Count();
    // With no rows, Down would give row -1.
    if (n > 0) {
      // The highlight counts from 1, the row from 0, and the ends do not wrap. With 4 choices and
      // 3 highlighted, Up gives row 1 and Down row 3; with none highlighted, Up gives row 0 and
      // Down row 3.
      int row;
      if (key == Key::Up) row = (h < 2 || h > n) ? 0 : h - 2;
      else row = (h <= 0 || h >= n) ? n - 1 : h;
      MoveToChoiceRow(row);
    }
  }
  if (run.EngineMode == 9) {
    if (key == Key::Left) engine_.BacklogView().PageStep(+1);
    else if (key == Key::Right) engine_.BacklogView().PageStep(-1);
  }
  if (run.EngineMode != 0) return;
  if (key == Key::Tab) {
    engine_.SystemMenu().RightClickAction();
  } else if (key == Key::Control) {
    ToggleSkip();
  } else if (key == Key::Left && run.InputWait == 0) {
    engine_.BacklogView().OpenPageHistory();
  }
}

void Input::PadButton(vellum::PadButton button, bool down) {
  RunState& run = engine_.Run();
  switch (button) {
    case PadButton::A:
    case PadButton::B: {
      const MouseButton mouse = button == PadButton::A ? MouseButton::Left : MouseButton::Right;
      if (down) PBMouseDown(mouse, PointerX, PointerY);
      else PBMouseUp(mouse, PointerX, PointerY);
      return;
    }
    case PadButton::RightShoulder:
      // Skip lasts as long as the button is held; letting go ends only the
      // skip it started.
      if (down && !run.SkipActive) {
        FormKeyDown(Key::Control);
        // The key may have been refused, for example while busy, so the mark is taken from whether
        // a skip really runs. Letting go clears it even if that skip has already ended.
        padSkip_ = run.SkipActive != 0;
      } else if (!down && std::exchange(padSkip_, false) && run.SkipActive) {
        StopSkip();
      }
      return;
    default:
      break;
  }
  // The buttons below act on the press alone; their release means nothing.
  if (!down) return;
  switch (button) {
    case PadButton::Up: FormKeyDown(Key::Up); break;
    case PadButton::Down: FormKeyDown(Key::Down); break;
    case PadButton::Left: FormKeyDown(Key::Left); break;
    case PadButton::Right: FormKeyDown(Key::Right); break;
    case PadButton::Start:
      if (run.EngineMode == 0) engine_.SystemMenu().MenuButton(MenuBarState::kEnd);
      break;
    case PadButton::Back: FormKeyPress('\b'); break;
    case PadButton::LeftShoulder: FormKeyPress(' '); break;
    default: break;
  }
}

void Input::FormMouseWheel(int delta) {
  RunState& run = engine_.Run();
  if (run.BacklogOpen) {
    engine_.BacklogView().ScrollBacklog(delta);
    return;
  }
  if (run.SystemMenuOpen || run.Busy) return;
  if (run.EngineMode == 9) {
    // Only the sign counts here: a turn of -120 or -240 steps one page.
    engine_.BacklogView().PageStep(delta < 0 ? -1 : +1);
    return;
  }
  // Turning the wheel up opens the page history, as the Left key does, and not while a choice
  // waits.
  if (run.EngineMode == 0 && run.InputWait == 0 && delta > 0) engine_.BacklogView().OpenPageHistory();
}

}  // namespace vellum
