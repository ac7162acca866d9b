// The engine's only view of the machine: time, the message pump, the paint
// box, the window, message boxes and the audio sink. Two implementations:
// the SDL2 front end (real time) and the headless mode (virtual time).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "graphics/picture.h"

namespace vellum {

// X1 and X2 are the side (back and forward) buttons.
enum class MouseButton { Left, Right, Middle, X1, X2 };

// Keys the engine tells apart; printable characters arrive as KeyPress.
// Home, End and Delete mean nothing to the game: they edit the text of the
// dialogs' edit boxes.
enum class Key {
  None, Enter, Space, Backspace, Escape, Tab, Control, Shift, Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, PrintScreen, Home, End, Delete, Character
};

// A game controller's buttons, by their place on the pad (SDL's names: A
// is the lower face button, B the right one).
enum class PadButton {
  A, B, Start, Back, Up, Down, Left, Right, LeftShoulder, RightShoulder
};

// The modifier keys held down with a key.
struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

class WindowLayer;

enum class MessageBoxKind { Error, Warning, Information, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

// Everything the platform delivers to the engine. Coordinates are
// picture-area coordinates (0..799, 0..599) whatever the window's scale.
class PlatformHandler {
 public:
  virtual ~PlatformHandler() = default;
  virtual void OnMouseDown(MouseButton button, int x, int y) = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnMouseUp(MouseButton button, int x, int y) = 0;
  // A key went down (any key, printable ones included, with `ch` set to
  // the character for Key::Character); `mods` tells which modifiers are held.
  virtual void OnKeyDown(Key key, char ch, KeyModifiers mods) = 0;
  // A printable character was typed (after OnKeyDown of the same key).
  virtual void OnKeyPress(char ch) = 0;
  // Positive: the wheel turned away from the user.
  virtual void OnMouseWheel(int delta) = 0;
  // A controller button went down or up. (The left stick moves the pointer:
  // it arrives as OnMouseMove.)
  virtual void OnPadButton(PadButton button, bool down) { (void)button, (void)down; }
  // The window's close button (or the headless `close` action).
  virtual void OnCloseRequest() = 0;
  // The close button pressed while the platform sleeps for the engine (a
  // long effect step, a movie frame): the handler only notes it, to ask
  // once it can; the sleep lies inside some step and must not be broken
  // into by a question.
  virtual void OnCloseRequestWhileAsleep() { OnCloseRequest(); }
  // The program must end now, without a question: SIGINT, SIGTERM, SIGHUP,
  // or the system's quit at logout.
  virtual void OnTerminate() = 0;
  // The 55 ms timer.
  virtual void OnTimerTick() = 0;
  // The window needs its picture area drawn again.
  virtual void OnPaint() = 0;
  virtual void OnFocusChange(bool focused) = 0;
  // The state dump of the headless mode (one JSON object).
  virtual std::string DumpState() = 0;
  // Clients listening to the text socket (the headless `clients` action
  // waits for them).
  virtual int TextClientCount() { return 0; }
};

// The mixer the audio output pulls from. The SDL front end calls Mix on
// its audio thread; the headless mode calls it as virtual time passes.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills `frames` stereo frames of 16-bit samples (left, right).
  virtual void Mix(int16_t* out, int frames) = 0;
};

// Where the window sits on the screen: a framed window with the menu strip,
// exclusive full screen, or a borderless window at the top-left corner.
enum class DisplayMode { Window, FullScreen, Borderless };

// A mouse cursor of the game's own: its number, its colour picture and a
// mask of the same size (a pixel shows where the mask's first byte is
// non-zero, as much as that byte says), and the hot spot inside it.
struct CursorImage {
  int number = 0;  // 0: the system's arrow
  Picture colour;  // empty: the arrow shows under this number
  Picture mask;
  int hotX = 0, hotY = 0;
};

class Platform {
 public:
  static constexpr int kPictureWidth = 800;
  static constexpr int kPictureHeight = 600;
  static constexpr int kMenuStripHeight = 24;
  static constexpr uint32_t kTimerPeriodMs = 55;

  virtual ~Platform() = default;

  // Where the picture area starts in the window: under the menu strip in a
  // framed window while the strip shows, else at the top.
  static int PictureTop(DisplayMode mode, bool menuStripVisible) {
    return mode == DisplayMode::Window && menuStripVisible ? kMenuStripHeight : 0;
  }

  virtual void SetHandler(PlatformHandler* handler) = 0;

  // Milliseconds since the platform started (virtual in headless mode).
  virtual uint64_t NowMs() = 0;
  // Sleeps until NowMs() >= t (returns at once when it already is).
  virtual void SleepUntil(uint64_t t) = 0;
  void SleepMs(uint32_t ms) { SleepUntil(NowMs() + ms); }

  // Delivers pending input, close requests and repaints, and at most one
  // timer tick when one is due: ticks never pile up.
  virtual void PumpMessages() = 0;
  // True once the program should end its loop (a quit, or the window gone).
  virtual bool Finished() const = 0;
  // Ends the run: the main loop stops after the current pass.
  virtual void RequestExit() = 0;

  // The picture area. The engine draws into it and marks what changed.
  virtual Picture& PaintBox() = 0;
  virtual void Invalidate(const Rect& area) = 0;
  void InvalidateAll() { Invalidate({0, 0, kPictureWidth, kPictureHeight}); }
  // Shows what was invalidated since the last present.
  virtual void Present() = 0;

  // The window. The title is UTF-8.
  virtual void SetTitle(const std::string& utf8Title) = 0;
  // The system clipboard (UTF-8); headless keeps a clipboard of its own.
  virtual void SetClipboardText(const std::string& utf8) { (void)utf8; }
  virtual std::string ClipboardText() { return {}; }
  // Moves the picture on the screen by (dx, dy) pixels (screen shakes).
  virtual void SetPictureOffset(int dx, int dy) = 0;
  // Moves the window by (dx, dy) from where it rests; (0, 0) puts it back.
  // Where a window cannot be moved (full screen, a window system that does
  // not let programs place their windows, no window at all) the picture is
  // drawn displaced inside it instead, the uncovered area black, so a shake
  // looks the same everywhere.
  virtual void SetWindowOffset(int dx, int dy) { SetPictureOffset(dx, dy); }
  // Returns false when the mode could not be set (the window stays).
  virtual bool SetDisplayMode(DisplayMode mode) = 0;
  virtual DisplayMode CurrentDisplayMode() const = 0;
  // Width of the screen the window is on, in pixels.
  virtual int ScreenWidth() const = 0;
  // How many screen pixels one picture pixel takes now (the window may be
  // resized and full screen fits the picture to the display).
  virtual double DisplayScale() const { return 1.0; }
  // Scaling the picture up: false keeps its pixels sharp (whole multiples
  // while they fit), true fills the room smoothly.
  virtual void SetSmoothScaling(bool smooth) { (void)smooth; }
  // Shows or hides the menu strip above the picture area.
  virtual void SetMenuStripVisible(bool visible) = 0;
  // Puts the window's top-left corner at (x, y) of the desktop when that
  // point lies on a display; false (the window stays where it is) otherwise.
  virtual bool PlaceWindow(int x, int y) = 0;

  // While held, the player's presses, keys, typed text, wheel turns and
  // controller buttons are dropped (moves, releases and the close button
  // still arrive), and so is what was given before the hold ended but is
  // still waiting when it ends: a load that runs for seconds takes none of
  // the input meant for the game it replaces.
  virtual void HoldInput(bool held) { (void)held; }

  // The pointer, in picture-area coordinates.
  virtual void GetPointer(int& x, int& y) = 0;
  virtual void WarpPointer(int x, int y) = 0;
  // The cursor over the picture area (the arrow until told otherwise), and
  // the number of the one shown now.
  virtual void SetCursor(const CursorImage& cursor) { (void)cursor; }
  virtual int CursorNumber() const { return 0; }

  // Audio output. OpenAudio returns the device's sample rate, or 0 when
  // there is no device (everything then stays silent). Mix calls are
  // serialised with LockAudio/UnlockAudio.
  virtual int OpenAudio(AudioSource* source) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;

  // A modal message box; caption and text in UTF-8. It is drawn inside the
  // window and runs its own loop until answered: input goes only to the box,
  // while due timer ticks and repaints still reach the handler (the game's
  // clock and music go on behind it). Once the run is ending it answers at
  // once without asking (OK, or the answer that changes nothing).
  virtual MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                          MessageBoxKind kind, MessageBoxButtons buttons) = 0;

  // A Windows bitmap file into `out` at the file's own size. False, with
  // `out` untouched and `why` saying what failed, when it cannot be read.
  virtual bool LoadBmp(const std::filesystem::path& path, Picture& out, std::string* why) = 0;
  // The engine's part of the in-window layer (the menu strip, its pop-ups
  // and dialogs), drawn over the window every frame; null: none.
  virtual void SetWindowLayer(WindowLayer* layer) { (void)layer; }
  // Runs the layer's modal dialog: the same loop a message box runs (input
  // only to the layer, timer ticks and repaints going on) until `stillOpen`
  // says false or the run ends.
  virtual void RunModal(const std::function<bool()>& stillOpen) { (void)stillOpen; }
};

}  // namespace vellum
