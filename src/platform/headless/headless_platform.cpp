#include "platform/headless/headless_platform.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <optional>
#include <thread>

#include "common/bytes.h"
#include "common/file_io.h"
#include "graphics/png_io.h"
#include "sound/pcm.h"
#include "sound/riff_wave.h"
#include "platform/termination.h"
#include "platform/window_picture.h"

namespace vellum {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  paintBox_.Resize(kPictureWidth, kPictureHeight);
  if (options_.monkeySeed) monkey_.emplace(*options_.monkeySeed);
  overlay_.SetClipboard([this] { return clipboard_; },
                        [this](const std::string& text) { clipboard_ = text; });
  if (options_.maxMs == 0) {
    uint64_t last = options_.input.events.empty() ? 0 : options_.input.events.back().time;
    options_.maxMs = last + 10000;
  }
}

HeadlessPlatform::~HeadlessPlatform() = default;

namespace {

bool IsObservation(InputAction action) {
  return action == InputAction::Screenshot || action == InputAction::WScreenshot ||
         action == InputAction::Dump;
}

}  // namespace

void HeadlessPlatform::SleepUntil(uint64_t t) {
  // Virtual time never runs past the end of the run.
  if (t > options_.maxMs) t = options_.maxMs;
  if (t <= now_) return;
  TakeObservationsUntil(t);
  MixUntil(t);
  now_ = t;
}

void HeadlessPlatform::TakeObservationsUntil(uint64_t t) {
  // A screenshot or a dump falls due inside a wait (a movie frame, a shake
  // period, a sleep): it is taken at its own time and shows the screen as
  // it is then. Input before it in the script still waits for the next
  // pump, so it cannot have reached the game yet. One due when the wait
  // ends is left to that pump, in its place among the input of its time.
  // The mix is not cut here: it is the same however the time is split.
  const auto& events = options_.input.events;
  if (finished_) return;
  for (size_t i = nextEvent_; i < events.size() && events[i].time < t; ++i) {
    if (!IsObservation(events[i].action) || (i < observed_.size() && observed_[i])) continue;
    if (events[i].time > now_) now_ = events[i].time;
    if (observed_.size() < events.size()) observed_.resize(events.size(), false);
    observed_[i] = true;
    Deliver(events[i]);
  }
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
  const bool modal = overlay_.InputCaptured();
  if (!modal && !terminateDelivered_ && TerminationRequested()) {
    terminateDelivered_ = true;
    if (handler_) handler_->OnTerminate();
    else finished_ = true;
    if (finished_) return;
  }
  const auto& events = options_.input.events;
  while (nextEvent_ < events.size() && events[nextEvent_].time <= now_ && !finished_) {
    const size_t index = nextEvent_++;
    if (index < observed_.size() && observed_[index]) continue;  // taken in a wait
    const InputEvent& ev = events[index];
    if (heldUntil_ && ev.time <= *heldUntil_ && IsHeldInput(ev)) continue;
    if (modal) DeliverModal(ev);
    else Deliver(ev);
    // An answered box or a closed dialog returns before anything later happens.
    if (modal && !overlay_.InputCaptured()) break;
  }
  if (finished_) return;
  if (monkey_) MonkeyStep(modal);
  if (finished_) return;
  GlidePointer(modal);
  if (finished_) return;
  ++pumps_;
  // At most one tick per pump, however long the engine was away.
  if (now_ >= nextTick_) {
    nextTick_ = (now_ / kTimerPeriodMs + 1) * kTimerPeriodMs;
    ++ticks_;
    if (handler_) handler_->OnTimerTick();
  }
  // A minute that ends with the run (an effect inside this pump ran into
  // its end) is not a minute of play.
  if (monkey_ && now_ >= nextMinute_ && now_ < options_.maxMs) MonkeyMinute();
}

void HeadlessPlatform::MonkeyStep(bool modal) {
  // A question is the monkey's to answer (see ShowMessageBox), not to click.
  if (overlay_.ModalOpen()) return;
  std::optional<InputEvent> ev = monkey_->Next(now_, modal);
  if (!ev) return;
  ++monkeyEvents_;
  if (modal) DeliverModal(*ev);
  else Deliver(*ev);
}

namespace {

// The state without what moves on by itself (clocks, counters, the
// pointer), so two equal fingerprints mean nothing happened.
size_t StateFingerprint(const std::string& dump) {
  std::string kept;
  kept.reserve(dump.size());
  static const char* const kVolatile[] = {"\"IdlePasses\":", "\"TimerTicks\":", "\"pointer\":"};
  for (size_t i = 0; i < dump.size();) {
    bool skipped = false;
    for (const char* key : kVolatile) {
      const size_t n = std::strlen(key);
      if (dump.compare(i, n, key) == 0) {
        i += n;
        // The value runs to the next comma or closing brace outside brackets.
        int depth = 0;
        while (i < dump.size() && (depth > 0 || (dump[i] != ',' && dump[i] != '}'))) {
          if (dump[i] == '[') ++depth;
          if (dump[i] == ']') --depth;
          ++i;
        }
        skipped = true;
        break;
      }
    }
    if (!skipped) kept += dump[i++];
  }
  return std::hash<std::string>()(kept);
}

}  // namespace

void HeadlessPlatform::MonkeyMinute() {
  nextMinute_ = (now_ / 60000 + 1) * 60000;
  const size_t fingerprint = handler_ ? StateFingerprint(handler_->DumpState()) : 0;
  const ProcessMemory memory = MeasureProcessMemory();
  char line[256];
  std::snprintf(line, sizeof line,
                "{\"t\": %llu, \"pumps\": %llu, \"ticks\": %llu, \"events\": %llu, "
                "\"changed\": %s, \"rss_kb\": %llu, \"heap_kb\": %llu}\n",
                (unsigned long long)now_, (unsigned long long)pumps_, (unsigned long long)ticks_,
                (unsigned long long)monkeyEvents_, fingerprint != lastFingerprint_ ? "true" : "false",
                (unsigned long long)memory.residentKb, (unsigned long long)memory.heapKb);
  report_ += line;
  lastFingerprint_ = fingerprint;
}

bool HeadlessPlatform::FinishMonkeyReport(std::string* error) {
  if (!monkey_ || options_.monkeyReport.empty()) return true;
  return WriteFileAtomic(options_.monkeyReport, report_, error);
}

int HeadlessPlatform::PictureTop() const { return Platform::PictureTop(mode_, menuStripVisible_); }

void HeadlessPlatform::UpdateOverlay() {
  overlay_.SetWindowSize(kPictureWidth, kPictureHeight + PictureTop());
  overlay_.SetStrip(PictureTop(), mode_ != DisplayMode::Borderless && menuStripVisible_);
  overlay_.Update(uint32_t(std::min<uint64_t>(now_ - lastFrameMs_, 1000)));
  lastFrameMs_ = now_;
}

void HeadlessPlatform::DeliverPointer(const InputEvent& ev, int wx, int wy) {
  const bool click = ev.action == InputAction::Click || ev.action == InputAction::WClick;
  const bool press = ev.action == InputAction::Press || ev.action == InputAction::WPress;
  const bool release = ev.action == InputAction::Release || ev.action == InputAction::WRelease;
  // The layer hears where the pointer is even over the picture, so the
  // strip's buttons stop looking hovered once it leaves them.
  overlay_.PointerMove(wx, wy);
  if (overlay_.TakesPointer(wx, wy)) {
    if (click || press) overlay_.PointerButton(ev.button, true, wx, wy);
    if (click || release) overlay_.PointerButton(ev.button, false, wx, wy);
    UpdateOverlay();
    return;
  }
  const int x = wx, y = wy - PictureTop();
  if (x < 0 || x >= kPictureWidth || y < 0 || y >= kPictureHeight) return;
  pointerX_ = x;
  pointerY_ = y;
  if (!handler_) return;
  // A real mouse is always moved to where it is then pressed.
  if (click || (!press && !release)) handler_->OnMouseMove(x, y);
  if ((click || press) && !finished_) handler_->OnMouseDown(ev.button, x, y);
  if ((click || release) && !finished_) handler_->OnMouseUp(ev.button, x, y);
}

void HeadlessPlatform::HoldInput(bool held) {
  if (held == inputHeld_) return;
  inputHeld_ = held;
  if (!held) heldUntil_ = now_;
}

bool HeadlessPlatform::IsHeldInput(const InputEvent& ev) {
  switch (ev.action) {
    case InputAction::Click:
    case InputAction::Press:
    case InputAction::WClick:
    case InputAction::WPress:
    case InputAction::Wheel:
    case InputAction::KeyTap:
    case InputAction::Text:
      return true;
    case InputAction::Pad:
      return ev.edge != PadEdge::Up;
    default:
      return false;
  }
}

void HeadlessPlatform::Deliver(const InputEvent& ev) {
  if (inputHeld_ && IsHeldInput(ev)) return;
  switch (ev.action) {
    case InputAction::Click:
    case InputAction::Press:
    case InputAction::Release:
    case InputAction::Move:
      // Picture coordinates: the picture starts below the strip while it shows.
      DeliverPointer(ev, ev.x, ev.y + PictureTop());
      break;
    case InputAction::WClick:
    case InputAction::WPress:
    case InputAction::WRelease:
    case InputAction::WMove:
      DeliverPointer(ev, ev.x, ev.y);
      break;
    case InputAction::Wheel:
      if (handler_) handler_->OnMouseWheel(ev.x);
      break;
    case InputAction::KeyTap:
      if (handler_) {
        handler_->OnKeyDown(ev.key, ev.ch, ev.mods);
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
    case InputAction::WScreenshot:
      WriteScreenshot(ev);
      break;
    case InputAction::Dump:
      WriteDump(ev);
      break;
    case InputAction::Quit:
      finished_ = true;
      break;
    case InputAction::Pad:
    case InputAction::Stick:
      DeliverPad(ev);
      break;
    case InputAction::TextClients:
      WaitForTextClients(ev.x);
      break;
  }
}

void HeadlessPlatform::WaitForTextClients(int count) {
  // Real time, not virtual: the clients are other programs. Virtual time
  // stands still meanwhile, so what they receive does not depend on how
  // quickly they came.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (handler_ && handler_->TextClientCount() < count &&
         std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void HeadlessPlatform::DeliverPad(const InputEvent& ev) {
  if (ev.action == InputAction::Stick) {
    padPointer_.SetStick(ev.x / 100.0, ev.y / 100.0);
    return;
  }
  const bool layer = overlay_.TakesPad();
  for (bool down : {true, false}) {
    if ((down && ev.edge == PadEdge::Up) || (!down && ev.edge == PadEdge::Down)) continue;
    if (layer) overlay_.PadButton(ev.pad, down);
    else if (handler_ && !finished_) handler_->OnPadButton(ev.pad, down);
  }
  // An open menu acts on the button in its next frame.
  if (layer && !overlay_.InputCaptured()) UpdateOverlay();
}

void HeadlessPlatform::GlidePointer(bool modal) {
  int x = pointerX_, y = pointerY_;
  if (!padPointer_.Advance(now_, x, y)) return;
  if (modal) {
    pointerX_ = x;
    pointerY_ = y;
    overlay_.PointerMove(x, y + PictureTop());
    return;
  }
  InputEvent move;
  move.action = InputAction::Move;
  DeliverPointer(move, x, y + PictureTop());
}

void HeadlessPlatform::DeliverModal(const InputEvent& ev) {
  if (inputHeld_ && IsHeldInput(ev)) return;
  // Picture coordinates become window coordinates for the layer.
  const int top = PictureTop();
  const bool window = ev.action == InputAction::WClick || ev.action == InputAction::WPress ||
                      ev.action == InputAction::WRelease || ev.action == InputAction::WMove;
  const int x = ev.x, y = window ? ev.y : ev.y + top;
  switch (ev.action) {
    case InputAction::Click:
    case InputAction::WClick:
      overlay_.PointerMove(x, y);
      overlay_.PointerButton(ev.button, true, x, y);
      overlay_.PointerButton(ev.button, false, x, y);
      break;
    case InputAction::Press:
    case InputAction::WPress:
      overlay_.PointerButton(ev.button, true, x, y);
      break;
    case InputAction::Release:
    case InputAction::WRelease:
      overlay_.PointerButton(ev.button, false, x, y);
      break;
    case InputAction::Move:
    case InputAction::WMove:
      overlay_.PointerMove(x, y);
      break;
    case InputAction::KeyTap:
      overlay_.KeyDown(ev.key, ev.mods, ev.ch);
      // A letter with Ctrl or Alt is a shortcut, not text.
      if (ev.ch > 0x20 && ev.ch < 0x7F && !ev.mods.ctrl && !ev.mods.alt)
        overlay_.TypeText(std::string(1, ev.ch), true);
      break;
    case InputAction::Text:
      overlay_.TypeText(ev.text);
      break;
    case InputAction::Answer:
      overlay_.AnswerModal(ev.answer);
      break;
    case InputAction::Screenshot:
    case InputAction::WScreenshot:
    case InputAction::Dump:
    case InputAction::Quit:
    case InputAction::Pad:
    case InputAction::Stick:
    case InputAction::TextClients:
      Deliver(ev);  // as always
      break;
    case InputAction::Close:
      // The close button does nothing while a box is open; over a dialog
      // the engine notes it and asks once the dialog has closed.
      if (!overlay_.ModalOpen() && handler_) handler_->OnCloseRequest();
      break;
    case InputAction::Wheel:
      break;
  }
}

namespace {

// Output files may name folders that do not exist yet.
bool MakeParentFolder(const std::filesystem::path& path, std::string* error) {
  if (!path.has_parent_path()) return true;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec && error) *error = path.parent_path().string() + ": cannot create the folder: " + ec.message();
  return !ec;
}

}  // namespace

void HeadlessPlatform::WriteScreenshot(const InputEvent& ev) {
  std::string error;
  // No window moves here: a shake displaces the picture, and the shot shows it so.
  const Picture shot = ev.action == InputAction::Screenshot
                           ? DisplacedPicture(paintBox_, offsetX_, offsetY_)
                           : WindowPicture();
  if (!MakeParentFolder(ev.text, &error) || !WritePng(ev.text, shot, &error))
    std::fprintf(stderr, "vellum: %s\n", error.c_str());
}

void HeadlessPlatform::WriteDump(const InputEvent& ev) {
  std::string error;
  std::string text = handler_ ? handler_->DumpState() : "{}\n";
  if (!MakeParentFolder(ev.text, &error) || !WriteFileAtomic(ev.text, text, &error))
    std::fprintf(stderr, "vellum: %s\n", error.c_str());
}

Picture HeadlessPlatform::WindowPicture() {
  // The layer shows what the engine's state is now, as a repaint would.
  if (!overlay_.InputCaptured()) UpdateOverlay();
  return ComposeWindowPicture(paintBox_, PictureTop(), offsetX_, offsetY_, &overlay_);
}

bool HeadlessPlatform::PlaceWindow(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

bool HeadlessPlatform::SetDisplayMode(DisplayMode mode) {
  // The display offers every mode: full screen shows the picture at the
  // top of an 800 × 600 screen, as a display switched to that mode would.
  mode_ = mode;
  return true;
}

int HeadlessPlatform::OpenAudio(AudioSource* source) {
  if (options_.mute) return 0;
  audioSource_ = source;
  return kAudioRate;
}

MessageBoxAnswer HeadlessPlatform::ShowMessageBox(const std::string& caption,
                                                  const std::string& text, MessageBoxKind kind,
                                                  MessageBoxButtons buttons) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  if (finished_) return Overlay::SafeAnswer(buttons);
  // An answer given before the box opened is its answer at once.
  if (!answers_.empty()) {
    MessageBoxAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  overlay_.SetWindowSize(kPictureWidth, kPictureHeight + PictureTop());
  overlay_.OpenMessageBox(caption, text, kind, buttons);
  if (monkey_) overlay_.AnswerModal(monkey_->Answer(text, buttons));
  overlay_.PointerMove(pointerX_, pointerY_ + PictureTop());
  overlay_.Frame(0);
  // The box stays while the input script can still answer it; the game's
  // timer and the sound go on in virtual time behind it. The run ending
  // answers with what changes nothing; an input script with nothing left
  // to say answers OK.
  ModalLoop([&] { return overlay_.ModalOpen(); },
            [&] {
              overlay_.AnswerModal(Overlay::SafeAnswer(buttons));
              return true;
            },
            [&] {
              overlay_.AnswerModal(Overlay::DefaultAnswer(buttons));
              return true;
            });
  return overlay_.TakeAnswer().value_or(Overlay::SafeAnswer(buttons));
}

void HeadlessPlatform::RunModal(const std::function<bool()>& stillOpen) {
  overlay_.PointerMove(pointerX_, pointerY_ + PictureTop());
  UpdateOverlay();
  // A dialog left open by the input script stays until the run ends.
  ModalLoop(stillOpen, [] { return false; }, [] { return false; });
  UpdateOverlay();
}

void HeadlessPlatform::ModalLoop(const std::function<bool()>& stillOpen,
                                 const std::function<bool()>& onEnding,
                                 const std::function<bool()>& onExhausted) {
  while (stillOpen()) {
    if (finished_ || now_ >= options_.maxMs || TerminationRequested()) {
      if (!onEnding()) return;
      continue;
    }
    // Random play never runs out of input.
    if (!monkey_ && nextEvent_ >= options_.input.events.size() && !overlay_.InputPending() &&
        onExhausted())
      continue;
    PumpMessages();
    if (!stillOpen()) continue;
    UpdateOverlay();
    SleepUntil(now_ + Overlay::kFrameMs);
  }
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
