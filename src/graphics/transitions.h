// The numbered screen transitions, the screen cross-fades, and the frame
// clock that paces them and every other blocking effect.
//
// A transition starts from the previous screen picture (what was shown) and
// ends with the composed screen picture on the paint box. It runs its own
// loop inside the call, pumping messages between steps; a mouse press or the
// close button meanwhile only posts EffectInterrupt, which the loop polls
// once per step to cut itself short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/picture.h"

namespace vellum {

class Blender;
class Engine;
class Platform;

// One engine-wide mark time in milliseconds. WaitFrame reports how many
// periods have passed since the mark, so an effect stepped by it drops
// steps on a slow machine instead of slowing down; WaitUntilTick paces a
// step by its own start and lets a slow step take longer.
class FrameClock {
 public:
  explicit FrameClock(Platform& platform) : platform_(platform) {}

  // mark = now.
  void Start();
  // Lets pending messages run, then sleeps to the next period boundary
  // after the mark and advances the mark to it. Returns the number of
  // periods that boundary lies past the old mark (1 when on time). A period
  // below 1 ms counts as 1 ms.
  int WaitFrame(int periodMs);
  // Sleeps until `tick` if it lies ahead, then lets pending messages run.
  void WaitUntilTick(uint64_t tick);

  uint64_t Mark() const { return mark_; }

 private:
  Platform& platform_;
  uint64_t mark_ = 0;
};

class Transitions {
 public:
  // Numbers above this run nothing: the paint box keeps the old frame.
  static constexpr int kLastNumber = 24;

  explicit Transitions(Engine& engine);

  // Shows the composed screen picture through transition `number` (below 0,
  // with GMode set or during message skip: at once). Sets Busy and
  // EffectRunning while it runs and clears both at its end; S019 becomes 1
  // when a click or the close button cut it short.
  void RunTransition(int number);

  // Cross-fade from the previous to the composed screen picture. Kinds give
  // (level step, period): 1 → (24, 40 ms), 3 → (5, 50), 4 → (2, 50), any
  // other → (12, 40). An interrupt ends it early with the composed picture
  // shown, without touching S019.
  void Fade(int kind);

  // For the `gra` command once its screen update is over: the command's
  // result, 0 when the transition ran to its end, 1 when it was cut short.
  // After the close button it also asks whether to end the game
  // (Engine::AskPendingClose). EffectInterrupt is 0 afterwards.
  int AskAfterInterruptedClose();

  // The frame clock.
  void StartFrameClock() { clock_.Start(); }
  int WaitFrame(int periodMs) { return clock_.WaitFrame(periodMs); }
  void WaitUntilTick(uint64_t tick) { clock_.WaitUntilTick(tick); }
  FrameClock& Clock() { return clock_; }

 private:
  // Paint box helpers. Put copies a rectangle of `source` to the same place
  // of the paint box (clipped) and notes it; Flush marks what was put since
  // the last flush and presents it at once.
  void Put(const Picture& source, int x, int y, int w, int h);
  void PutShifted(const Picture& source, int sx, int sy, int w, int h, int dx, int dy);
  void Flush();
  void Show(const Picture& source, const Rect& area);
  // Notes an area already drawn into the paint box (as Put notes what it
  // copies) and presents it at once.
  void ShowDrawn(const Rect& area);
  void ShowComposed();
  // True when the effect must end now (an interrupt was posted, or the
  // program is ending). After an interrupt the composed picture is shown and
  // S019 set to 1.
  bool CutShort();
  bool Interrupted() const;
  uint64_t Now() const;
  // The engine's random sequence, 0..32767.
  int Random();

  // The transitions, by number (transition_wipes.cpp and
  // transition_blends.cpp).
  void VerticalBlinds();                               // 1
  void HorizontalBlinds();                             // 2
  void StaggeredBands();                               // 3
  void IrisOpen();                                     // 4
  void TileDissolve();                                 // 5
  void QuickCrossFade();                               // 6
  void LinesFromTopAndBottom();                        // 7
  void ColumnsFromBothSides();                         // 8
  void GrowingSquares(int cell, int frames, int lag);  // 10, 11
  void SoftWipe();                                     // 12
  void RandomHalfLines();                              // 14
  void ConvergingBand();                               // 15
  void SlantedComb();                                  // 16
  void CheckerboardFade();                             // 17
  void HalvesSlidingIn();                              // 18
  void PushFromLeft();                                 // 19
  void Mosaic();                                       // 20
  void ZoomFade();                                     // 21
  void SlideWithFade(bool toRight);                    // 22, 23
  void StarIris();                                     // 24

  Engine& engine_;
  FrameClock clock_;
  Rect dirty_;
};

// A point of a polygon, in pixels.
struct PolygonPoint {
  int x = 0, y = 0;
};

// Fills the polygon (even-odd rule) in `grey` on all three bytes: a pixel is
// inside when its centre is. Clipped to the picture.
void FillPolygon(Picture& picture, const PolygonPoint* points, int count, uint8_t grey);

// The pixel work of one step of each per-pixel transition, as its loop does
// it; the loops call these, and so can anything that wants one step alone.
// Each returns the area of its output picture the step changed, to be shown.
// Every picture must be 800 × 600; otherwise nothing is drawn and the area
// is empty.

// 6: work = previous and composed mixed at `level` (the shared fade level).
Rect QuickCrossFadeStep(Blender& blender, const Picture& previous, const Picture& composed,
                        int level, Picture& work);
// 12: the soft band with its left edge at `position` (−280 .. 799).
Rect SoftWipeStep(const Blender& blender, const Picture& previous, const Picture& composed,
                  int position, Picture& work);
// 15: the 128-row band starting at row `start` moves `previous` toward
// `composed`; the area is of `previous`.
Rect ConvergingBandStep(const Picture& composed, int start, Picture& previous);
// 17: the byte table of level k of `levels` (1..128): entry old × 256 + new
// holds (new × k + old × (levels − k)) / levels. Needs 65,536 bytes; a
// shorter table is left alone.
constexpr size_t kCheckerboardTableSize = 256 * 256;
void FillCheckerboardTable(int level, int levels, std::span<uint8_t> table);
// 17: checkerboard phase 0..3 of a level laid into work through the table.
Rect CheckerboardPhaseStep(const Picture& previous, const Picture& composed,
                           std::span<const uint8_t> table, int phase, Picture& work);
// 21: the composed picture at level a over the previous one magnified by
// (300 + a) / 300.
Rect ZoomFadeStep(Blender& blender, const Picture& previous, const Picture& composed, int level,
                  Picture& work);
// 22 (toRight false) and 23: both pictures shifted by the level and mixed.
Rect SlideWithFadeStep(Blender& blender, const Picture& previous, const Picture& composed,
                       int level, bool toRight, Picture& work);
// 24: the star of size s and twist a drawn into `mask`, then previous and
// composed mixed through it. With `shown` (the paint box), each row of work
// is also copied there as it is made; `shown` must be 800 × 600 too.
Rect StarIrisStep(const Blender& blender, const Picture& previous, const Picture& composed, int s,
                  int a, Picture& mask, Picture& work, Picture* shown = nullptr);

}  // namespace vellum
