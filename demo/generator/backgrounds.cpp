// The backgrounds: 800 x 600 scenes built from gradients, simple shapes and
// added light. Every random-looking detail comes from a fixed hash, so each
// build draws the same pictures.
#include <cmath>

#include "canvas.h"
#include "pictures.h"

namespace demo {

namespace {

// Paints whole background pictures from back to front: a Draw function makes a Picture, puts a
// Canvas over it, covers it with sky or paper, adds shapes and light, and returns the picture.
// Shapes are distance functions that are negative inside; std::max of two keeps their common part,
// and std::abs less a half width turns an edge into a line. The helpers draw straight onto the
// canvas they are given, so the order of calls decides what covers what. Variety comes from Hash01
// and ValueNoise with fixed seeds, so changing a seed or an index argument rearranges that detail.
constexpr float kW = kScreenWidth;
constexpr float kH = kScreenHeight;

struct Stop {
  // Height in pixels from the top, not a share of the picture. Stops must be listed from top to
  // bottom.
  float at;
  Colour colour;
};

// A vertical gradient through several stops.
Paint VerticalStops(std::vector<Stop> stops) {
  // The list is captured by value because the returned paint is used after the parameter has gone.
  return [stops](Point p) {
    // Needs at least one stop, since front() of an empty list is undefined. Points above the first
    // stop take its colour.
    if (p.y <= stops.front().at) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i) {
      if (p.y <= stops[i].at) {
        // Here p.y lies below the previous stop and not below this one, so the divisor is
        // positive, and two stops at one height give a hard edge. With stops at 0 and 300, y = 150
        // gives t = 0.5.
        float t = (p.y - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
        return Mix(stops[i - 1].colour, stops[i].colour, t);
      }
    }
    // Below the last stop its colour simply continues, so callers need no stop at the picture's
    // foot.
    return stops.back().colour;
  };
}

// Small stars above `yMax`, a few of them bright with a halo.
void StarField(Canvas& c, uint32_t seed, int count, float yMax, float brightness) {
  for (int i = 0; i < count; ++i) {
    // The second argument picks a separate value for the same star: 1 and 2 place it, 3 sets its
    // brightness, 4 its tint. Raising `count` adds stars without moving the earlier ones.
    float x = Hash01(i, 1, seed) * kW, y = Hash01(i, 2, seed) * yMax;
    float b = Hash01(i, 3, seed);
    Colour tint = Mix(Rgb(200, 210, 255), Rgb(255, 236, 200), Hash01(i, 4, seed));
    // With values spread evenly over 0 to 1, about 7 stars in 100 pass, or some 29 of the title
    // sky's 420.
    if (b > 0.93f) {
      c.Glow({x, y}, 9, tint, 0.55f * brightness);
      c.Glow({x, y}, 2.5f, Rgb(255, 255, 255), 1.0f * brightness);
    } else {
      // Radius and strength grow together with b, so the brighter of the small stars are also the
      // larger ones.
      c.Glow({x, y}, 1.6f + b, tint, (0.35f + 0.6f * b) * brightness);
    }
  }
}

// A ridge of hills: the outline follows smooth noise around `baseY`.
void Ridge(Canvas& c, float baseY, float amplitude, float cell, uint32_t seed, const Paint& paint) {
  std::vector<Point> outline;
  // The outline runs 10 pixels past both sides of the screen, so the polygon's upright edges stay
  // out of view.
  for (int x = -10; x <= kScreenWidth + 10; x += 10) {
    // The weights 0.7 and 0.3 add up to 1, so the sum keeps the range of the noise. The second
    // layer has cells a third as wide and its own seed, which roughens the broad shape.
    float n = ValueNoise(float(x), 0, cell, seed) * 0.7f +
              ValueNoise(float(x), 0, cell / 3, seed + 1) * 0.3f;
    // y grows downward, so subtracting raises the hill. For noise in 0 to 1, a base of 470 and an
    // amplitude of 50 give heights from 420 to 470.
    outline.push_back({float(x), baseY - amplitude * n});
  }
  // The outline went left to right, so the lower right corner must come first; the other order
  // would make the polygon cross itself.
  outline.push_back({kW + 10, kH + 10});
  outline.push_back({-10, kH + 10});
  c.Fill([&](Point p) { return SdPolygon(p, outline); }, paint, 0, int(baseY - amplitude) - 2,
         kScreenWidth, kScreenHeight);
}

// A house: walls, a pitched roof and windows, lit or dark.
void House(Canvas& c, float x, float w, float h, float ground, Colour wall, Colour roof,
           uint32_t seed, float litShare) {
  // `x` is the left wall and `ground` the y of the foot; the walls rise from there to ground - h.
  c.Fill([&](Point p) { return SdRoundRect(p, x, ground - h, x + w, ground, 1); }, Solid(wall),
         int(x), int(ground - h), int(x + w), int(ground));
  // The eaves reach 6 pixels past each wall and the ridge rises by 0.35 of the width, which is
  // 38.5 pixels for a house 110 wide.
  std::vector<Point> r{
      {x - 6, ground - h}, {x + w / 2, ground - h - w * 0.35f}, {x + w + 6, ground - h}};
  c.Fill([&](Point p) { return SdPolygon(p, r); }, Solid(roof), int(x) - 8,
         int(ground - h - w * 0.35f) - 2, int(x + w) + 8, int(ground - h) + 1);
  // A house 110 wide and 150 high gets 4 columns and 4 rows. The minimum of 1 also keeps the
  // division by `cols` below from being by zero on a narrow house.
  int cols = std::max(1, int(w / 26)), rows = std::max(1, int(h / 34));
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      // Columns share the width left after 8 pixels at each side: at w = 90 there are 3, spaced
      // 24.7 apart with panes 16.7 wide. Rows are spaced 32 while 34 were allowed for each, so in
      // a house at least 34 high the last row ends above the ground.
      float wx = x + 8 + i * (w - 16) / cols, wy = ground - h + 10 + j * 32;
      float ww = (w - 16) / cols - 8;
      // The factor 17 gives each window its own index as long as there are at most 17 columns. The
      // house's x is part of the hash, so moving a house also changes which windows are lit.
      bool lit = Hash01(i + 17 * j, int(x), seed) < litShare;
      Colour glass = lit ? Rgb(255, 206, 120) : Scale(wall, 0.6f);
      c.Fill([&](Point p) { return SdRoundRect(p, wx, wy, wx + ww, wy + 16, 1); }, Solid(glass),
             int(wx), int(wy), int(wx + ww), int(wy + 16));
      // Added after the pane so that the light also falls on the wall around it.
      if (lit) c.Glow({wx + ww / 2, wy + 8}, ww + 10, Rgb(120, 80, 30), 0.35f);
    }
  }
}

// A street lamp standing on `ground`, with its light.
void Lamp(Canvas& c, float x, float ground, float height, float lightScale) {
  // The pole is a capsule from the foot up to the lamp head, and `height` is measured upward from
  // `ground`.
  c.Fill(
      [&](Point p) {
        return SdCapsule(p, {x, ground}, {x, ground - height}, 2.5f);
      },
      Solid(Rgb(40, 30, 50)), int(x) - 4, int(ground - height) - 4, int(x) + 4, int(ground));
  c.Fill(
      [&](Point p) {
        return SdEllipse(p, {x, ground - height}, 7, 5);
      },
      Solid(Rgb(255, 236, 190)), int(x) - 8, int(ground - height) - 6, int(x) + 8,
      int(ground - height) + 6);
  // A wide orange glow and a narrow bright one make the light fall off softly. `lightScale`
  // changes only these radii, not the pole or the head: 1.1 gives 77 and 19.8 pixels.
  c.Glow({x, ground - height}, 70 * lightScale, Rgb(255, 190, 110), 0.55f);
  c.Glow({x, ground - height}, 18 * lightScale, Rgb(255, 240, 200), 0.8f);
}

// A crescent or full moon with its halo.
void Moon(Canvas& c, Point centre, float radius, bool crescent) {
  // The halo goes down before the disc, so the disc's own colours are laid over it.
  c.Glow(centre, radius * 4.5f, Rgb(90, 90, 140), 0.5f);
  c.Fill(
      [&](Point p) {
        float d = SdCircle(p, centre, radius);
        // Taking the maximum with a negated circle cuts that circle out of the disc. For radius 30
        // at (650, 104) the cut is a circle of radius 25.5 at (663.5, 98), which leaves the lit
        // part at the lower left.
        if (crescent)
          d = std::max(d, -SdCircle(p, {centre.x + radius * 0.45f, centre.y - radius * 0.2f},
                                    radius * 0.85f));
        return d;
      },
      RadialGradient({centre.x - radius * 0.3f, centre.y}, radius * 1.4f, Rgb(255, 250, 226),
                     Rgb(226, 214, 170)),
      int(centre.x - radius), int(centre.y - radius), int(centre.x + radius),
      int(centre.y + radius));
}

}  // namespace

// The sky, haze, stars and moon come first, then the ridges and the hill cover their lower part,
// and the town lights and lettering go on top.
Picture DrawTitleSky() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll(VerticalStops({{0, Rgb(6, 8, 30)}, {300, Rgb(24, 22, 74)}, {470, Rgb(92, 62, 124)}}));
  // The milky way: a hazy band of light across the sky.
  for (int y = 0; y < 470; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Signed offset from the band's middle line, in units of its width. It is zero where y =
      // 0.5x + 133, for example near (400, 333).
      float across = (x * 0.45f - y * 0.9f + 120) / 110;
      // A bell curve: 1 on the middle line, about 0.37 at one unit to either side, then fading
      // without an edge.
      float band = std::exp(-across * across);
      float haze = ValueNoise(float(x), float(y), 60, 11) * 0.6f +
                   ValueNoise(float(x), float(y), 17, 12) * 0.4f;
      c.AddLight(x, y, Rgb(90, 80, 140), band * haze * 0.55f);
    }
  }
  // The stars reach down to the base of the first ridge, which is drawn later and hides those
  // behind it.
  StarField(c, 3, 420, 470, 1.0f);
  Moon(c, {650, 104}, 30, true);
  // The farther ridge is lighter and drawn first; the darker one overlaps it in front.
  Ridge(c, 470, 50, 180, 21, Solid(Rgb(40, 32, 76)));
  Ridge(c, 530, 40, 120, 22, Solid(Rgb(22, 18, 46)));
  // The hill with the observatory, on the left.
  c.Fill(
      [](Point p) {
        return SdEllipse(p, {170, 600}, 300, 150);
      },
      Solid(Rgb(14, 12, 32)), 0, 440, 480, 600);
  c.Fill(
      [](Point p) {
        // Keeps only the part of the circle above y = 440, which makes the dome. The drum below
        // starts at 438, so the two overlap and no sky shows between them.
        return std::max(SdCircle(p, {180, 438}, 28), p.y - 440.f);
      },
      Solid(Rgb(30, 28, 58)), 150, 408, 210, 442);
  c.Fill([](Point p) { return SdRoundRect(p, 148, 438, 212, 456, 2); }, Solid(Rgb(26, 24, 50)), 146,
         436, 214, 458);
  c.Glow({196, 448}, 16, Rgb(255, 200, 120), 0.6f);
  // Lights of the town below.
  for (int i = 0; i < 90; ++i) {
    // Spreads the lights over x 300 to 800 and y 548 to 598, in front of both ridges.
    float x = 300 + Hash01(i, 5, 9) * 500, y = 548 + Hash01(i, 6, 9) * 50;
    c.Glow({x, y}, 3 + Hash01(i, 7, 9) * 3, Rgb(255, 190, 110), 0.8f);
  }
  // The logo, with a soft light behind it, above the title's choice box.
  const char* logo = "VELLUM";
  const int scale = 9, tw = Canvas::TextWidth(logo, scale);
  const int tx = (kScreenWidth - tw) / 2, ty = 30;
  c.Glow({kW / 2, ty + 30.f}, 260, Rgb(60, 50, 110), 0.6f);
  // The dark copy, offset by 4 and 5 pixels, must come first to act as a shadow under the bright
  // letters.
  c.Text(logo, tx + 4, ty + 5, scale, Rgb(10, 8, 30));
  c.Text(logo, tx, ty, scale, Rgb(250, 240, 214));
  const char* sub = "A STARLIT DEMO";
  c.Text(sub, (kScreenWidth - Canvas::TextWidth(sub, 3)) / 2, ty + 68, 3, Rgb(200, 190, 230));
  return pic;
}

// Works from the horizon toward the viewer: sky and clouds, distant blocks, ground and road, then
// houses from small to large, with lamps and wires last.
Picture DrawDuskStreet() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll(VerticalStops({{0, Rgb(64, 56, 136)},
                           {200, Rgb(178, 104, 140)},
                           {330, Rgb(246, 150, 112)},
                           {400, Rgb(255, 204, 128)}}));
  // Centred just above the far end of the road, so the road leads into the light.
  c.Glow({400, 400}, 330, Rgb(120, 60, 20), 0.6f);
  // Long evening clouds.
  for (int i = 0; i < 7; ++i) {
    // The half height 9 + rx / 20 runs from 13 to 19 for rx from 80 to 200, which fits the 20
    // pixels allowed above and below the centre.
    float cx = Hash01(i, 1, 40) * kW, cy = 60 + Hash01(i, 2, 40) * 200,
          rx = 80 + Hash01(i, 3, 40) * 120;
    c.Fill(
        [&](Point p) {
          return SdEllipse(p, {cx, cy}, rx, 9 + rx / 20);
        },
        LinearGradient({0, cy - 10}, Rgb(255, 200, 190), {0, cy + 12}, Rgb(170, 90, 130)),
        int(cx - rx), int(cy - 20), int(cx + rx), int(cy + 20), 0.6f);
  }
  // Distant blocks against the light.
  for (int i = 0; i < 18; ++i) {
    // Blocks are 24 wide and start every 25 pixels, leaving a one pixel gap. Their feet reach 412,
    // two pixels past the top of the pavement, which then covers the join.
    float x = 180 + i * 25.f, h = 30 + Hash01(i, 1, 41) * 60;
    c.Fill([&](Point p) { return SdRoundRect(p, x, 410 - h, x + 24, 412, 0); },
           Solid(Rgb(128, 78, 112)), int(x), int(410 - h), int(x) + 24, 412);
  }
  // The pavement on both sides, then the road narrowing towards the light.
  c.Fill([](Point p) { return 410.f - p.y; },
         VerticalStops({{410, Rgb(170, 120, 130)}, {600, Rgb(92, 70, 96)}}), 0, 408, 800, 600);
  std::vector<Point> road{{330, 410}, {470, 410}, {800, 600}, {0, 600}};
  c.Fill([&](Point p) { return SdPolygon(p, road); },
         LinearGradient({0, 410}, Rgb(150, 110, 130), {0, 600}, Rgb(60, 48, 70)), 0, 408, 800, 600);
  for (int i = 0; i < 6; ++i) {
    // The power 1.6 bunches the dashes toward the horizon, and the extra 0.5 makes each a dash
    // followed by a gap. The first runs from y = 412 to about 415.5, the last from about 552 to
    // 576.
    float t0 = std::pow(i / 6.f, 1.6f), t1 = std::pow((i + 0.5f) / 6.f, 1.6f);
    float y0 = 412 + t0 * 188, y1 = 412 + t1 * 188;
    c.Fill(
        [&](Point p) {
          // The radius grows with nearness, from about 1.1 for the first dash to 6.2 for the last.
          return SdCapsule(p, {400, y0}, {400, y1}, 1 + 6 * t1);
        },
        Solid(Rgb(236, 210, 180)), 380, int(y0) - 2, 420, int(y1) + 12, 0.7f);
  }
  // Houses on both sides, nearer ones larger.
  const Colour wall = Rgb(84, 58, 92), roof = Rgb(54, 36, 66);
  // Far houses are paler and drawn first, so the overhanging roofs of nearer ones lie over them.
  // The ground value rises from 418 to 530 because nearer houses stand lower in the picture.
  House(c, 220, 90, 90, 418, Scale(wall, 1.2f), Scale(roof, 1.2f), 1, 0.5f);
  House(c, 110, 110, 150, 450, Scale(wall, 1.05f), Scale(roof, 1.1f), 2, 0.6f);
  House(c, -20, 130, 230, 520, wall, roof, 3, 0.7f);
  House(c, 490, 90, 100, 418, Scale(wall, 1.2f), Scale(roof, 1.2f), 4, 0.5f);
  House(c, 590, 110, 160, 452, Scale(wall, 1.05f), Scale(roof, 1.1f), 5, 0.6f);
  House(c, 700, 130, 240, 530, wall, roof, 6, 0.7f);
  // Lamps and the wires between them.
  Lamp(c, 290, 440, 110, 0.7f);
  Lamp(c, 510, 440, 110, 0.7f);
  Lamp(c, 170, 560, 210, 1.1f);
  Lamp(c, 640, 560, 210, 1.1f);
  // Drawn after the houses and lamps so that the wires pass in front of them.
  for (auto wire : {QuadCurve({0, 250}, {230, 330}, {380, 300}),
                    QuadCurve({420, 300}, {570, 330}, {800, 240})}) {
    c.Fill([&](Point p) { return SdPolyline(p, wire, 0.8f); }, Solid(Rgb(50, 34, 60)), 0, 230, 800,
           340);
  }
  return pic;
}

// The layers run from the sky through the far ridge, the river and the bridge to the near bank,
// with the trees last because they stand in front.
Picture DrawRiverside() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll(VerticalStops({{0, Rgb(58, 122, 214)}, {290, Rgb(188, 220, 246)}}));
  // Summer clouds: soft-edged noise in the upper sky.
  for (int y = 0; y < 280; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Stretching y by 1.8 makes the noise change faster downward than sideways, so clouds come
      // out wider than tall.
      float n = ValueNoise(float(x), y * 1.8f, 90, 51) * 0.65f +
                ValueNoise(float(x), y * 1.8f, 30, 52) * 0.35f;
      // Noise below 0.55 leaves clear sky and 0.8 or more is full cloud. At n = 0.65 and y = 150
      // the strength is 0.4 x 0.5 = 0.2; the second factor thins the clouds toward the horizon.
      float a = std::clamp((n - 0.55f) * 4, 0.f, 1.f) * (1 - y / 300.f);
      c.Blend(x, y, Mix(Rgb(255, 255, 255), Rgb(210, 220, 236), n), a);
    }
  }
  // The ridge is filled down to the foot of the picture; the river and the bank drawn next cover
  // all but the part above the water.
  Ridge(c, 300, 40, 140, 53, Solid(Rgb(88, 136, 104)));
  // The river.
  c.Fill([](Point p) { return std::max(300.f - p.y, p.y - 470.f); },
         VerticalStops({{300, Rgb(120, 170, 200)}, {470, Rgb(40, 96, 150)}}), 0, 300, 800, 470);
  for (int i = 0; i < 140; ++i) {
    float x = Hash01(i, 1, 54) * kW, y = 306 + Hash01(i, 2, 54) * 160,
          len = 10 + Hash01(i, 3, 54) * 40;
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {x, y}, {x + len, y}, 0.8f);
        },
        Solid(Rgb(230, 244, 255)), int(x) - 2, int(y) - 2, int(x + len) + 2, int(y) + 2, 0.45f);
  }
  // The bridge on the right: deck, rail and arches.
  c.Fill([](Point p) { return SdRoundRect(p, 430, 246, 820, 262, 2); }, Solid(Rgb(170, 150, 130)),
         430, 244, 800, 264);
  c.Fill([](Point p) { return SdRoundRect(p, 430, 236, 820, 240, 1); }, Solid(Rgb(130, 110, 100)),
         430, 234, 800, 242);
  for (int i = 0; i < 14; ++i) {
    // The posts run from 238 to 248, into both the rail and the deck, so no gap shows. The
    // fourteenth is at x = 804, just past the right edge.
    float x = 440 + i * 28.f;
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {x, 238}, {x, 248}, 1.2f);
        },
        Solid(Rgb(130, 110, 100)), int(x) - 2, 236, int(x) + 2, 250);
  }
  for (float cx : {520.f, 700.f}) {
    // The half circle has its ends at y = 330 and its top at 250, inside the deck's 246 to 262, so
    // the arch joins the deck.
    auto arch = Arc({cx, 330}, 80, 180, 360, 24);
    c.Fill([&](Point p) { return SdPolyline(p, arch, 5); }, Solid(Rgb(150, 130, 116)), int(cx) - 90,
           240, int(cx) + 90, 336);
    // One pier stands left of each arch. The second, from 604 to 620, fills the space between the
    // first arch's end at 600 and the second's start at 620.
    c.Fill([&](Point p) { return SdRoundRect(p, cx - 96, 262, cx - 80, 330, 2); },
           Solid(Rgb(150, 130, 116)), int(cx) - 98, 260, int(cx) - 78, 332);
  }
  // The near bank: grass with a path and trees.
  c.Fill([](Point p) { return 470.f + 12 * std::sin(p.x / 90) - p.y; },
         VerticalStops({{450, Rgb(120, 176, 90)}, {600, Rgb(56, 110, 54)}}), 0, 450, 800, 600);
  for (int y = 456; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; x += 1) {
      // Repeats the wavy edge of the bank filled above, so both formulas must change together or
      // the grass texture will spill over the river. The edge lies between 458 and 482, so
      // starting the rows at 456 misses none of it.
      if (y < 470 + 12 * std::sin(x / 90.f)) continue;
      float n = ValueNoise(float(x), y * 2.5f, 3, 55);
      // Strength is zero at n = 0.5, where the colour switches, so light and dark blades meet
      // without a seam. For noise in 0 to 1 it stays at or below 0.3.
      c.Blend(x, y, n > 0.5f ? Rgb(150, 200, 100) : Rgb(40, 90, 44), std::abs(n - 0.5f) * 0.6f);
    }
  }
  std::vector<Point> path{{560, 600}, {520, 540}, {600, 500}, {700, 478}};
  c.Fill([&](Point p) { return SdPolyline(p, path, 14); }, Solid(Rgb(206, 186, 140)), 500, 460, 720,
         600, 0.85f);
  for (int t = 0; t < 3; ++t) {
    float tx = 60 + t * 120.f, ty = 440 + (t % 2) * 20.f;
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {tx, ty + 100}, {tx, ty}, 7);
        },
        Solid(Rgb(92, 64, 44)), int(tx) - 8, int(ty), int(tx) + 8, int(ty) + 100);
    for (int k = 0; k < 6; ++k) {
      // The leaves scatter up to 45 pixels sideways and 35 up or down around a point 30 above the
      // trunk's top. Swapping t and k and changing the seed keeps the two offsets independent.
      float lx = tx + (Hash01(t, k, 56) - 0.5f) * 90, ly = ty - 30 + (Hash01(k, t, 57) - 0.5f) * 70;
      // Depends on t + k alone, so neighbouring trees share radii, shifted by one place; the range
      // is 34 to 50.
      float r = 34 + Hash01(t + k, 3, 58) * 16;
      c.Fill(
          [&](Point p) {
            return SdCircle(p, {lx, ly}, r);
          },
          RadialGradient({lx - r * 0.4f, ly - r * 0.5f}, r * 1.6f, Rgb(120, 186, 90),
                         Rgb(36, 90, 44)),
          int(lx - r), int(ly - r), int(lx + r), int(ly + r));
    }
  }
  return pic;
}

// The land is the paper itself; sea, hill, roads, roofs and landmarks are laid over it in that
// order, and the frame comes last.
Picture DrawTownMap() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll([](Point p) {
    float n = ValueNoise(p.x, p.y, 40, 61) * 0.7f + ValueNoise(p.x, p.y, 9, 62) * 0.3f;
    return Mix(Rgb(240, 228, 196), Rgb(214, 192, 150), n);
  });
  // The sea on the right, with its coastline.
  std::vector<Point> sea{{560, -10}};
  // Follows the coast downward in steps of 20. The sine sways it by 40 pixels and the last term
  // moves it 30 to the right by the foot of the map.
  for (int y = 0; y <= 600; y += 20)
    sea.push_back({520 + 40 * std::sin(y / 70.f) + y * 0.05f, float(y)});
  // The other corners lie 10 pixels off the picture, so the outline drawn from the same polygon
  // shows only along the coast.
  sea.push_back({560, 610});
  sea.push_back({810, 610});
  sea.push_back({810, -10});
  c.Fill([&](Point p) { return SdPolygon(p, sea); },
         LinearGradient({500, 0}, Rgb(150, 196, 220), {800, 0}, Rgb(86, 140, 190)), 440, 0, 800,
         600);
  c.Fill([&](Point p) { return std::abs(SdPolygon(p, sea)) - 1.2f; }, Solid(Rgb(90, 110, 120)), 440,
         0, 800, 600);
  for (int i = 0; i < 22; ++i) {
    // Waves start at x = 620, clear of the coast, which reaches no farther right than about 588.
    float x = 620 + Hash01(i, 1, 63) * 160, y = 20 + Hash01(i, 2, 63) * 560;
    auto wave = Arc({x, y + 6}, 6, 200, 340, 8);
    c.Fill([&](Point p) { return SdPolyline(p, wave, 0.9f); }, Solid(Rgb(240, 250, 255)),
           int(x) - 8, int(y), int(x) + 8, int(y) + 8, 0.8f);
  }
  // The hill: contour lines in the upper left.
  for (int k = 5; k >= 0; --k) {
    float rx = 40 + k * 24.f, ry = 28 + k * 17.f;
    c.Fill(
        [&](Point p) {
          return SdEllipse(p, {210, 170}, rx, ry);
        },
        Solid(Mix(Rgb(120, 170, 100), Rgb(190, 210, 150), k / 5.f)), int(210 - rx), int(170 - ry),
        int(210 + rx), int(170 + ry));
    c.Fill(
        [&](Point p) {
          return std::abs(SdEllipse(p, {210, 170}, rx, ry)) - 0.6f;
        },
        Solid(Rgb(80, 110, 70)), int(210 - rx) - 2, int(170 - ry) - 2, int(210 + rx) + 2,
        int(170 + ry) + 2);
  }
  // Roads from the town to the hill and to the lighthouse.
  std::vector<std::vector<Point>> roads{QuadCurve({360, 420}, {250, 330}, {220, 200}),
                                        QuadCurve({380, 430}, {520, 470}, {640, 440}),
                                        QuadCurve({300, 600}, {330, 500}, {360, 420})};
  for (const auto& r : roads) {
    // A wide dark line with a narrow light one over it leaves a dark border on both sides of the
    // road.
    c.Fill([&](Point p) { return SdPolyline(p, r, 4); }, Solid(Rgb(170, 130, 90)), 0, 150, 700,
           600);
    c.Fill([&](Point p) { return SdPolyline(p, r, 1.2f); }, Solid(Rgb(240, 220, 170)), 0, 150, 700,
           600);
  }
  // The town: small roofs around the crossing.
  for (int i = 0; i < 26; ++i) {
    float x = 300 + Hash01(i, 1, 64) * 130, y = 390 + Hash01(i, 2, 64) * 110;
    // A roof that starts too near x = 360 is dropped rather than moved, so fewer than 26 may
    // appear.
    if (std::abs(x - 360) < 8) continue;
    c.Fill([&](Point p) { return SdRoundRect(p, x, y, x + 12, y + 10, 1.5f); },
           Solid(Rgb(196, 110, 90)), int(x), int(y), int(x) + 12, int(y) + 10);
  }
  // The observatory on the hilltop and the lighthouse on the cape.
  c.Fill(
      [](Point p) {
        return std::max(SdCircle(p, {220, 166}, 18), p.y - 168.f);
      },
      Solid(Rgb(236, 236, 240)), 200, 146, 240, 170);
  c.Fill([](Point p) { return SdRoundRect(p, 200, 166, 240, 182, 2); }, Solid(Rgb(150, 150, 170)),
         198, 164, 242, 184);
  c.Fill(
      [](Point p) {
        return SdCapsule(p, {214, 150}, {226, 164}, 2);
      },
      Solid(Rgb(60, 60, 80)), 208, 146, 232, 168);
  std::vector<Point> tower{{634, 380}, {646, 380}, {652, 440}, {628, 440}};
  c.Fill([&](Point p) { return SdPolygon(p, tower); }, Solid(Rgb(250, 250, 250)), 626, 378, 654,
         442);
  for (float y : {396.f, 420.f}) {
    // Cuts a band 10 pixels high out of the tower's own shape, so the stripes follow its slanting
    // sides.
    c.Fill([&](Point p) { return std::max(SdPolygon(p, tower), std::abs(p.y - y) - 5); },
           Solid(Rgb(200, 60, 60)), 626, int(y) - 6, 654, int(y) + 6);
  }
  c.Glow({640, 376}, 22, Rgb(255, 220, 120), 0.8f);
  // A compass rose in the lower left, and the frame.
  std::vector<Point> needle{{90, 470}, {98, 520}, {90, 570}, {82, 520}};
  c.Fill([&](Point p) { return SdPolygon(p, needle); }, Solid(Rgb(120, 60, 50)), 80, 468, 100, 572);
  c.Text("N", 87, 454, 1, Rgb(90, 60, 40));
  c.Fill([](Point p) { return std::abs(SdRoundRect(p, 10, 10, 790, 590, 6)) - 1.5f; },
         Solid(Rgb(120, 90, 60)), 0, 0, 800, 600);
  c.Fill([](Point p) { return std::abs(SdRoundRect(p, 16, 16, 784, 584, 4)) - 0.6f; },
         Solid(Rgb(120, 90, 60)), 0, 0, 800, 600);
  return pic;
}

// The ridge and hilltop cover the lower sky before the observatory is built on them from drum to
// dome, slit and telescope.
Picture DrawHillObservatory() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll(VerticalStops({{0, Rgb(4, 8, 36)}, {260, Rgb(18, 30, 86)}, {430, Rgb(52, 62, 122)}}));
  StarField(c, 71, 520, 430, 1.0f);
  // A shooting star.
  c.Fill(
      [](Point p) {
        return SdCapsule(p, {120, 70}, {300, 150}, 1.4f);
      },
      LinearGradient({120, 70}, Rgb(20, 30, 80), {300, 150}, Rgb(255, 255, 240)), 110, 60, 310,
      160);
  c.Glow({300, 150}, 10, Rgb(255, 255, 230), 0.9f);
  Ridge(c, 430, 30, 200, 72, Solid(Rgb(28, 36, 70)));
  // The hilltop.
  c.Fill(
      [](Point p) {
        // The centre is below the picture; only the cap of the ellipse shows, with its top at 720
        // - 300 = 420.
        return SdEllipse(p, {400, 720}, 620, 300);
      },
      VerticalStops({{420, Rgb(30, 52, 46)}, {600, Rgb(8, 16, 14)}}), 0, 418, 800, 600);
  // The observatory: a drum under a dome with its slit open.
  c.Fill([](Point p) { return SdRoundRect(p, 480, 270, 700, 440, 3); },
         LinearGradient({480, 0}, Rgb(130, 136, 170), {700, 0}, Rgb(54, 58, 90)), 478, 268, 702,
         442);
  c.Fill(
      [](Point p) {
        // The half circle spans x 478 to 702, two pixels past the drum on each side, and its flat
        // foot at 272 overlaps the drum's top at 270.
        return std::max(SdCircle(p, {590, 272}, 112), p.y - 272.f);
      },
      RadialGradient({550, 200}, 190, Rgb(200, 206, 230), Rgb(70, 74, 110)), 476, 158, 704, 274);
  c.Fill(
      [](Point p) {
        // The rectangle starts above the dome, so the dome's circle trims it and the slit ends
        // along the curve.
        return std::max(SdRoundRect(p, 574, 150, 606, 274, 4), SdCircle(p, {590, 272}, 112));
      },
      Solid(Rgb(20, 22, 40)), 572, 158, 608, 274);
  c.Fill(
      [](Point p) {
        return SdCapsule(p, {590, 250}, {618, 196}, 6);
      },
      Solid(Rgb(90, 90, 110)), 576, 186, 630, 258);
  c.Fill([](Point p) { return SdRoundRect(p, 560, 370, 600, 440, 3); }, Solid(Rgb(40, 34, 40)), 558,
         368, 602, 442);
  c.Fill([](Point p) { return SdRoundRect(p, 630, 320, 660, 346, 2); }, Solid(Rgb(255, 210, 130)),
         628, 318, 662, 348);
  c.Glow({645, 333}, 60, Rgb(140, 90, 40), 0.6f);
  // A fence along the path.
  for (int i = 0; i < 12; ++i) {
    // Posts step 34 to the right and 4 down, from (40, 470) to (414, 514). The rail runs from (40,
    // 480) to (414, 524), 10 pixels below the top of the first and last post.
    float x = 40 + i * 34.f, y = 470 + i * 4.f;
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {x, y}, {x, y + 40}, 2.5f);
        },
        Solid(Rgb(20, 24, 26)), int(x) - 4, int(y) - 2, int(x) + 4, int(y) + 42);
  }
  auto rail = QuadCurve({40, 480}, {200, 500}, {414, 524});
  c.Fill([&](Point p) { return SdPolyline(p, rail, 2); }, Solid(Rgb(20, 24, 26)), 30, 470, 420,
         532);
  return pic;
}

// The moon's x of 200 is used again for the light on the water, so the two must move together.
Picture DrawSeaLighthouse() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll(VerticalStops({{0, Rgb(8, 14, 46)}, {330, Rgb(48, 60, 112)}}));
  StarField(c, 81, 260, 320, 0.8f);
  Moon(c, {200, 120}, 38, false);
  // The sea, with the moon's path of light on it.
  c.Fill([](Point p) { return 330.f - p.y; },
         VerticalStops({{330, Rgb(30, 44, 90)}, {600, Rgb(6, 12, 34)}}), 0, 330, 800, 600);
  for (int i = 0; i < 260; ++i) {
    // The power 1.5 crowds the glints toward the horizon: a hash of 0.25 lands at y = 367, not at
    // 400.
    float y = 334 + std::pow(Hash01(i, 1, 82), 1.5f) * 266;
    // The path of light widens toward the viewer, from about 17 pixels either side at the horizon
    // to about 110 at the foot of the picture.
    float spread = 16 + (y - 330) * 0.35f;
    float x = 200 + (Hash01(i, 2, 82) - 0.5f) * 2 * spread;
    float len = 6 + (y - 330) * 0.12f * Hash01(i, 3, 82);
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {x - len, y}, {x + len, y}, 0.7f + (y - 330) / 300);
        },
        Solid(Rgb(230, 230, 200)), int(x - len) - 3, int(y) - 3, int(x + len) + 3, int(y) + 3,
        0.35f + 0.4f * Hash01(i, 4, 82));
  }
  // The cape and the lighthouse.
  std::vector<Point> cliff{{500, 600}, {540, 400}, {600, 350}, {700, 340}, {800, 330}, {800, 600}};
  c.Fill([&](Point p) { return SdPolygon(p, cliff); },
         VerticalStops({{330, Rgb(30, 30, 48)}, {600, Rgb(8, 8, 16)}}), 498, 328, 800, 600);
  std::vector<Point> tower{{650, 150}, {690, 150}, {706, 350}, {634, 350}};
  c.Fill([&](Point p) { return SdPolygon(p, tower); },
         LinearGradient({634, 0}, Rgb(200, 204, 220), {706, 0}, Rgb(96, 100, 130)), 632, 148, 708,
         352);
  for (float y : {200.f, 260.f, 320.f}) {
    // The same cut as for a band across any shape: only the part of each 24 pixel strip inside the
    // tower is painted.
    c.Fill([&](Point p) { return std::max(SdPolygon(p, tower), std::abs(p.y - y) - 12); },
           LinearGradient({634, 0}, Rgb(170, 60, 70), {706, 0}, Rgb(90, 30, 40)), 632, int(y) - 14,
           708, int(y) + 14);
  }
  c.Fill([](Point p) { return SdRoundRect(p, 640, 120, 700, 152, 3); }, Solid(Rgb(255, 232, 170)),
         638, 118, 702, 154);
  c.Fill(
      [](Point p) {
        return std::max(SdCircle(p, {670, 120}, 32), p.y - 120.f);
      },
      Solid(Rgb(40, 40, 60)), 636, 86, 704, 122);
  // The beam, sweeping out to sea.
  std::vector<Point> beam{{670, 128}, {0, 40}, {0, 260}};
  for (int y = 30; y < 270; ++y) {
    for (int x = 0; x < 670; ++x) {
      Point p{x + 0.5f, y + 0.5f};
      // The edge is softened over 30 pixels: full light 15 inside the triangle, half on its edge
      // and none 15 outside.
      float inside = std::clamp(0.5f - SdPolygon(p, beam) / 30, 0.f, 1.f);
      // Brightness rises from 0.25 at the left edge of the picture to nearly 0.75 beside the lamp.
      if (inside > 0) c.AddLight(x, y, Rgb(120, 110, 70), inside * (0.25f + 0.5f * x / 670));
    }
  }
  c.Glow({670, 136}, 90, Rgb(255, 220, 140), 0.7f);
  // Foam along the rocks.
  for (int i = 0; i < 18; ++i) {
    // The term with 0.2 follows the cliff's lower left edge, which moves 40 pixels in 200. At y =
    // 590 the rock is at x = 502 and the foam is centred between 492 and 498.
    float y = 590 - i * 10.f, x = 540 - (y - 400) * 0.2f - 10 + Hash01(i, 1, 83) * 6;
    auto foam = Arc({x, y}, 10, 190, 350, 8);
    c.Fill([&](Point p) { return SdPolyline(p, foam, 1.2f); }, Solid(Rgb(200, 210, 230)),
           int(x) - 12, int(y) - 12, int(x) + 12, int(y) + 2, 0.6f);
  }
  return pic;
}

// The star figures are drawn before the rim and seats, and the projector comes last because it
// stands in front of them.
Picture DrawPlanetarium() {
  Picture pic(kScreenWidth, kScreenHeight);
  Canvas c(pic);
  c.FillAll(RadialGradient({400, 80}, 640, Rgb(28, 34, 84), Rgb(4, 6, 20)));
  StarField(c, 91, 380, 440, 0.9f);
  // Constellation lines, faint, as the projector draws them.
  std::vector<std::vector<Point>> figures{
      {{120, 120}, {180, 90}, {240, 130}, {300, 110}, {350, 170}},
      {{480, 80}, {520, 150}, {600, 160}, {640, 90}, {560, 60}, {480, 80}},
      {{620, 260}, {700, 240}, {740, 300}}};
  for (const auto& f : figures) {
    c.Fill([&](Point p) { return SdPolyline(p, f, 0.7f); }, Solid(Rgb(140, 170, 255)), 100, 40, 760,
           320, 0.6f);
    // The second figure ends on its first point to close its outline, so the star at (480, 80)
    // gets its glow twice.
    for (Point s : f) c.Glow(s, 6, Rgb(220, 230, 255), 0.9f);
  }
  // The dome's rim and the rows of seats.
  c.Fill(
      [](Point p) {
        return SdEllipse(p, {400, 720}, 560, 260);
      },
      Solid(Rgb(12, 12, 28)), 0, 456, 800, 600);
  for (int row = 0; row < 3; ++row) {
    float y = 520 + row * 30.f;
    for (int i = 0; i < 14; ++i) {
      // Each row is shifted 14 pixels from the one behind, and later rows lie lower, nearer the
      // viewer. The last seat of the front row starts at 786 and runs off the picture.
      float x = 30 + i * 56.f + row * 14;
      c.Fill([&](Point p) { return SdRoundRect(p, x, y, x + 40, y + 22, 8); },
             Solid(Rgb(60, 30, 50)), int(x), int(y), int(x) + 40, int(y) + 22);
    }
  }
  // The star projector: two globes on a pillar.
  c.Fill([](Point p) { return SdRoundRect(p, 390, 430, 410, 530, 4); }, Solid(Rgb(50, 54, 70)), 388,
         428, 412, 532);
  c.Fill(
      [](Point p) {
        return SdCapsule(p, {340, 430}, {460, 410}, 8);
      },
      Solid(Rgb(70, 74, 96)), 330, 400, 470, 442);
  // The globes are drawn over the ends of the bar, and their gradient is centred 9 pixels up and
  // left of the middle so they look round.
  for (Point g : {Point{336, 432}, Point{464, 408}}) {
    c.Fill([&](Point p) { return SdCircle(p, g, 26); },
           RadialGradient({g.x - 9, g.y - 9}, 40, Rgb(170, 176, 210), Rgb(30, 32, 50)),
           int(g.x) - 27, int(g.y) - 27, int(g.x) + 27, int(g.y) + 27);
  }
  c.Glow({400, 420}, 140, Rgb(40, 50, 110), 0.4f);
  return pic;
}

Picture DrawNightSkyTall() {
  constexpr int kTallHeight = kNightSkyHeight;
  // Everything tied to the ground is placed from this line, 110 pixels above the foot, so a change
  // of the picture's height moves it all together.
  constexpr float kHorizon = kTallHeight - 110;
  Picture pic(kScreenWidth, kTallHeight);
  Canvas c(pic);
  // Deep at the zenith, lighter toward the horizon at the bottom.
  c.FillAll(VerticalStops(
      {{0, Rgb(2, 4, 18)}, {kHorizon * 0.55f, Rgb(10, 14, 48)}, {kHorizon, Rgb(70, 52, 110)}}));
  // The milky way runs down the whole height, leaning to the right.
  for (int y = 0; y < int(kHorizon); ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The band's middle is at x = 400 halfway down to the horizon and moves one pixel right for
      // every four rows.
      float across = (x - 400 - (y - kHorizon / 2) * 0.25f) / 120;
      float band = std::exp(-across * across);
      float haze = ValueNoise(float(x), float(y), 70, 31) * 0.6f +
                   ValueNoise(float(x), float(y), 19, 32) * 0.4f;
      c.AddLight(x, y, Rgb(96, 88, 150), band * haze * 0.6f);
    }
  }
  StarField(c, 41, 900, kHorizon, 1.0f);
  Moon(c, {620, 150}, 26, true);
  // The dark hill along the bottom, with the dome of the planetarium.
  c.Fill(
      [&](Point p) {
        // The two waves together move the edge by at most 20 pixels, so the box that starts 24
        // above the horizon holds every crest.
        return kHorizon + 14 * std::sin(p.x / 90.0f) + 6 * std::sin(p.x / 23.0f) - p.y;
      },
      Solid(Rgb(12, 10, 28)), 0, int(kHorizon) - 24, kScreenWidth, kTallHeight);
  c.Fill(
      [&](Point p) {
        // The circle's centre is 8 below the horizon and only its upper half is kept, so the dome
        // rises 52 above the horizon.
        return std::max(SdCircle(p, {400, kHorizon + 8}, 60), p.y - (kHorizon + 8));
      },
      Solid(Rgb(28, 26, 54)), 330, int(kHorizon) - 60, 470, int(kHorizon) + 10);
  c.Glow({400, kHorizon + 30}, 40, Rgb(255, 200, 120), 0.35f);
  return pic;
}

}  // namespace demo
