// The headless platform: no window and no audio device. Time is virtual:
// it starts at 0 and moves only when the engine sleeps, so a run of ten
// virtual minutes takes seconds and the same inputs give the same bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/bmp_file.h"
#include "platform/headless/input_script.h"
#include "platform/headless/monkey.h"
#include "platform/pad_pointer.h"
#include "platform/platform.h"
#include "ui/imgui/overlay.h"

namespace vellum {

struct HeadlessOptions {
  InputScript input;
  // The run ends when virtual time reaches this; 0: 10 s after the last
  // input event.
  uint64_t maxMs = 0;
  std::filesystem::path audioOut;  // 16-bit stereo WAV of the mix, if set
  bool mute = false;               // no audio device at all
  // Random play from this seed (after the input script's own events), and
  // where its report goes: one line a virtual minute.
  std::optional<uint32_t> monkeySeed;
  std::filesystem::path monkeyReport;
};

class HeadlessPlatform : public Platform {
 public:
  static constexpr int kAudioRate = 44100;
  // The virtual desktop: one display of this size.
  static constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

  explicit HeadlessPlatform(HeadlessOptions options);
  ~HeadlessPlatform() override;

  void SetHandler(PlatformHandler* handler) override { handler_ = handler; }
  uint64_t NowMs() override { return now_; }
  void SleepUntil(uint64_t t) override;
  void PumpMessages() override;
  bool Finished() const override { return finished_; }
  void RequestExit() override { finished_ = true; }

  Picture& PaintBox() override { return paintBox_; }
  void Invalidate(const Rect&) override {}
  void Present() override {}

  void SetTitle(const std::string& utf8Title) override { title_ = utf8Title; }
  void SetClipboardText(const std::string& utf8) override { clipboard_ = utf8; }
  std::string ClipboardText() override { return clipboard_; }
  void SetPictureOffset(int dx, int dy) override {
    offsetX_ = dx;
    offsetY_ = dy;
  }
  bool SetDisplayMode(DisplayMode mode) override;
  DisplayMode CurrentDisplayMode() const override { return mode_; }
  int ScreenWidth() const override { return kScreenWidth; }
  void SetMenuStripVisible(bool visible) override { menuStripVisible_ = visible; }
  bool PlaceWindow(int x, int y) override;

  void HoldInput(bool held) override;
  void GetPointer(int& x, int& y) override {
    x = pointerX_;
    y = pointerY_;
  }
  void WarpPointer(int x, int y) override {
    pointerX_ = x;
    pointerY_ = y;
  }

  // Nothing is drawn; the number is kept for the dump.
  void SetCursor(const CursorImage& cursor) override { cursorNumber_ = cursor.number; }
  int CursorNumber() const override { return cursorNumber_; }

  int OpenAudio(AudioSource* source) override;
  void CloseAudio() override { audioSource_ = nullptr; }
  void LockAudio() override {}
  void UnlockAudio() override {}

  MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                  MessageBoxKind kind, MessageBoxButtons buttons) override;
  bool LoadBmp(const std::filesystem::path& path, Picture& out, std::string* why) override {
    return LoadBmpFile(path, out, why);
  }
  void SetWindowLayer(WindowLayer* layer) override { overlay_.SetLayer(layer); }
  void RunModal(const std::function<bool()>& stillOpen) override;

  // Writes the --audio-out file (called once the run is over). False with a
  // message on failure.
  bool FinishAudio(std::string* error);
  // Writes the monkey's report (called once the run is over).
  bool FinishMonkeyReport(std::string* error);
  const std::string& Title() const { return title_; }
  // Text typed by `text` lines that no edit box has taken yet.
  std::string TakeTypedText();

 private:
  void Deliver(const InputEvent& ev);
  // A press, key, text, wheel turn or controller press (what HoldInput drops).
  static bool IsHeldInput(const InputEvent& ev);
  // A pointer event at window point (x, y): to the layer when it takes it
  // (the strip, an open pop-up), else to the picture.
  void DeliverPointer(const InputEvent& ev, int x, int y);
  // Runs the layer's frames for the input that arrived, in virtual time.
  void UpdateOverlay();
  // The loop of a box or a dialog while `stillOpen`: input only to the
  // layer, ticks and sound going on. `onEnding` is asked when the run ends
  // (false: leave at once); `onExhausted` when the input script has nothing
  // left to say (true: it settled the matter).
  void ModalLoop(const std::function<bool()>& stillOpen, const std::function<bool()>& onEnding,
                 const std::function<bool()>& onExhausted);
  // While a box is open: its answer, keys and the pointer go to the layer;
  // screenshots, dumps and quit act as always.
  void DeliverModal(const InputEvent& ev);
  // A controller button: to the layer while it has a box, a dialog or a
  // menu open, else to the engine.
  // `clients N`: holds the run until N clients listen to the text socket
  // (ten seconds at most).
  void WaitForTextClients(int count);
  void DeliverPad(const InputEvent& ev);
  // Moves the pointer by the stick's lean since the last pump.
  void GlidePointer(bool modal);
  // The monkey's next event, when one is due and a box is not open.
  void MonkeyStep(bool modal);
  // One line of the monkey's report each virtual minute.
  void MonkeyMinute();
  void WriteScreenshot(const InputEvent& ev);
  void WriteDump(const InputEvent& ev);
  int PictureTop() const;
  void MixUntil(uint64_t t);
  void TakeObservationsUntil(uint64_t t);
  // The window as the player would see it: menu strip over the picture.
  Picture WindowPicture();

  HeadlessOptions options_;
  PlatformHandler* handler_ = nullptr;
  uint64_t now_ = 0;
  uint64_t nextTick_ = kTimerPeriodMs;
  size_t nextEvent_ = 0;
  // Observations (screenshots and dumps) already taken inside a wait, ahead
  // of the input events before them, which wait for the next pump.
  std::vector<bool> observed_;
  bool finished_ = false;
  Picture paintBox_;
  std::string title_;
  std::string clipboard_;  // one clipboard for the game and the edit boxes
  DisplayMode mode_ = DisplayMode::Window;
  bool menuStripVisible_ = true;
  int offsetX_ = 0, offsetY_ = 0;
  int pointerX_ = 0, pointerY_ = 0;
  PadPointer padPointer_;
  int cursorNumber_ = 0;
  std::deque<MessageBoxAnswer> answers_;
  Overlay overlay_;
  uint64_t lastFrameMs_ = 0;
  bool terminateDelivered_ = false;
  std::string typedText_;
  bool inputHeld_ = false;
  // Input of the script timed at or before this was given during a hold.
  std::optional<uint64_t> heldUntil_;

  std::optional<Monkey> monkey_;
  uint64_t pumps_ = 0, ticks_ = 0, monkeyEvents_ = 0;
  uint64_t nextMinute_ = 60000;
  size_t lastFingerprint_ = 0;
  std::string report_;

  AudioSource* audioSource_ = nullptr;
  uint64_t mixedFrames_ = 0;      // frames produced so far
  std::vector<int16_t> audio_;    // kept only when audioOut is set
};

}  // namespace vellum
