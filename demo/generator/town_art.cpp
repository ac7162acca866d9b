// The town walk and the branch tree: the views of each place in four
// directions, the compass and action panels, the mini-map, the time badge,
// and the tree's panel and nodes.
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas.h"
#include "pictures.h"

namespace demo {
namespace {

constexpr float kW = kScreenWidth;
constexpr float kH = kScreenHeight;
constexpr Colour kInk = Rgb(236, 230, 210);
constexpr Colour kGold = Rgb(214, 190, 130);
constexpr Colour kGlassTop = Rgb(26, 34, 72);
constexpr Colour kGlassBottom = Rgb(10, 14, 36);

float Box(Point p, float x0, float y0, float x1, float y1) { return SdRoundRect(p, x0, y0, x1, y1, 0); }

// A rounded panel with a gold line along its edge.
void Plate(Canvas& c, float x0, float y0, float x1, float y1, float radius, Colour top,
           Colour bottom, Colour edge) {
  // The shape is a signed distance, negative inside. The second fill takes its absolute value less
  // 1, which leaves a band reaching one pixel to either side of the edge.
  auto shape = [=](Point p) { return SdRoundRect(p, x0, y0, x1, y1, radius); };
  c.Fill(shape, LinearGradient({0, y0}, top, {0, y1}, bottom), int(x0), int(y0), int(x1) + 1,
         int(y1) + 1);
  c.Fill([=](Point p) { return std::abs(shape(p)) - 1.f; }, Solid(edge), int(x0), int(y0),
         int(x1) + 1, int(y1) + 1);
}

// Each place's own colour: its awnings, lamps and its square on the board.
Colour PlaceColour(int place) {
  // Places without a case of their own share the default colour. DrawMiniMapBoard gives spots 5
  // and 6 a yellow of its own and does not ask here for them.
  switch (place) {
    case 1: return Rgb(96, 170, 96);    // the park
    case 2: return Rgb(220, 200, 120);  // the square
    case 3: return Rgb(90, 150, 210);   // the harbour road
    case 7: return Rgb(170, 120, 210);  // the planetarium
    case 8: return Rgb(230, 140, 80);   // the shopping street
    default: return Rgb(110, 190, 200); // the river
  }
}

}  // namespace

// Paints from back to front, so the order matters: sky and stars, ground, road, houses, then the
// lamp and the sign over them all.
Picture DrawTownView(int place, int facing) {
  Picture p(kScreenWidth, kScreenHeight);
  Canvas c(p);
  // With facing in 0..3 each pair gets its own number: place 2 facing 3 gives 11, place 3 facing 0
  // gives 12. The hashes below all take this seed, so one view keeps its stars, houses and windows
  // each time it is drawn.
  const uint32_t seed = uint32_t(place * 4 + facing) * 7919u;
  c.FillAll([](Point q) { return Mix(Rgb(12, 16, 48), Rgb(58, 52, 96), q.y / 360); });
  for (int i = 0; i < 60; ++i)
    c.Glow({Hash01(i, 1, seed) * kW, Hash01(i, 2, seed) * 300}, 1.8f, Rgb(230, 230, 255), 0.7f);
  // The street runs away from the viewer towards a vanishing point.
  const Colour ground = Rgb(46, 42, 52);
  c.Fill([](Point q) { return Box(q, 0, 400, kW, kH); }, Solid(ground), 0, 400, kScreenWidth,
         kScreenHeight);
  // The road narrows from 720 pixels at the bottom edge to 140 at the horizon, y 400, where the
  // houses also stand.
  std::vector<Point> road{{330, 400}, {470, 400}, {760, kH}, {40, kH}};
  c.Fill([&](Point q) { return SdPolygon(q, road); }, Solid(Rgb(72, 66, 74)), 0, 400,
         kScreenWidth, kScreenHeight);
  // Houses on both sides, their heights and lit windows from the view.
  const Colour accent = PlaceColour(place);
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 3; ++k) {
      // A hash of 0.5 gives h = 200, a house from y 200 down to 400.
      const float h = 140 + 120 * Hash01(k, side, seed);
      // The left row covers x 30 to 320 and the right row 500 to 790, which keeps the middle free
      // for the road, the lamp and the sign.
      const float x0 = side == 0 ? 30.f + 100 * k : 500.f + 100 * k;
      const float x1 = x0 + 90;
      // Adding 5 to `side` gives the wall's tone a different hash input from the height, so the
      // two vary separately.
      const Colour wall = Mix(Rgb(40, 36, 60), Rgb(84, 70, 90), Hash01(k, side + 5, seed));
      c.Fill([=](Point q) { return Box(q, x0, 400 - h, x1, 400); }, Solid(wall), int(x0),
             int(400 - h), int(x1) + 1, 401);
      // The awning overhangs the wall by 4 pixels on each side and hangs higher on taller houses:
      // with h = 200 it covers y 340 to 352.
      c.Fill([=](Point q) { return Box(q, x0 - 4, 380 - h * 0.2f, x1 + 4, 392 - h * 0.2f); },
             Solid(accent), int(x0) - 5, int(370 - h * 0.2f), int(x1) + 5, int(400 - h * 0.2f));
      for (int w = 0; w < 3; ++w) {
        // A hash below 0.35 leaves the window out. The three places start 12, 38 and 64 pixels
        // into the 90-pixel wall, 20 below the roof.
        if (Hash01(k * 3 + w, side, seed) < 0.35f) continue;
        const float wx = x0 + 12 + 26 * w, wy = 420 - h;
        c.Fill([=](Point q) { return Box(q, wx, wy, wx + 14, wy + 18); },
               Solid(Rgb(250, 220, 140)), int(wx), int(wy), int(wx) + 15, int(wy) + 19);
      }
    }
  }
  // A street lamp in the place's colour, and the facing's letter on a sign.
  c.Glow({400, 330}, 60, accent, 0.5f);
  c.Fill([](Point q) { return Box(q, 396, 330, 404, 420); }, Solid(Rgb(30, 30, 36)), 390, 330, 410,
         421);
  // The mask keeps the index within the four letters, 0 being north and 1 east. The seed above
  // uses `facing` unmasked, so 4 would show N again but with other houses.
  const std::string sign(1, "NESW"[facing & 3]);
  c.Fill([](Point q) { return SdRoundRect(q, 370, 250, 430, 300, 8); }, Solid(Rgb(24, 28, 52)),
         368, 248, 432, 302);
  c.Text(sign, 400 - Canvas::TextWidth(sign, 5) / 2, 258, 5, accent);
  return p;
}

Picture DrawMapCompass() {
  // The drawing below uses fixed coordinates around (64, 64), so changing kMapCompassSize alone
  // would not scale the disc or the arrows.
  constexpr int s = kMapCompassSize;
  Picture sheet(s * 10, s);
  // Cell 0: the mask (a disc); cell 1 the normal look; 2..5 one arrow lit
  // under the pointer; 6..9 one arrow pressed.
  Picture mask(s, s);
  {
    Canvas m(mask);
    m.Fill([](Point q) { return SdCircle(q, {64, 64}, 62); }, Solid(Rgb(255, 255, 255)), 0, 0, s, s);
  }
  sheet.CopyFrom(mask, 0, 0, s, s, 0, 0);
  // The arrows point up, right, down and left from the centre.
  const Point tips[4] = {{64, 18}, {104, 64}, {64, 110}, {24, 64}};
  for (int cell = 1; cell < 10; ++cell) {
    Picture look(s, s);
    Canvas c(look);
    c.FillAll(Solid(0));
    c.Fill([](Point q) { return SdCircle(q, {64, 64}, 62); },
           RadialGradient({64, 64}, 62, kGlassTop, kGlassBottom), 0, 0, s, s);
    c.Fill([](Point q) { return std::abs(SdCircle(q, {64, 64}, 61)) - 1.f; }, Solid(kGold), 0, 0, s,
           s);
    // `lit` counts arrows from 1, with 0 for none: cell 3 gives 2, the right arrow, and cell 8
    // gives 3, the down arrow. The order of `tips` therefore fixes the order of the cells.
    const int lit = cell >= 6 ? cell - 5 : cell >= 2 ? cell - 1 : 0;
    for (int a = 0; a < 4; ++a) {
      const Point t = tips[a];
      // (dx, dy) points outwards from the centre. Its length is 1 for up and down but 40/46 for
      // the sides, so those arrows come out slightly smaller. The up arrow has its tip at (64, 18)
      // and its base corners at (78, 38) and (50, 38).
      const float dx = (t.x - 64) / 46, dy = (t.y - 64) / 46;
      std::vector<Point> arrow{t, {t.x - dx * 20 - dy * 14, t.y - dy * 20 + dx * 14},
                               {t.x - dx * 20 + dy * 14, t.y - dy * 20 - dx * 14}};
      Colour colour = kInk;
      if (a + 1 == lit) colour = cell >= 6 ? Rgb(250, 150, 90) : Rgb(255, 236, 150);
      c.Fill([&](Point q) { return SdPolygon(q, arrow); }, Solid(colour), 0, 0, s, s);
    }
    sheet.CopyFrom(look, 0, 0, s, s, s * cell, 0);
  }
  return sheet;
}

Picture DrawMapAction() {
  constexpr int w = kMapActionWidth, h = kMapActionHeight;
  Picture sheet(w * 4, h);
  Picture mask(w, h);
  {
    Canvas m(mask);
    // This must match the inset of 2 and the radius of 12 that Plate gets below, or the mask and
    // the button's edge would part.
    m.Fill([](Point q) { return SdRoundRect(q, 2, 2, w - 2, h - 2, 12); }, Solid(Rgb(255, 255, 255)),
           0, 0, w, h);
  }
  sheet.CopyFrom(mask, 0, 0, w, h, 0, 0);
  for (int cell = 1; cell < 4; ++cell) {
    Picture look(w, h);
    Canvas c(look);
    // Only the top colour tells cells 1 to 3 apart; the plate's shape, its edge and the text stay
    // the same.
    const Colour top = cell == 1 ? kGlassTop : cell == 2 ? Rgb(120, 70, 80) : Rgb(170, 90, 60);
    Plate(c, 2, 2, w - 2, h - 2, 12, top, kGlassBottom, kGold);
    c.Text("ENTER", (w - Canvas::TextWidth("ENTER", 3)) / 2, 18, 3, kInk);
    sheet.CopyFrom(look, 0, 0, w, h, w * cell, 0);
  }
  return sheet;
}

Picture DrawMiniMapTitle() {
  Picture colour(kMiniMapWidth, kMiniMapTitleHeight), mask(kMiniMapWidth, kMiniMapTitleHeight);
  Canvas c(colour, &mask);
  // Plate extends its bounds one pixel past the far corner, so passing the size less 1 makes them
  // end exactly at the picture's edge.
  Plate(c, 0, 0, kMiniMapWidth - 1, kMiniMapTitleHeight - 1, 6, kGlassTop, kGlassBottom, kGold);
  c.Text("TOWN", 10, 6, 2, kInk);
  return StackBelow(colour, mask);
}

Picture DrawMiniMapBoard() {
  Picture colour(kMiniMapWidth, kMiniMapBoardHeight), mask(kMiniMapWidth, kMiniMapBoardHeight);
  Canvas c(colour, &mask);
  Plate(c, 0, 0, kMiniMapWidth - 1, kMiniMapBoardHeight - 1, 6, kGlassTop, kGlassBottom, kGold);
  // The places' squares where the engine puts the marker of spots 1..9
  // (top row 4-6, middle 1-3, bottom 7-9; 4 stays empty).
  const int xs[3] = {23, 85, 147}, ys[3] = {3, 34, 62};
  // The numbers are places and 0 marks the cell left empty.
  const int spots[3][3] = {{0, 5, 6}, {1, 2, 3}, {7, 8, 9}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const int spot = spots[row][col];
      if (spot == 0) continue;
      // Each square starts 3 pixels before the marker's position and is 26 wide: spot 5, with its
      // marker at (85, 3), covers x 82 to 108 and y 0 to 26.
      const float x = float(xs[col]) - 3, y = float(ys[row]) - 3;
      const Colour tone = spot == 5 || spot == 6 ? Rgb(230, 200, 90) : Scale(PlaceColour(spot), 0.6f);
      c.Fill([=](Point q) { return SdRoundRect(q, x, y, x + 26, y + 26, 4); }, Solid(tone), int(x),
             int(y), int(x) + 27, int(y) + 27);
    }
  return StackBelow(colour, mask);
}

Picture DrawFacingMarker(int facing) {
  constexpr int s = kFacingMarkerSize;
  Picture colour(s, s), mask(s, s);
  Canvas c(colour, &mask);
  // One step is a quarter turn, clockwise because y grows downwards. The tip (0, -9) lands at (10,
  // 1) for facing 0 and at (19, 10) for facing 1, in keeping with the sign's N, E, S, W.
  const float a = float(facing & 3) * 1.5707963f;
  auto at = [&](float x, float y) {
    return Point{10 + x * std::cos(a) - y * std::sin(a), 10 + x * std::sin(a) + y * std::cos(a)};
  };
  // The third point, at y 3 instead of 7, cuts the notch into the arrow's tail.
  std::vector<Point> arrow{at(0, -9), at(7, 7), at(0, 3), at(-7, 7)};
  c.Fill([&](Point q) { return SdPolygon(q, arrow); }, Solid(Rgb(250, 90, 80)), 0, 0, s, s);
  return StackBelow(colour, mask);
}

Picture DrawTimeBadge(int hour, int minute) {
  Picture colour(kTimeBadgeWidth, kTimeBadgeHeight), mask(kTimeBadgeWidth, kTimeBadgeHeight);
  Canvas c(colour, &mask);
  c.Fill([](Point q) { return SdCircle(q, {60, 60}, 54); },
         RadialGradient({60, 60}, 54, kGlassTop, kGlassBottom), 0, 0, 122, 122);
  c.Fill([](Point q) { return std::abs(SdCircle(q, {60, 60}, 53)) - 1.5f; }, Solid(kGold), 0, 0, 122,
         122);
  // The hands of the clock.
  const float pi = 3.14159265f;
  // Angle 0 points right, so a quarter turn is taken off to start from twelve. At 15:30 the hour
  // hand stands at 3.5 * 30 - 90 = 15 degrees, a little below the right, and the minute hand
  // points straight down.
  const float ha = (float(hour % 12) + minute / 60.f) / 12 * 2 * pi - pi / 2;
  const float ma = float(minute) / 60 * 2 * pi - pi / 2;
  c.Fill([&](Point q) { return SdCapsule(q, {60, 60}, {60 + 28 * std::cos(ha), 60 + 28 * std::sin(ha)}, 3); },
         Solid(kInk), 0, 0, 122, 122);
  c.Fill([&](Point q) { return SdCapsule(q, {60, 60}, {60 + 44 * std::cos(ma), 60 + 44 * std::sin(ma)}, 2); },
         Solid(kInk), 0, 0, 122, 122);
  char text[8];
  // The hour is printed as given, on a 24-hour scale if that is what comes in, while the hand uses
  // it modulo 12.
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  c.Text(text, (kTimeBadgeWidth - Canvas::TextWidth(text, 2)) / 2 - 16, 126, 2, kInk);
  // Colour and mask lie side by side here and for the tree, but one below the other for the
  // mini-map and the facing marker; whoever splits them must follow the same layout.
  return SideBySide(colour, mask);
}

Picture DrawTreePanel() {
  Picture colour(kTreePanelWidth, kTreePanelHeight), mask(kTreePanelWidth, kTreePanelHeight);
  Canvas c(colour, &mask);
  Plate(c, 0, 0, kTreePanelWidth - 1, kTreePanelHeight - 1, 18, kGlassTop, kGlassBottom, kGold);
  return SideBySide(colour, mask);
}

Picture DrawTreeNode(int width, bool lit) {
  Picture colour(width, kTreeNodeHeight), mask(width, kTreeNodeHeight);
  Canvas c(colour, &mask);
  // `lit` changes only the colours, so both states of a node with the same width share one outline
  // and can replace each other in place.
  const Colour top = lit ? Rgb(196, 106, 96) : Rgb(38, 48, 96);
  const Colour bottom = lit ? Rgb(132, 60, 72) : Rgb(16, 22, 52);
  Plate(c, 0, 0, float(width) - 1, kTreeNodeHeight - 1, 12, top, bottom,
        lit ? Rgb(255, 236, 196) : Rgb(184, 196, 236));
  return SideBySide(colour, mask);
}

}  // namespace demo
