// The shared run state: plain flags and counters through which the parts
// coordinate (who may run, who waits for what). One thread reads and
// writes them in turn, so there are no locks.
#pragma once

namespace vellum {

struct RunState {
  int EngineMode = 0;       // 0 play, 1 window hidden, 3 roll, 4 map, 6 CG viewer,
                            // 7 picture scroll, 8 recollection, 9 page history, 11 touch game
  int InputWait = 0;        // 0 none, 1 choice, 2 full-screen choice, 4 click map, 6 tree
  int TextWait = 0;         // 0 none, 1 page end, 2 click, 4 page end of '~', 5 silent page end
  int WaitTicks = 0;        // 55 ms ticks before the interpreter runs again
  int CharDelay = 1;        // extra ticks after each typed character
  int ClickGuard = 0;       // idle passes during which choice clicks are ignored
  int SkipActive = 0;       // 0 off, 1 on, 1 + SkipMode from the quick buttons (3: fast)
  int AutoCountdown = 0;    // ticks before auto play advances past a wait
  int PageCharCount = 0;    // characters drawn since the window was cleared
  bool PageFinish = false;  // draw the rest of the page at once
  bool VoiceWait = false;   // wait_v_end holds the interpreter
  bool ScriptRunning = true;
  bool LineDone = true;     // fetch a new line on the next step
  bool Busy = false;        // a modal activity is in progress
  bool EffectRunning = false;
  int EffectInterrupt = 0;  // 1 the player clicked, 2 the close button
  bool ClosePending = false;  // the close button came while the engine could not ask
  bool QuitRequested = false;
  bool StartupPending = false;
  int SleepPasses = 0;      // idle passes of a sleep; -1 until a click
  bool WindowShown = false;
  bool TypingEnabled = true;
  bool MenuPopupOpen = false;
  bool MenuLocked = false;  // a prompt, notice, backlog or movie holds the menu bar
  bool BacklogOpen = false;
  int SystemMenuOpen = 0;
  bool FullScreenActive = false;
  bool SoundDevicePresent = false;
  int IdlePasses = 0;
  int TimerTicks = 0;
  int ReplayFlag = 0;       // 0 none, 1 CG-viewer scene replay, 2 recollection
};

}  // namespace vellum
