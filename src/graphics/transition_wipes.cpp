// The transitions that only copy pieces of the composed screen picture (and,
// for the push, of the previous one) onto the paint box: blinds, bands,
// lines, squares, the iris, the comb and the slides.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "shell/engine.h"

namespace vellum {

namespace {
constexpr int kWidth = Scene::kWidth;
constexpr int kHeight = Scene::kHeight;
}  // namespace

// 1: in step k, column k of every 16-pixel strip.
void Transitions::VerticalBlinds() {
  const Picture& composed = engine_.Scene().Composed();
  for (int k = 0; k < 16; ++k) {
    const uint64_t start = Now();
    for (int x = 0; x < kWidth; x += 16) Put(composed, x + k, 0, 1, kHeight);
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 15);
  }
}

// 2: in step k, row k of every 16-row strip.
void Transitions::HorizontalBlinds() {
  const Picture& composed = engine_.Scene().Composed();
  for (int k = 0; k < 16; ++k) {
    const uint64_t start = Now();
    for (int y = 0; y < kHeight; y += 16) Put(composed, 0, y + k, kWidth, 1);
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 20);
  }
}

// 3: 16-pixel bands filling from the left, each starting one step after the
// band before it. In step s band b (s − 15 ≤ b ≤ s) holds its left
// s − b + 1 columns; the ones before the last came in earlier steps, so
// only that last column is copied. Bands past the right edge are clipped.
void Transitions::StaggeredBands() {
  const Picture& composed = engine_.Scene().Composed();
  for (int s = 0; s < 70; ++s) {
    const uint64_t start = Now();
    for (int b = std::max(0, s - 15); b <= s; ++b) Put(composed, 16 * b + (s - b), 0, 1, kHeight);
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 20);
  }
}

// 4: a disc around the centre growing by 10 pixels a step, copied as
// one-pixel-high spans found by a midpoint walk of its edge. The last radius
// depends on S020/S021: with the centre as reference point the corners are
// never reached, so the composed picture is shown whole at the end.
void Transitions::IrisOpen() {
  const Picture& composed = engine_.Scene().Composed();
  const Variables& vars = engine_.Vars();
  const int64_t limit = std::max(std::abs(int64_t(vars.S(20)) - 400) + 500,
                                 std::abs(int64_t(vars.S(21)) - 300) + 500);
  auto span = [&](int64_t row, int64_t halfWidth) {
    if (row < 0 || row >= kHeight) return;
    const int w = int(std::min<int64_t>(halfWidth, 400));
    Put(composed, 400 - w, int(row), 2 * w, 1);
  };
  for (int64_t r = 5; r < limit; r += 10) {
    const uint64_t start = Now();
    int64_t x = r, y = 0, d = r;
    // Past y = 300 every span lies off the picture (and x ≥ y keeps the
    // other pair off too), so the walk can stop there however large r is.
    while (x >= y && y <= 300) {
      span(300 - y, x);
      span(300 + y, x);
      if (x <= 300) {
        span(300 - x, y);
        span(300 + x, y);
      }
      const int64_t t = y;
      y += 1;
      d -= 2 * t - 1;
      if (d < 0) {
        d += 2 * (x - 1);
        x -= 1;
      }
    }
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 20);
  }
  ShowComposed();
}

// 7: five pairs of rows a step: even rows from the top, odd from the bottom.
void Transitions::LinesFromTopAndBottom() {
  const Picture& composed = engine_.Scene().Composed();
  int y = 0;
  while (y < kHeight) {
    const uint64_t start = Now();
    for (int pair = 0; pair < 5 && y < kHeight; ++pair, y += 2) {
      Put(composed, 0, y, kWidth, 1);
      Put(composed, 0, kHeight - 1 - y, kWidth, 1);
    }
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 15);
  }
}

// 8: as 7 with columns from the left and the right.
void Transitions::ColumnsFromBothSides() {
  const Picture& composed = engine_.Scene().Composed();
  int x = 0;
  while (x < kWidth) {
    const uint64_t start = Now();
    for (int pair = 0; pair < 5 && x < kWidth; ++pair, x += 2) {
      Put(composed, x, 0, 1, kHeight);
      Put(composed, kWidth - 1 - x, 0, 1, kHeight);
    }
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 10);
  }
}

// 10 and 11: squares growing on a grid of `cell` pixels, diagonal by
// diagonal. In frame f, for k = 0 .. cell/2 − 1, the cells (i, j) with
// i + j = f + k − lag get half side cell/2 − k: each diagonal grows one size
// a frame, one frame behind the diagonal before it. Transition 10 is the
// 64-pixel grid with lag 32, 11 the 32-pixel grid with lag 15.
void Transitions::GrowingSquares(int cell, int frames, int lag) {
  const Picture& composed = engine_.Scene().Composed();
  const int sizes = cell / 2;
  const int rows = (kHeight + cell - 1) / cell;
  constexpr int kColumns = 25;
  for (int f = 0; f < frames; ++f) {
    const uint64_t start = Now();
    for (int k = 0; k < sizes; ++k) {
      const int diagonal = f + k - lag;
      const int half = sizes - k;
      for (int j = 0; j < rows; ++j) {
        const int i = diagonal - j;
        if (i < 0 || i >= kColumns) continue;
        const int cx = cell * i + cell / 2, cy = cell * j + cell / 2;
        Put(composed, cx - half, cy - half, 2 * half, 2 * half);
      }
    }
    Flush();
    if (CutShort()) return;
    WaitUntilTick(start + 30);
  }
}

// 14: every row split at a random point; its two halves go into a shuffled
// list, and 24 of them are copied a step.
void Transitions::RandomHalfLines() {
  const Picture& composed = engine_.Scene().Composed();
  std::array<int, kHeight> split;
  for (int& x : split) x = Random() % 600 + 20;
  // Entry 2y is row y's left part, 2y + 1 its right part.
  std::array<int, 2 * kHeight> order;
  for (int i = 0; i < 2 * kHeight; ++i) order[size_t(i)] = i;
  // Partners are only ever even entries: the game's shuffle, kept as it is.
  for (int i = 0; i < 2 * kHeight; ++i)
    std::swap(order[size_t(i)], order[size_t(2 * (Random() % 600))]);
  Platform& platform = engine_.Platform();
  for (int step = 0; step < 50; ++step) {
    for (int n = 0; n < 24; ++n) {
      const int entry = order[size_t(step * 24 + n)];
      const int y = entry / 2, x = split[size_t(y)];
      if (entry % 2 == 0)
        Put(composed, 0, y, x, 1);
      else
        Put(composed, x, y, kWidth - x, 1);
    }
    Flush();
    if (CutShort()) return;
    platform.SleepMs(20);
    platform.PumpMessages();
  }
}

// 16: a comb of 20-pixel columns slanted one pixel per row, each column
// widening by one pixel a step, copied from the composed picture into the
// previous one; every second step shows the previous picture.
void Transitions::SlantedComb() {
  Scene& scene = engine_.Scene();
  const Picture& composed = scene.Composed();
  Picture& previous = scene.Previous();
  Rect changed;
  for (int s = 0; s < 95; ++s) {
    const uint64_t start = Now();
    for (int k = 0; k < 20; ++k) {
      const int width = 20 - k, column = s + k - 19;
      for (int y = 0; y < kHeight; ++y) {
        const int x0 = std::max(20 * column - y, 0);
        const int x1 = std::min(20 * column - y + width, kWidth);
        if (x1 <= x0) continue;
        std::memcpy(previous.Row(y) + 3 * x0, composed.Row(y) + 3 * x0, size_t(x1 - x0) * 3);
        changed = Union(changed, {x0, y, x1 - x0, 1});
      }
    }
    if (s % 2 == 0) continue;
    Show(previous, changed);
    changed = {};
    if (CutShort()) return;
    WaitUntilTick(start + 30);
  }
}

// 18: the two halves of the composed picture slide in from the edges, the
// left half's right part at the left edge and the right half's left part at
// the right edge.
void Transitions::HalvesSlidingIn() {
  const Picture& composed = engine_.Scene().Composed();
  StartFrameClock();
  for (int w = 32; w <= 400; w += 32 * WaitFrame(40)) {
    PutShifted(composed, 400 - w, 0, w, kHeight, 0, 0);
    PutShifted(composed, 400, 0, w, kHeight, kWidth - w, 0);
    Flush();
    if (CutShort()) return;
  }
  ShowComposed();
}

// 19: the composed picture pushes the previous one out to the right.
void Transitions::PushFromLeft() {
  Scene& scene = engine_.Scene();
  StartFrameClock();
  for (int p = 0; p < kWidth; p += 20 * WaitFrame(15)) {
    PutShifted(scene.Composed(), kWidth - p, 0, p, kHeight, 0, 0);
    PutShifted(scene.Previous(), 0, 0, kWidth - p, kHeight, p, 0);
    Flush();
    if (CutShort()) return;
  }
  ShowComposed();
}

}  // namespace vellum
