// The touch scene's pictures: the reception desk with its drawer and the
// star plush, the drawer pulled out with and without the key, and the hand
// cursor.
#include "palette.h"
#include "pictures.h"

namespace demo {
namespace {

constexpr Colour kWood = Rgb(150, 98, 58);
constexpr Colour kWoodDark = Rgb(112, 70, 40);
constexpr Colour kBrass = Rgb(210, 172, 90);

// The key: a ring and a blade with two teeth, lying across (cx, cy); its
// middle is one flat colour so the tests can find it.
void DrawKey(Canvas& c, float cx, float cy) {
  c.Fill([&](Point p) { return SdCircle(p, {cx - 34, cy}, 13); }, Solid(kKeyGold), int(cx) - 50,
         int(cy) - 15, int(cx) - 19, int(cy) + 15);
  c.Fill([&](Point p) { return SdCircle(p, {cx - 34, cy}, 6); }, Solid(kDrawerInside),
         int(cx) - 42, int(cy) - 8, int(cx) - 26, int(cy) + 8);
  c.Fill([&](Point p) { return SdRoundRect(p, cx - 22, cy - 5, cx + 40, cy + 5, 2); },
         Solid(kKeyGold), int(cx) - 23, int(cy) - 6, int(cx) + 41, int(cy) + 6);
  for (float tx : {cx + 20.f, cx + 32.f})
    c.Fill([&](Point p) { return SdRoundRect(p, tx - 3, cy + 4, tx + 3, cy + 14, 1); },
           Solid(kKeyGold), int(tx) - 4, int(cy) + 3, int(tx) + 4, int(cy) + 15);
}

}  // namespace

Picture DrawReceptionDesk() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  // The lobby wall, dim blue, with a poster of the night sky.
  c.FillAll(LinearGradient({0, 0}, Rgb(40, 48, 92), {0, 600}, Rgb(18, 20, 44)));
  c.Fill([](Point p) { return SdRoundRect(p, 90, 50, 290, 210, 6); }, Solid(Rgb(10, 14, 40)), 88, 48,
         292, 212);
  for (int i = 0; i < 40; ++i) {
    const float x = 100 + Hash01(i, 1, 77) * 180, y = 60 + Hash01(i, 2, 77) * 140;
    c.Glow({x, y}, 3 + 3 * Hash01(i, 3, 77), Rgb(230, 236, 255), 0.8f);
  }
  c.Text("INFORMATION", 470, 70, 3, Rgb(214, 190, 130));
  // The desk: its top and its front.
  c.Fill([](Point p) { return SdRoundRect(p, 140, 262, 660, 296, 4); }, Solid(kWood), 138, 260, 662,
         298);
  c.Fill([](Point p) { return SdRoundRect(p, 156, 296, 644, 560, 2); }, Solid(kWoodDark), 154, 294,
         646, 562);
  // The closed drawer and its handle.
  c.Fill(
      [](Point p) {
        return SdRoundRect(p, kDrawerLeft, kDrawerTop, kDrawerRight, kDrawerBottom, 3);
      },
      Solid(kWood), kDrawerLeft - 1, kDrawerTop - 1, kDrawerRight + 1, kDrawerBottom + 1);
  c.Fill([](Point p) { return SdCapsule(p, {370, 343}, {430, 343}, 5); }, Solid(kBrass), 362, 336,
         438, 350);
  // The star plush on the desk, smiling.
  const float sx = (kPlushLeft + kPlushRight) / 2.f, sy = (kPlushTop + kPlushBottom) / 2.f + 4;
  std::vector<Point> star;
  for (int k = 0; k < 10; ++k) {
    const float r = k % 2 ? 18.f : 40.f, a = float(k) * 3.14159265f / 5 - 3.14159265f / 2;
    star.push_back({sx + r * std::cos(a), sy + r * std::sin(a)});
  }
  c.Fill([&](Point p) { return SdPolygon(p, star) - 3; }, Solid(Rgb(250, 214, 90)), kPlushLeft,
         kPlushTop, kPlushRight, kPlushBottom);
  for (float ex : {sx - 8, sx + 8})
    c.Fill([&](Point p) { return SdCircle(p, {ex, sy - 2}, 2.5f); }, Solid(Rgb(60, 40, 30)),
           int(ex) - 4, int(sy) - 6, int(ex) + 4, int(sy) + 2);
  c.Fill([&](Point p) { return SdPolyline(p, Arc({sx, sy + 3}, 6, 20, 160), 1.2f); },
         Solid(Rgb(60, 40, 30)), int(sx) - 9, int(sy), int(sx) + 9, int(sy) + 12);
  return pic;
}

Picture DrawOpenDrawer(bool withKey) {
  // Drawn on the desk as it is, then cut out at the pictures' place.
  Picture desk = DrawReceptionDesk();
  Canvas c(desk);
  const float l = kOpenDrawerX + 4, r = kOpenDrawerX + kOpenDrawerWidth - 4;
  const float t = kOpenDrawerY + 40, b = kOpenDrawerY + kOpenDrawerHeight - 4;
  // The drawer's sides, its inside and its front, pulled down and closer.
  c.Fill([&](Point p) { return SdRoundRect(p, l, t, r, b, 3); }, Solid(kWood), int(l) - 1, int(t) - 1,
         int(r) + 1, int(b) + 1);
  c.Fill([&](Point p) { return SdRoundRect(p, l + 12, t + 10, r - 12, b - 30, 2); },
         Solid(kDrawerInside), int(l) + 10, int(t) + 8, int(r) - 10, int(b) - 28);
  c.Fill([&](Point p) { return SdCapsule(p, {370, b - 14}, {430, b - 14}, 5); }, Solid(kBrass), 362,
         int(b) - 22, 438, int(b) - 6);
  if (withKey) DrawKey(c, (kKeyLeft + kKeyRight) / 2.f, (kKeyTop + kKeyBottom) / 2.f);
  Picture out(kOpenDrawerWidth, kOpenDrawerHeight);
  out.CopyFrom(desk, kOpenDrawerX, kOpenDrawerY, kOpenDrawerWidth, kOpenDrawerHeight, 0, 0);
  return out;
}

Picture DrawHandCursor() {
  Picture colour(kCursorSize, kCursorSize), mask(kCursorSize, kCursorSize);
  Canvas c(colour, &mask);
  // A pointing hand whose fingertip is the middle of the picture, where the
  // cursor's hot spot is: the raised finger, the palm below it with the
  // folded fingers, white with a dark outline.
  const Sdf hand = [](Point p) {
    return std::min(SdRoundRect(p, 12, 21, 27, 31, 4), SdCapsule(p, {16, 17}, {16, 24}, 2.6f));
  };
  c.Fill([&](Point p) { return hand(p) - 1.4f; }, Solid(Rgb(40, 30, 30)), 0, 0, kCursorSize,
         kCursorSize);
  c.Fill(hand, Solid(Rgb(255, 250, 240)), 0, 0, kCursorSize, kCursorSize);
  for (float fx : {20.f, 23.5f})
    c.Fill([&](Point p) { return SdCapsule(p, {fx, 21}, {fx, 25}, 0.6f); }, Solid(Rgb(120, 100, 90)),
           0, 0, kCursorSize, kCursorSize);
  return SideBySide(colour, mask);
}

}  // namespace demo
