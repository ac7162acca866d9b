#include "graphics/screen_effects.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/effect_script.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "common/numbers.h"
#include "shell/engine.h"
#include "text/message_window.h"
#include "text/title_card.h"

namespace vellum {

namespace {

constexpr int kWidth = Scene::kWidth, kHeight = Scene::kHeight;

// The numbers after the first, second … comma of a command's text; `fallback`
// when there are not that many commas.
int NumberAfterComma(std::string_view text, int commas, int fallback) {
  size_t at = 0;
  for (int i = 0; i < commas; ++i) {
    at = text.find(',', at);
    if (at == std::string_view::npos) return fallback;
    ++at;
  }
  return ParseNumber(text.substr(at));
}

// Keeps Busy set while an effect runs and puts back what it was. The
// close button meanwhile is put off; once nothing holds the engine any
// more, its question is asked before the script goes on.
class BusyScope {
 public:
  explicit BusyScope(Engine& engine) : engine_(engine), was_(engine.Run().Busy) {
    engine_.Run().Busy = true;
  }
  ~BusyScope() {
    RunState& run = engine_.Run();
    run.Busy = was_;
    if (!run.Busy && !run.EffectRunning) engine_.AskPendingClose();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Engine& engine_;
  bool was_;
};

bool IsScreenSized(const Picture& p) { return p.Width() == kWidth && p.Height() == kHeight; }

}  // namespace

// --- Pixel work ---------------------------------------------------------------

void MakeSepia(Picture& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    uint8_t* p = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, p += 3) {
      const int g = (p[0] + p[1] + p[2]) / 3;
      p[0] = uint8_t(g / 4);
      p[1] = uint8_t(3 * g / 4);
      p[2] = uint8_t(g);
    }
  }
}

void DarkenLetterbox(Picture& picture, int top, int bottom, int level) {
  const int h = picture.Height();
  // Levels above 16 would brighten past white, and a byte cannot hold that:
  // held at 255 (and a negative level at 0) rather than wrapped.
  const int k = std::clamp(level, 0, 1 << 16);
  auto darken = [&](int y) {
    uint8_t* p = picture.Row(y);
    for (int i = 0; i < picture.Stride(); ++i) p[i] = uint8_t(std::min(p[i] * k / 16, 255));
  };
  for (int y = 0; y < h; ++y)
    if (y < top || y >= bottom) darken(y);
}

void CopyViewport(const Picture& source, int x, int y, Picture& out) {
  if (out.Width() != kWidth || out.Height() != kHeight) out.Resize(kWidth, kHeight);
  const bool inside =
      x >= 0 && y >= 0 && x + kWidth <= source.Width() && y + kHeight <= source.Height();
  if (!inside) out.Fill(0);
  out.CopyFrom(source, x, y, kWidth, kHeight, 0, 0);
}

void MakeNegative(const Picture& source, Picture& out) {
  if (out.Width() != source.Width() || out.Height() != source.Height())
    out.Resize(source.Width(), source.Height());
  const uint8_t* s = source.Data();
  uint8_t* o = out.Data();
  for (size_t i = 0; i < source.ByteSize(); ++i) o[i] = uint8_t(255 - s[i]);
}

// --- Helpers ------------------------------------------------------------------

bool ScreenEffects::Ending() const { return engine_.Platform().Finished(); }

void ScreenEffects::SetWindowOffset(int dx, int dy) {
  offsetX_ = std::clamp(dx, -kMaxWindowOffset, kMaxWindowOffset);
  offsetY_ = std::clamp(dy, -kMaxWindowOffset, kMaxWindowOffset);
  engine_.Platform().SetWindowOffset(offsetX_, offsetY_);
  engine_.Platform().Present();
}

void ScreenEffects::Show(const Picture& picture) {
  Platform& platform = engine_.Platform();
  platform.PaintBox().CopyFrom(picture);
  platform.InvalidateAll();
  platform.Present();
}

void ScreenEffects::WriteDump(JsonWriter& json) const {
  json.Key("window_offset");
  json.BeginArray();
  json.Int(offsetX_);
  json.Int(offsetY_);
  json.EndArray();
}

// --- Shakes -------------------------------------------------------------------

void ScreenEffects::ShakeWindow(std::string_view text) {
  if (engine_.Run().SkipActive != 0) return;
  const int mode = ParseNumber(text);
  int a = NumberAfterComma(text, 1, 20);
  const int period = NumberAfterComma(text, 2, 50);
  BusyScope busy(engine_);
  Transitions& clock = engine_.Transitions();
  clock.StartFrameClock();
  while (a > 0 && !Ending()) {
    // Modes 0 and 1 swing to one side or the other by bit 1 of the
    // amplitude; mode 2 jumps in one of eight directions at random.
    const int swing = (a & 2) != 0 ? a : -a;
    switch (mode) {
      case 0:
        SetWindowOffset(0, swing);
        break;
      case 1:
        SetWindowOffset(swing, 0);
        break;
      case 2: {
        // (dx, dy) for directions 0..7: up, up-right, right, down-right,
        // down, down-left, left, up-left.
        static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        const int d = engine_.Random().Next(32768) & 7;
        SetWindowOffset(kDx[d] * a, kDy[d] * a);
        break;
      }
      default:
        break;  // the window stays, but the shake still takes its time
    }
    const int n = clock.WaitFrame(period);
    a = int(std::max<int64_t>(int64_t(a) - 2 * int64_t(n), 0));
  }
  SetWindowOffset(0, 0);
}

void ScreenEffects::ShakeWindowVertically() {
  BusyScope busy(engine_);
  Transitions& clock = engine_.Transitions();
  clock.StartFrameClock();
  // Always 20 pixels, up or down by bit 1 of the count; every move is
  // shown, however late.
  for (int n = 20; n > 0 && !Ending(); n -= 2) {
    SetWindowOffset(0, (n & 2) != 0 ? 20 : -20);
    clock.WaitFrame(50);
  }
  SetWindowOffset(0, 0);
}

// --- Effect scripts -----------------------------------------------------------

void ScreenEffects::RunEffect(std::string_view name) {
  const std::optional<ByteSpan> script = engine_.LoadDataScript("effect");
  if (!script) return;
  std::vector<EffectStep> steps;
  EffectFault fault;
  switch (ReadEffectSection(*script, name, steps, &fault)) {
    case EffectRead::kOk:
      break;
    case EffectRead::kNoSection:
      return;
    case EffectRead::kMalformed:
      // Nothing runs; the player sees nothing, the script's author a note.
      if (engine_.Options().verbose)
        std::fprintf(stderr,
                     "vellum: effect section \"%s\", line %d \"%s\": \"%s\" is not a number; the "
                     "effect does not run\n",
                     Cp932ToUtf8Lossy(name).c_str(), fault.lineNumber,
                     Cp932ToUtf8Lossy(fault.line).c_str(), Cp932ToUtf8Lossy(fault.field).c_str());
      return;
  }
  RunSteps(steps.data(), steps.size());
}

void ScreenEffects::RunSteps(const EffectStep* steps, size_t count) {
  BusyScope busy(engine_);
  Scene& scene = engine_.Scene();
  Platform& platform = engine_.Platform();
  Transitions& clock = engine_.Transitions();
  Picture& composed = scene.Composed();
  Picture& previous = scene.Previous();
  Picture& work = scene.EffectWork();
  // The negative frame is built once and kept in the effect work picture,
  // until a flash uses that picture for its tinted frame.
  bool negativeBuilt = false;
  clock.StartFrameClock();
  for (size_t i = 0; i < count && !Ending(); ++i) {
    const EffectStep& step = steps[i];
    switch (step.kind) {
      case EffectStep::kWindowOffset:
        SetWindowOffset(step.x, step.y);
        break;
      case EffectStep::kShowComposed:
        Show(composed);
        break;
      case EffectStep::kFill:
        platform.PaintBox().Fill(step.colour);
        platform.InvalidateAll();
        platform.Present();
        break;
      case EffectStep::kFlash:
        previous.Fill(step.colour);
        work.Fill(step.colour);
        engine_.Blender().FadeScreen(previous, composed, step.level, work);
        Show(work);
        negativeBuilt = false;
        break;
      case EffectStep::kNegative:
        if (!negativeBuilt) {
          MakeNegative(composed, work);
          negativeBuilt = true;
        }
        Show(work);
        break;
      default:
        break;
    }
    // Every step is shown, however late: the count is not used.
    clock.WaitFrame(step.duration);
  }
  Show(composed);
  SetWindowOffset(0, 0);
}

// --- Scrolling pictures -------------------------------------------------------

void ScreenEffects::ScrollPicture(std::string_view text) {
  RunState& run = engine_.Run();
  run.MenuLocked = true;
  engine_.MenuStateChanged();
  const std::string_view name = text.substr(0, text.find(','));
  const int direction = NumberAfterComma(text, 1, 0);
  const int period = NumberAfterComma(text, 2, 0);
  const int transition = NumberAfterComma(text, 3, 0);

  Picture picture;
  if (!engine_.LoadPicture(name, picture)) {
    run.MenuLocked = false;
    engine_.MenuStateChanged();
    return;
  }
  const int w = picture.Width(), h = picture.Height();
  run.EngineMode = 7;
  // Start viewport, step and step count by direction: 0 up from the
  // bottom, 1 rightwards, 2 down from the top, 3 leftwards from the right.
  // Any other direction shows the start viewport and does not move.
  int x0 = 0, y0 = 0, dx = 0, dy = 0, count = 0;
  switch (direction) {
    case 0:
      y0 = h - kHeight;
      dy = -1;
      count = h - kHeight;
      break;
    case 1:
      dx = 1;
      count = w - kWidth;
      break;
    case 2:
      dy = 1;
      count = h - kHeight;
      break;
    case 3:
      x0 = w - kWidth;
      dx = -1;
      count = w - kWidth;
      break;
    default:
      break;
  }

  Scene& scene = engine_.Scene();
  scene.Previous().CopyFrom(scene.Composed());
  CopyViewport(picture, x0, y0, scene.Composed());
  // The close button during the transition is kept as a pending close
  // when the scroll clears the interrupt for its own loop.
  engine_.Transitions().RunTransition(transition);

  Transitions& clock = engine_.Transitions();
  Platform& platform = engine_.Platform();
  clock.StartFrameClock();
  run.Busy = true;
  run.EffectRunning = true;
  run.EffectInterrupt = 0;
  for (int i = 0; i < count;) {
    CopyViewport(picture, x0 + i * dx, y0 + i * dy, platform.PaintBox());
    platform.InvalidateAll();
    platform.Present();
    platform.PumpMessages();
    if (run.EffectInterrupt != 0 || Ending()) break;
    i += clock.WaitFrame(period);
  }
  run.Busy = false;
  run.EffectRunning = false;
  run.EngineMode = 0;
  // Finished or cut short, the scroll ends on its last viewport. A picture
  // smaller than the screen has a negative count and so ends one step
  // count away from where it started, outside the picture on one side.
  CopyViewport(picture, x0 + count * dx, y0 + count * dy, scene.Composed());
  Show(scene.Composed());
  run.MenuLocked = false;
  engine_.MenuStateChanged();
  // The close button during the transition or the scroll: asked now.
  engine_.AskPendingClose();
}

// --- Sepia and the special flashes ------------------------------------------------

void ScreenEffects::SepiaFade() {
  BusyScope busy(engine_);
  Scene& scene = engine_.Scene();
  Picture sepia(kWidth, kHeight);
  sepia.CopyFrom(scene.ScenePicture());
  MakeSepia(sepia);
  scene.Composed().CopyFrom(sepia);
  scene.ScenePicture().CopyFrom(sepia);
  // The window image under the text was built from the scene before it
  // turned sepia; it is put back as it is, and built anew at the next
  // recomposition.
  engine_.MessageWindow().PlaceWindow();
  engine_.MessageWindow().InvalidateWindowImage();

  Picture& previous = scene.Previous();
  Picture& composed = scene.Composed();
  Picture& work = scene.EffectWork();
  Blender& blender = engine_.Blender();
  Transitions& clock = engine_.Transitions();
  if (IsScreenSized(previous) && IsScreenSized(composed) && IsScreenSized(work)) {
    clock.StartFrameClock();
    for (int level = 48; level < 256 && !Ending(); level += 8 * clock.WaitFrame(20)) {
      blender.SetFadeLevel(level);
      for (int y = 0; y < kHeight; ++y)
        blender.FadeRowShared(previous.Row(y), composed.Row(y), GroupsForPixels(kWidth),
                              work.Row(y));
      Show(work);
    }
  }
  Show(composed);
}

void ScreenEffects::WhiteFlash() {
  BusyScope busy(engine_);
  Platform& platform = engine_.Platform();
  Transitions& clock = engine_.Transitions();
  const Picture saved = platform.PaintBox();
  clock.StartFrameClock();
  for (int i = 0; i < 7 && !Ending(); ++i) {
    platform.PaintBox().Fill(0xFFFFFF);
    platform.InvalidateAll();
    platform.Present();
    clock.WaitFrame(20);
    Show(saved);
    clock.WaitFrame(20);
  }
  Show(saved);
}

void ScreenEffects::Letterbox(int top, int bottom, int level) {
  Scene& scene = engine_.Scene();
  DarkenLetterbox(scene.Composed(), top, bottom, level);
  Show(scene.Composed());
}

// The title card is drawn by the text part: it is text in a font of its own.
void ScreenEffects::ShowTitleCard(std::string_view first, std::string_view second) {
  vellum::ShowTitleCard(engine_, first, second);
}

}  // namespace vellum
