#include "platform/headless/headless_platform.h"

#include <cstdio>

#include "common/bytes.h"
#include "common/file_io.h"
#include "graphics/png_io.h"
#include "sound/pcm.h"
#include "sound/riff_wave.h"

namespace vellum {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  paintBox_.Resize(kPictureWidth, kPictureHeight);
  if (options_.maxMs == 0) {
    uint64_t last = options_.input.events.empty() ? 0 : options_.input.events.back().time;
    options_.maxMs = last + 10000;
  }
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::SleepUntil(uint64_t t) {
  // Virtual time never runs past the end of the run.
  if (t > options_.maxMs) t = options_.maxMs;
  if (t <= now_) return;
  MixUntil(t);
  now_ = t;
}

void HeadlessPlatform::MixUntil(uint64_t t) {
  // Frames due by time t, computed from the start so rounding never drifts.
  uint64_t due = t * kAudioRate / 1000;
  if (due <= mixedFrames_) return;
  int frames = int(due - mixedFrames_);
  std::vector<int16_t> block(size_t(frames) * 2, 0);
  if (audioSource_) audioSource_->Mix(block.data(), frames);
  if (!options_.audioOut.empty()) audio_.insert(audio_.end(), block.begin(), block.end());
  mixedFrames_ = due;
}

void HeadlessPlatform::PumpMessages() {
  if (finished_) return;
  if (now_ >= options_.maxMs) {
    finished_ = true;
    return;
  }
  const auto& events = options_.input.events;
  while (nextEvent_ < events.size() && events[nextEvent_].time <= now_ && !finished_)
    Deliver(events[nextEvent_++]);
  if (finished_) return;
  // At most one tick per pump, however long the engine was away.
  if (now_ >= nextTick_) {
    nextTick_ = (now_ / kTimerPeriodMs + 1) * kTimerPeriodMs;
    if (handler_) handler_->OnTimerTick();
  }
}

void HeadlessPlatform::Deliver(const InputEvent& ev) {
  auto toPicture = [&](int& x, int& y) {
    // Window coordinates: the picture starts below the menu strip unless
    // the window is borderless or full screen.
    if (mode_ == DisplayMode::Window) y -= kMenuStripHeight;
    return x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight;
  };
  int x = ev.x, y = ev.y;
  switch (ev.action) {
    case InputAction::Click:
    case InputAction::WClick:
      if (ev.action == InputAction::WClick && !toPicture(x, y)) break;
      pointerX_ = x;
      pointerY_ = y;
      if (handler_) handler_->OnMouseDown(ev.button, x, y);
      if (handler_ && !finished_) handler_->OnMouseUp(ev.button, x, y);
      break;
    case InputAction::Press:
    case InputAction::WPress:
      if (ev.action == InputAction::WPress && !toPicture(x, y)) break;
      pointerX_ = x;
      pointerY_ = y;
      if (handler_) handler_->OnMouseDown(ev.button, x, y);
      break;
    case InputAction::Release:
    case InputAction::WRelease:
      if (ev.action == InputAction::WRelease && !toPicture(x, y)) break;
      pointerX_ = x;
      pointerY_ = y;
      if (handler_) handler_->OnMouseUp(ev.button, x, y);
      break;
    case InputAction::Move:
    case InputAction::WMove:
      if (ev.action == InputAction::WMove && !toPicture(x, y)) break;
      pointerX_ = x;
      pointerY_ = y;
      if (handler_) handler_->OnMouseMove(x, y);
      break;
    case InputAction::Wheel:
      if (handler_) handler_->OnMouseWheel(ev.x);
      break;
    case InputAction::KeyTap:
      if (handler_) {
        handler_->OnKeyDown(ev.key, ev.ch, false);
        if (ev.ch != 0 && !finished_) handler_->OnKeyPress(ev.ch);
      }
      break;
    case InputAction::Text:
      typedText_ += ev.text;
      break;
    case InputAction::Answer:
      answers_.push_back(ev.answer);
      break;
    case InputAction::Close:
      if (handler_) handler_->OnCloseRequest();
      break;
    case InputAction::Screenshot:
    case InputAction::WScreenshot: {
      std::string error;
      const Picture shot = ev.action == InputAction::Screenshot ? paintBox_ : WindowPicture();
      if (!WritePng(ev.text, shot, &error)) std::fprintf(stderr, "vellum: %s\n", error.c_str());
      break;
    }
    case InputAction::Dump: {
      std::string error;
      std::string text = handler_ ? handler_->DumpState() : "{}\n";
      if (!WriteFileAtomic(ev.text, text, &error)) std::fprintf(stderr, "vellum: %s\n", error.c_str());
      break;
    }
    case InputAction::Quit:
      finished_ = true;
      break;
  }
}

Picture HeadlessPlatform::WindowPicture() const {
  if (mode_ != DisplayMode::Window || !menuStripVisible_) return paintBox_;
  Picture window(kPictureWidth, kPictureHeight + kMenuStripHeight);
  // The menu strip in the system's face colour until the menu bar draws it.
  window.FillRect({0, 0, kPictureWidth, kMenuStripHeight}, 0xD8D8D8);
  window.CopyFrom(paintBox_, 0, 0, kPictureWidth, kPictureHeight, 0, kMenuStripHeight);
  return window;
}

bool HeadlessPlatform::SetDisplayMode(DisplayMode mode) {
  // There is no display to switch: exclusive full screen is never offered,
  // so the game stays in its window, as on hardware without the mode.
  if (mode == DisplayMode::FullScreen) return false;
  mode_ = mode;
  return true;
}

int HeadlessPlatform::OpenAudio(AudioSource* source) {
  audioSource_ = source;
  return kAudioRate;
}

MessageBoxAnswer HeadlessPlatform::ShowMessageBox(const std::string& caption,
                                                  const std::string& text, MessageBoxKind,
                                                  MessageBoxButtons buttons) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (buttons == MessageBoxButtons::YesNo) {
    answer = MessageBoxAnswer::Yes;
  }
  return answer;
}

std::string HeadlessPlatform::TakeTypedText() {
  std::string t;
  t.swap(typedText_);
  return t;
}

bool HeadlessPlatform::FinishAudio(std::string* error) {
  if (options_.audioOut.empty()) return true;
  MixUntil(now_);
  PcmClip mix;
  mix.rate = kAudioRate;
  mix.channels = 2;
  mix.samples = std::move(audio_);
  const Bytes wav = EncodeWaveFile(mix);
  return WriteFileAtomic(options_.audioOut, wav, error);
}

}  // namespace vellum
