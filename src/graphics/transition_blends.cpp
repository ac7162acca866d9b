// The transitions that mix the previous and the composed screen pictures
// pixel by pixel, building their frames in the effect work picture (or, for
// 15, in the previous picture itself).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "shell/engine.h"

namespace vellum {

namespace {

constexpr int kWidth = Scene::kWidth;
constexpr int kHeight = Scene::kHeight;
constexpr size_t kRowBytes = size_t(kWidth) * 3;
constexpr int kRowGroups = GroupsForPixels(kWidth);

// The soft wipe's band: 32 pixels of mask 0 (the composed picture), then a
// ramp rising by one a pixel toward the previous picture.
constexpr int kSoftBand = 288, kSoftSolid = 32;
constexpr std::array<uint8_t, size_t(kSoftBand)* 3> kSoftBandMask = [] {
  std::array<uint8_t, size_t(kSoftBand) * 3> mask{};
  for (int i = kSoftSolid; i < kSoftBand; ++i)
    for (int c = 0; c < 3; ++c) mask[size_t(i) * 3 + size_t(c)] = uint8_t(i - kSoftSolid);
  return mask;
}();

// The steps index whole 800 × 600 rows.
bool ScreenSized(std::initializer_list<const Picture*> pictures) {
  for (const Picture* p : pictures)
    if (p->Width() != kWidth || p->Height() != kHeight) return false;
  return true;
}

}  // namespace

// 5: a 10 × 10 grid of 80 × 60 tiles in shuffled order. In step s the
// tile at order position s − 16 + k stands at level 16k (16 the previous
// picture, 0 the composed one), so each tile fades in over 16 steps, one
// step behind the tile before it. The four positions behind the fading run
// are drawn finished again, which covers up to four dropped steps; the
// composed picture is shown whole at the end for the rest.
void Transitions::TileDissolve() {
  Scene& scene = engine_.Scene();
  const Blender& blender = engine_.Blender();
  Picture& work = scene.EffectWork();
  std::array<int, 100> order;
  for (int i = 0; i < 100; ++i) order[size_t(i)] = i;
  for (int i = 0; i < 100; ++i) std::swap(order[size_t(i)], order[size_t(Random() % 100)]);
  work.CopyFrom(scene.Previous());

  Rect changed;
  auto drawTile = [&](int position, int level) {
    if (position < 0 || position >= 100) return;
    const int tile = order[size_t(position)];
    const int x = tile % 10 * 80, y = tile / 10 * 60;
    blender.FadeBlock(scene.Previous(), scene.Composed(), x, y, level, work);
    changed = Union(changed, {x, y, 80, 60});
  };
  StartFrameClock();
  for (int s = 0; s < 116; s += WaitFrame(20)) {
    for (int k = 0; k <= 16; ++k) drawTile(s - 16 + k, 16 * k);
    if (s >= 4)
      for (int position = s - 19; position <= s - 16; ++position) drawTile(position, 0);
    Show(work, changed);
    changed = {};
    if (CutShort()) return;
  }
  ShowComposed();
}

// 6: a quick cross-fade from level 48 in steps of 16 per 10 ms. It is not
// cut short: an interrupt is only looked at after the last step.
void Transitions::QuickCrossFade() {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  StartFrameClock();
  for (int level = 48; level < 256; level += 16 * WaitFrame(10))
    Show(work,
         QuickCrossFadeStep(engine_.Blender(), scene.Previous(), scene.Composed(), level, work));
  if (!CutShort()) ShowComposed();
}

Rect QuickCrossFadeStep(Blender& blender, const Picture& previous, const Picture& composed,
                        int level, Picture& work) {
  if (!ScreenSized({&previous, &composed, &work})) return {};
  blender.SetFadeLevel(level);
  for (int y = 0; y < kHeight; ++y)
    blender.FadeRowShared(previous.Row(y), composed.Row(y), kRowGroups, work.Row(y));
  return work.Bounds();
}

// 12: a soft edge sweeping from the left: a 288-pixel band, 32 pixels of
// the composed picture then a ramp to the previous one, moving 8 pixels per
// 20 ms over a copy of the previous picture. The mask blend never gives
// either picture exactly (mask 0 is the composed picture × 255 / 256), and
// the band jumps past columns when more than four periods go by, so the
// composed picture is shown whole at the end.
void Transitions::SoftWipe() {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  work.CopyFrom(scene.Previous());
  StartFrameClock();
  for (int p = -280; p < kWidth; p += 8 * WaitFrame(20)) {
    Show(work, SoftWipeStep(engine_.Blender(), scene.Previous(), scene.Composed(), p, work));
    if (CutShort()) return;
  }
  ShowComposed();
}

Rect SoftWipeStep(const Blender& blender, const Picture& previous, const Picture& composed,
                  int position, Picture& work) {
  if (!ScreenSized({&previous, &composed, &work})) return {};
  // The band enters at the left edge, crosses whole, and leaves at the
  // right edge.
  int x = position, width = kSoftBand, bandStart = 0;
  if (position < 0) {
    x = 0;
    width = kSoftBand + position;
    bandStart = -position;
  } else if (position > kWidth - kSoftBand) {
    width = kWidth - position;
  }
  if (width <= 0 || x >= kWidth) return {};
  const int groups = GroupsForPixels(width);
  const size_t offset = size_t(x) * 3;
  for (int y = 0; y < kHeight; ++y)
    blender.MaskBlendRow(composed.Row(y) + offset, previous.Row(y) + offset, groups,
                         &kSoftBandMask[size_t(bandStart) * 3], work.Row(y) + offset);
  return {x, 0, width, kHeight};
}

// 15: a 128-row band moving down 8 rows a step; inside it every byte of the
// previous picture moves 16 toward the composed one. Each row spends 16
// steps in the band, enough to arrive. No waiting, only message processing.
void Transitions::ConvergingBand() {
  Scene& scene = engine_.Scene();
  for (int start = -124; start < 664; start += 8) {
    const Rect changed = ConvergingBandStep(scene.Composed(), start, scene.Previous());
    if (!changed.Empty()) Show(scene.Previous(), changed);
    if (CutShort()) return;
    engine_.Platform().PumpMessages();
  }
}

Rect ConvergingBandStep(const Picture& composed, int start, Picture& previous) {
  if (!ScreenSized({&composed, &previous})) return {};
  const int top = std::max(start, 0), bottom = std::min(start + 128, kHeight);
  for (int y = top; y < bottom; ++y) {
    uint8_t* o = previous.Row(y);
    const uint8_t* n = composed.Row(y);
    // o + clamp(n − o, −16, 16) is min(o + 16, n) below n and max(o − 16, n)
    // above it, without a branch per byte.
    for (size_t i = 0; i < kRowBytes; ++i)
      o[i] = uint8_t(o[i] + std::clamp(int(n[i]) - int(o[i]), -16, 16));
  }
  if (bottom <= top) return {};
  return {0, top, kWidth, bottom - top};
}

// 17: N levels (S016, 16 when not 1..128), each laid down in four
// checkerboard phases; level k gives every byte (new × k + old × (N − k)) / N
// through a table built once per level.
void Transitions::CheckerboardFade() {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  int levels = engine_.Vars().S(16);
  if (levels < 1 || levels > 128) levels = 16;
  work.CopyFrom(scene.Previous());
  std::vector<uint8_t> table(kCheckerboardTableSize);
  for (int k = 1; k <= levels; ++k) {
    uint64_t start = Now();
    FillCheckerboardTable(k, levels, table);
    for (int phase = 0; phase < 4; ++phase) {
      Show(work, CheckerboardPhaseStep(scene.Previous(), scene.Composed(), table, phase, work));
      if (CutShort()) return;
      WaitUntilTick(start + 50);
      start = Now();
    }
  }
}

void FillCheckerboardTable(int level, int levels, std::span<uint8_t> table) {
  if (table.size() < kCheckerboardTableSize || levels < 1) return;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      table[size_t(a) * 256 + size_t(b)] = uint8_t((b * level + a * (levels - level)) / levels);
}

Rect CheckerboardPhaseStep(const Picture& previous, const Picture& composed,
                           std::span<const uint8_t> table, int phase, Picture& work) {
  if (!ScreenSized({&previous, &composed, &work}) || table.size() < kCheckerboardTableSize ||
      phase < 0 || phase > 3)
    return {};
  // Row and column parity of each phase.
  static constexpr int kPhases[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
  const int firstRow = kPhases[phase][0];
  const size_t firstByte = size_t(kPhases[phase][1]) * 3;
  for (int y = firstRow; y < kHeight; y += 2) {
    const uint8_t* o = previous.Row(y);
    const uint8_t* n = composed.Row(y);
    uint8_t* w = work.Row(y);
    for (size_t i = firstByte; i < kRowBytes; i += 6)
      for (size_t c = i; c < i + 3; ++c) w[c] = table[size_t(o[c]) * 256 + n[c]];
  }
  return work.Bounds();
}

// 20: the previous picture coarsening through ten block sizes, then the
// composed picture refining back through them.
void Transitions::Mosaic() {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  static constexpr int kSizes[10] = {2, 3, 4, 6, 8, 12, 16, 20, 28, 40};
  StartFrameClock();
  for (int i = 0; i < 20; i += WaitFrame(80)) {
    const Picture& source = i < 10 ? scene.Previous() : scene.Composed();
    const int block = i < 10 ? kSizes[i] : kSizes[19 - i];
    // Each block takes its top-left pixel; blocks are clipped at the edges.
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* out = work.Row(y);
      if (y % block != 0) {
        std::memcpy(out, work.Row(y - 1), kRowBytes);
        continue;
      }
      const uint8_t* in = source.Row(y);
      for (int x = 0; x < kWidth; ++x) std::memcpy(out + 3 * x, in + 3 * (x - x % block), 3);
    }
    Show(work, work.Bounds());
    if (CutShort()) return;
  }
  ShowComposed();
}

// 21: the composed picture fades in over the previous one, which grows by
// (300 + a) / 300 around the centre as the level a rises.
void Transitions::ZoomFade() {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  StartFrameClock();
  for (int a = 8; a < 256; a += 8 * WaitFrame(15)) {
    Show(work, ZoomFadeStep(engine_.Blender(), scene.Previous(), scene.Composed(), a, work));
    if (CutShort()) return;
  }
  ShowComposed();
}

Rect ZoomFadeStep(Blender& blender, const Picture& previous, const Picture& composed, int level,
                  Picture& work) {
  if (!ScreenSized({&previous, &composed, &work})) return {};
  // Levels run 8..248; outside 0..255 the magnified offsets could leave the
  // picture.
  level = std::clamp(level, 0, 255);
  // The source offset for an output offset v from the centre; divisions
  // truncate toward zero as the game's do.
  auto source = [level](int v) { return v * 76800 / (300 + level) / 256; };
  std::array<int, kWidth> column;
  std::array<uint8_t, kRowBytes> magnified;
  for (int x = 0; x < kWidth; ++x) column[size_t(x)] = 400 + source(x - 400);
  blender.SetFadeLevel(level);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* in = previous.Row(300 + source(y - 300));
    for (int x = 0; x < kWidth; ++x)
      std::memcpy(&magnified[size_t(x) * 3], in + 3 * column[size_t(x)], 3);
    blender.FadeRowShared(magnified.data(), composed.Row(y), kRowGroups, work.Row(y));
  }
  return work.Bounds();
}

// 22 and 23: the composed picture slides in (from the right for 22, from
// the left for 23) while the previous one slides out, crossing over from
// one to the other as the level a rises; beyond either picture's edge is
// black.
void Transitions::SlideWithFade(bool toRight) {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  StartFrameClock();
  for (int a = 8; a < 256; a += 8 * WaitFrame(15)) {
    Show(work, SlideWithFadeStep(engine_.Blender(), scene.Previous(), scene.Composed(), a, toRight,
                                 work));
    if (CutShort()) return;
  }
  ShowComposed();
}

Rect SlideWithFadeStep(Blender& blender, const Picture& previous, const Picture& composed,
                       int level, bool toRight, Picture& work) {
  if (!ScreenSized({&previous, &composed, &work})) return {};
  // Row `in` moved right by `shift` pixels (left when negative), black where
  // nothing moves in.
  auto shifted = [](const uint8_t* in, int shift, uint8_t* out) {
    std::memset(out, 0, kRowBytes);
    const int n = kWidth - std::abs(shift);
    if (n <= 0) return;
    if (shift >= 0)
      std::memcpy(out + 3 * shift, in, size_t(n) * 3);
    else
      std::memcpy(out, in - 3 * shift, size_t(n) * 3);
  };
  std::array<uint8_t, kRowBytes> incoming, outgoing;
  // 22: new pixel x − (256 − a), old pixel x + a; 23 mirrored.
  const int newShift = toRight ? -(256 - level) : 256 - level;
  const int oldShift = toRight ? level : -level;
  blender.SetFadeLevel(level);
  for (int y = 0; y < kHeight; ++y) {
    shifted(composed.Row(y), newShift, incoming.data());
    shifted(previous.Row(y), oldShift, outgoing.data());
    blender.FadeRowShared(outgoing.data(), incoming.data(), kRowGroups, work.Row(y));
  }
  return work.Bounds();
}

// 24: a turning ten-point star, growing and brightening, drawn as a mask
// through which the composed picture shows over the previous one.
void Transitions::StarIris() {
  Scene& scene = engine_.Scene();
  Picture& work = scene.EffectWork();
  Picture mask(kWidth, kHeight);
  StartFrameClock();
  int s = 5, a = 0;
  while (s < 660) {
    ShowDrawn(StarIrisStep(engine_.Blender(), scene.Previous(), scene.Composed(), s, a, mask, work,
                           &engine_.Platform().PaintBox()));
    if (CutShort()) return;
    const int n = WaitFrame(40);
    a += n + 2;
    s += 5 * n;
  }
  ShowComposed();
}

Rect StarIrisStep(const Blender& blender, const Picture& previous, const Picture& composed, int s,
                  int a, Picture& mask, Picture& work, Picture* shown) {
  if (!ScreenSized({&previous, &composed, &mask, &work}) || (shown && !ScreenSized({shown})))
    return {};
  constexpr double kPi = 3.14159265;
  mask.Fill(0);
  std::array<PolygonPoint, 10> points;
  for (int i = 0; i < 10; ++i) {
    const double theta = (36 * i + s) * kPi / 180;
    const int r = i % 2 == 0 ? s : (s + a) / 2;
    points[size_t(i)] = {int(400 - r * std::cos(theta)), int(300 + r * std::sin(theta))};
  }
  FillPolygon(mask, points.data(), 10, uint8_t(std::min(s / 2, 255)));
  blender.MaskFadeScreen(previous, composed, mask, work, shown);
  return work.Bounds();
}

void FillPolygon(Picture& picture, const PolygonPoint* points, int count, uint8_t grey) {
  if (count < 3) return;
  std::vector<double> crossings;
  for (int y = 0; y < picture.Height(); ++y) {
    // Pixel centres sit at half coordinates, so no vertex lies on the line.
    const double yc = y + 0.5;
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const PolygonPoint& p = points[i];
      const PolygonPoint& q = points[(i + 1) % count];
      if ((p.y < yc) == (q.y < yc)) continue;
      crossings.push_back(p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    std::sort(crossings.begin(), crossings.end());
    uint8_t* row = picture.Row(y);
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Centres x + 0.5 in [left, right).
      const double left = std::ceil(crossings[i] - 0.5);
      const double right = std::ceil(crossings[i + 1] - 0.5);
      const int x0 = int(std::clamp(left, 0.0, double(picture.Width())));
      const int x1 = int(std::clamp(right, 0.0, double(picture.Width())));
      if (x1 > x0) std::memset(row + 3 * x0, grey, size_t(x1 - x0) * 3);
    }
  }
}

}  // namespace vellum
