// The pictures of the screen's extra layers: the twinkling frames of the
// planetarium sky (an animated background), the sparkle sprite drawn over
// the dome, and the small emblem cut from a parts sheet on the title.
#include <cmath>

#include "canvas.h"
#include "pictures.h"

namespace demo {

namespace {

// The dome's stars that twinkle: a fixed set of places in its sky, each
// with a phase of its own, so the frames differ star by star.
constexpr int kTwinklingStars = 70;
constexpr uint32_t kTwinkleSeed = 95;

}  // namespace

Picture DrawPlanetariumTwinkle(int frame) {
  Picture pic = DrawPlanetarium();
  Canvas c(pic);
  for (int i = 0; i < kTwinklingStars; ++i) {
    const float x = 30 + Hash01(i, 1, kTwinkleSeed) * (kScreenWidth - 60);
    const float y = 20 + Hash01(i, 2, kTwinkleSeed) * 380;
    const int phase = int(Hash01(i, 3, kTwinkleSeed) * kTwinkleFrames);
    // Each star is lit in one frame, half lit in the next and dark in the
    // rest of the cycle.
    const int age = (frame - phase + kTwinkleFrames) % kTwinkleFrames;
    const float strength = age == 0 ? 1.0f : age == 1 ? 0.45f : 0.0f;
    if (strength == 0) continue;
    const Colour tint = Mix(Rgb(190, 210, 255), Rgb(255, 240, 210), Hash01(i, 4, kTwinkleSeed));
    c.Glow({x, y}, 5, tint, 0.6f * strength);
    c.Glow({x, y}, 1.8f, Rgb(255, 255, 255), strength);
  }
  return pic;
}

Picture DrawSparkle() {
  Picture colour(kSparkleSize, kSparkleSize), mask(kSparkleSize, kSparkleSize);
  Canvas c(colour, &mask);
  const float mid = kSparkleSize / 2.f;
  const Point centre{mid, mid};
  // A four-pointed star of light: two thin crossed spikes and a round core.
  const Colour light = Rgb(255, 244, 210);
  c.Fill(
      [&](Point p) {
        return SdCapsule(p, {mid, 1}, {mid, kSparkleSize - 1.f}, 1.2f);
      },
      Solid(light), 0, 0, kSparkleSize, kSparkleSize, 0.9f);
  c.Fill(
      [&](Point p) {
        return SdCapsule(p, {1, mid}, {kSparkleSize - 1.f, mid}, 1.2f);
      },
      Solid(light), 0, 0, kSparkleSize, kSparkleSize, 0.9f);
  c.Fill([&](Point p) { return SdCircle(p, centre, 4.5f); }, Solid(Rgb(255, 255, 255)), 0, 0,
         kSparkleSize, kSparkleSize);
  return StackBelow(colour, mask);
}

Picture DrawEmblem() {
  Picture pic(kEmblemSize, kEmblemSize);
  Canvas c(pic);
  const float mid = kEmblemSize / 2.f;
  const Point centre{mid, mid};
  c.FillAll(Solid(Rgb(24, 30, 70)));
  // A gold ring around a five-pointed star: the planetarium's sign.
  c.Fill([&](Point p) { return std::abs(SdCircle(p, centre, mid - 4)) - 2.5f; },
         Solid(Rgb(222, 190, 110)), 0, 0, kEmblemSize, kEmblemSize);
  std::vector<Point> star;
  for (int k = 0; k < 10; ++k) {
    const float radius = k % 2 == 0 ? mid - 10 : (mid - 10) * 0.42f;
    const float angle = float(k) * 36.f * 3.14159265f / 180.f - 3.14159265f / 2;
    star.push_back({mid + radius * std::cos(angle), mid + radius * std::sin(angle)});
  }
  c.Fill([&](Point p) { return SdPolygon(p, star); }, Solid(Rgb(255, 236, 170)), 0, 0, kEmblemSize,
         kEmblemSize);
  // Outside the disc the sheet holds the colour key, which is never drawn;
  // the edge is hard, as a key allows no soft fringe.
  for (int y = 0; y < kEmblemSize; ++y)
    for (int x = 0; x < kEmblemSize; ++x) {
      const float dx = x + 0.5f - mid, dy = y + 0.5f - mid;
      if (dx * dx + dy * dy > (mid - 1) * (mid - 1)) pic.SetPixel(x, y, kPartsKey);
    }
  return pic;
}

}  // namespace demo
