#include "graphics/transitions.h"

#include <algorithm>
#include <limits>

#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {

// --- Frame clock -------------------------------------------------------------

void FrameClock::Start() { mark_ = platform_.NowMs(); }

int FrameClock::WaitFrame(int periodMs) {
  platform_.PumpMessages();
  const uint64_t period = uint64_t(std::max(periodMs, 1));
  const uint64_t now = platform_.NowMs();
  const uint64_t elapsed = now > mark_ ? now - mark_ : 0;
  // On time: sleep out the rest of this period. Late: sleep to the end of
  // the period now running and report every period that went by, so the
  // caller skips steps and the effect keeps its length.
  const uint64_t periods = elapsed < period ? 1 : elapsed / period + 1;
  platform_.SleepUntil(mark_ + periods * period);
  mark_ += periods * period;
  // A mark left far behind would report absurd counts; callers multiply the
  // result by their step, so keep it where that cannot overflow.
  constexpr uint64_t kMaxPeriods = 1 << 20;
  return int(std::min(periods, kMaxPeriods));
}

void FrameClock::WaitUntilTick(uint64_t tick) {
  if (tick > platform_.NowMs()) platform_.SleepUntil(tick);
  platform_.PumpMessages();
}

// --- Transitions -------------------------------------------------------------

Transitions::Transitions(Engine& engine) : engine_(engine), clock_(engine.Platform()) {}

uint64_t Transitions::Now() const { return engine_.Platform().NowMs(); }

int Transitions::Random() { return engine_.Random().Next(32768); }

void Transitions::Put(const Picture& source, int x, int y, int w, int h) {
  PutShifted(source, x, y, w, h, x, y);
}

void Transitions::PutShifted(const Picture& source, int sx, int sy, int w, int h, int dx, int dy) {
  Picture& box = engine_.Platform().PaintBox();
  // Clip the destination here as the copy will, so only what really
  // changed is marked.
  const Rect area = Intersect({dx, dy, w, h}, box.Bounds());
  if (area.Empty()) return;
  box.CopyFrom(source, sx + (area.x - dx), sy + (area.y - dy), area.w, area.h, area.x, area.y);
  dirty_ = Union(dirty_, area);
}

void Transitions::Flush() {
  if (dirty_.Empty()) return;
  Platform& platform = engine_.Platform();
  platform.Invalidate(dirty_);
  platform.Present();
  dirty_ = {};
}

void Transitions::Show(const Picture& source, const Rect& area) {
  Put(source, area.x, area.y, area.w, area.h);
  Flush();
}

void Transitions::ShowDrawn(const Rect& area) {
  dirty_ = Union(dirty_, Intersect(area, engine_.Platform().PaintBox().Bounds()));
  Flush();
}

void Transitions::ShowComposed() {
  Scene& scene = engine_.Scene();
  Show(scene.Composed(), scene.Composed().Bounds());
}

bool Transitions::Interrupted() const {
  return engine_.Run().EffectInterrupt != 0 || engine_.Platform().Finished();
}

bool Transitions::CutShort() {
  if (!Interrupted()) return false;
  ShowComposed();
  if (engine_.Run().EffectInterrupt != 0) engine_.Vars().SetS(19, 1);
  return true;
}

void Transitions::RunTransition(int number) {
  RunState& run = engine_.Run();
  Variables& vars = engine_.Vars();
  Scene& scene = engine_.Scene();
  run.Busy = true;
  run.EffectRunning = true;
  run.EffectInterrupt = 0;
  vars.SetS(19, 0);
  if (number < 0 || engine_.Settings().gMode != 0 || run.SkipActive != 0) number = 0;
  dirty_ = {};

  // Every step below walks whole 800 × 600 rows; should a screen picture
  // ever have another size, cut instead of reading past it.
  const Rect screen{0, 0, Scene::kWidth, Scene::kHeight};
  for (const Picture* p :
       {&scene.Composed(), &scene.Previous(), &scene.EffectWork(), &engine_.Platform().PaintBox()})
    if (p->Bounds() != screen) number = 0;

  // clang-format off
  switch (number) {
    case 0: ShowComposed(); break;
    case 1: VerticalBlinds(); break;
    case 2: HorizontalBlinds(); break;
    case 3: StaggeredBands(); break;
    case 4: IrisOpen(); break;
    case 5: TileDissolve(); break;
    case 6: QuickCrossFade(); break;
    case 7: LinesFromTopAndBottom(); break;
    case 8: ColumnsFromBothSides(); break;
    case 9: Fade(5); break;
    case 10: GrowingSquares(64, 57, 32); break;
    case 11: GrowingSquares(32, 59, 15); break;
    case 12: SoftWipe(); break;
    case 13: Fade(4); break;
    case 14: RandomHalfLines(); break;
    case 15: ConvergingBand(); break;
    case 16: SlantedComb(); break;
    case 17: CheckerboardFade(); break;
    case 18: HalvesSlidingIn(); break;
    case 19: PushFromLeft(); break;
    case 20: Mosaic(); break;
    case 21: ZoomFade(); break;
    case 22: SlideWithFade(false); break;
    case 23: SlideWithFade(true); break;
    case 24: StarIris(); break;
    default: break;  // no transition: the old frame stays until a repaint
  }
  // clang-format on

  // Full-screen text mode draws its text straight over the screen; the next
  // transition must start from what is shown now.
  if (vars.S(150) != 0) scene.Previous().CopyFrom(scene.Composed());
  // The text font goes back to the size of the text mode in use.
  engine_.MessageWindow().ApplyTextFontSize();
  run.Busy = false;
  run.EffectRunning = false;
}

void Transitions::Fade(int kind) {
  // (level step, period in ms) by kind.
  struct Pace {
    int step, period;
  };
  const Pace pace = kind == 1   ? Pace{24, 40}
                    : kind == 3 ? Pace{5, 50}
                    : kind == 4 ? Pace{2, 50}
                                : Pace{12, 40};
  RunState& run = engine_.Run();
  Scene& scene = engine_.Scene();
  const Blender& blender = engine_.Blender();
  Picture& work = scene.EffectWork();
  StartFrameClock();
  run.Busy = true;
  run.EffectRunning = true;
  run.EffectInterrupt = 0;
  for (int level = 0; level < 257; level += pace.step * WaitFrame(pace.period)) {
    // Each row goes into the work picture and on into the paint box while
    // it is still in the cache.
    blender.FadeScreen(scene.Composed(), scene.Previous(), level, work,
                       &engine_.Platform().PaintBox());
    ShowDrawn(work.Bounds());
    engine_.Platform().PumpMessages();
    // The fades end early on a click but, unlike the transitions, do not
    // report it in S019.
    if (Interrupted()) break;
  }
  run.Busy = false;
  run.EffectRunning = false;
  ShowComposed();
}

int Transitions::AskAfterInterruptedClose() {
  RunState& run = engine_.Run();
  int result = run.EffectInterrupt != 0 ? 1 : 0;
  if (run.ClosePending) {
    // The close button was refused while the transition ran; ask now. The
    // picture area goes into the previous screen picture first, as the
    // command always did.
    engine_.Scene().Previous().CopyFrom(engine_.Platform().PaintBox());
    engine_.AskPendingClose();
    result = 1;
  }
  run.EffectInterrupt = 0;
  return result;
}

}  // namespace vellum
