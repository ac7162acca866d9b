// The real-time platform: an SDL2 window with the picture area under the
// menu strip, the SDL audio device, message boxes and display modes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

#include "platform/bmp_file.h"
#include "platform/letterbox.h"
#include "platform/pad_pointer.h"
#include "platform/platform.h"
#include "ui/imgui/overlay.h"

namespace vellum {

struct SdlOptions {
  // The window is drawn this many times larger; 0 follows the display's
  // scale (GDK_SCALE, else its DPI over 96) where the system does not
  // scale windows itself.
  int windowScale = 0;
  bool mute = false;    // no audio device
};

class SdlPlatform : public Platform {
 public:
  // Sleeps longer than this are cut into slices of it (one frame at 60 Hz).
  static constexpr uint32_t kSleepSliceMs = 16;

  explicit SdlPlatform(SdlOptions options);
  ~SdlPlatform() override;

  // Opens the window. False with a message when SDL cannot.
  bool Open(const std::string& utf8Title, std::string* error);
  // The scale the window is drawn at (reduced when the asked one does not fit).
  int WindowScale() const { return options_.windowScale; }

  void SetHandler(PlatformHandler* handler) override { handler_ = handler; }
  uint64_t NowMs() override { return SDL_GetTicks64() - startTicks_; }
  void SleepUntil(uint64_t t) override;
  void PumpMessages() override;
  bool Finished() const override { return finished_; }
  void RequestExit() override { finished_ = true; }

  Picture& PaintBox() override { return paintBox_; }
  void Invalidate(const Rect& area) override { dirty_ = Union(dirty_, area); }
  void Present() override;

  void SetTitle(const std::string& utf8Title) override;
  void SetClipboardText(const std::string& utf8) override;
  std::string ClipboardText() override;
  void SetPictureOffset(int dx, int dy) override;
  void SetWindowOffset(int dx, int dy) override;
  bool SetDisplayMode(DisplayMode mode) override;
  DisplayMode CurrentDisplayMode() const override { return mode_; }
  int ScreenWidth() const override;
  double DisplayScale() const override;
  void SetSmoothScaling(bool smooth) override;
  void SetMenuStripVisible(bool visible) override;
  bool PlaceWindow(int x, int y) override;

  void HoldInput(bool held) override;
  void GetPointer(int& x, int& y) override;
  void WarpPointer(int x, int y) override;
  void SetCursor(const CursorImage& cursor) override;
  int CursorNumber() const override { return cursorNumber_; }

  int OpenAudio(AudioSource* source) override;
  void CloseAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;

  MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                  MessageBoxKind kind, MessageBoxButtons buttons) override;
  bool LoadBmp(const std::filesystem::path& path, Picture& out, std::string* why) override {
    return LoadBmpFile(path, out, why);
  }
  void SetWindowLayer(WindowLayer* layer) override { overlay_.SetLayer(layer); }
  void RunModal(const std::function<bool()>& stillOpen) override;

  // The window as last drawn, the layer included, in content pixels.
  Picture WindowPicture() const;
  // Where the input method was last told the edit box's cursor is, in
  // window points (empty: never).
  Rect TextInputRect() const { return textInputRect_; }

 private:
  // Runs the layer's frames for the input that arrived.
  void UpdateOverlay();
  // Between the slices of a long sleep: repaints, the close button noted.
  void KeepWindowAlive();
  // The next event: those set aside during a sleep first, then the queue's.
  bool NextEvent(SDL_Event& e);
  // Tells the input method where the edit box being edited has its cursor.
  void PlaceTextInput();
  // The loop of a box or a dialog while `stillOpen`: input only to the
  // layer, ticks and repaints going on. `onEnding` is asked when the run
  // is ending (false: leave at once).
  void ModalLoop(const std::function<bool()>& stillOpen, const std::function<bool()>& onEnding);
  void HandleEvent(const SDL_Event& e);
  // An input event given while input was held (see HoldInput).
  bool HeldBack(const SDL_Event& e) const;
  // Controllers come and go at any time; their buttons go to the layer
  // while it has a box, a dialog or a menu open, else to the engine.
  // False when `e` is not a controller's event.
  bool HandlePadEvent(const SDL_Event& e);
  // The pointer moved to content point (cx, cy): the layer hears it, and
  // the engine too unless the layer has it.
  void MovePointer(int cx, int cy);
  // Moves the pointer by the left stick's lean since the last call.
  void GlidePointer();
  // While a box is open: pointer and keys go to the layer, the rest as usual.
  void HandleModalEvent(const SDL_Event& e);
  // The 55 ms timer, at most one tick per call.
  void DeliverDueTick();
  // SIGINT/SIGTERM or SDL's quit, handed to the engine once.
  bool TerminationPending() const;
  void DeliverTermination();
  // The largest scale (1..8) whose window fits the screen.
  int LargestFittingScale() const;
  // The scale the desktop asks applications to draw at (1 when it says none).
  static int DesktopScale();
  // Where the window's content (the strip and the picture, 800 wide) sits
  // in the window's drawable pixels.
  Letterbox CurrentFit() const;
  // A point of the window (in SDL's window coordinates) to the content's
  // own coordinates: what the layer sees.
  void ToContent(int wx, int wy, int& cx, int& cy) const;
  // The other way: content pixels (picture area and strip) to window points.
  void ToWindowPoints(int cx, int cy, int& wx, int& wy) const;
  // Window coordinates to picture-area coordinates; false outside the picture.
  bool ToPicture(int wx, int wy, int& x, int& y) const;
  int PictureTop() const;
  void ResizeWindowForMode();
  void Render();
  static void AudioCallback(void* user, Uint8* stream, int len);

  SdlOptions options_;
  PlatformHandler* handler_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* windowTexture_ = nullptr;  // the whole window while the layer shows
  int windowTextureHeight_ = 0;
  Overlay overlay_;
  Rect textInputArea_;  // the layer's last input area, in content pixels
  Rect textInputRect_;  // the same as last given to SDL, in window points
  bool inputHeld_ = false;
  // Input stamped at or before this SDL tick was given during a hold.
  bool heldBefore_ = false;
  uint32_t heldUntil_ = 0;
  uint64_t lastFrameMs_ = 0;
  std::deque<SDL_Event> heldEvents_;  // window events taken during a sleep
  bool quitEvent_ = false;        // SDL_QUIT arrived (logout, or a signal SDL saw)
  bool terminateDelivered_ = false;
  SDL_AudioDeviceID audioDevice_ = 0;
  AudioSource* audioSource_ = nullptr;
  int audioRate_ = 0;
  uint64_t startTicks_ = 0;
  uint64_t nextTick_ = kTimerPeriodMs;
  bool finished_ = false;
  Picture paintBox_;
  Rect dirty_;
  // What the window shows now: the layer's digest when it was last drawn
  // (0: drawn without the layer). A present with nothing new draws nothing.
  uint64_t shownLayerDigest_ = 0;
  DisplayMode mode_ = DisplayMode::Window;
  bool smoothScaling_ = false;
  bool menuStripVisible_ = true;
  int offsetX_ = 0, offsetY_ = 0;
  int pointerX_ = 0, pointerY_ = 0;
  PadPointer padPointer_;
  int stickX_ = 0, stickY_ = 0;  // the left stick's raw axes
  SDL_Cursor* cursor_ = nullptr;  // the game's colour cursor; null: the arrow
  int cursorNumber_ = 0;
  // Where the window was before a display-mode switch.
  int savedX_ = 0, savedY_ = 0;
  // Where a shaken window rests while SetWindowOffset has it moved.
  bool windowShaken_ = false;
  int restX_ = 0, restY_ = 0;
};

}  // namespace vellum
