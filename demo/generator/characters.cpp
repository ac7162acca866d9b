// The characters: stylised figures drawn from ellipses, curves and flat
// colours, each with its mask. A character stands with the top of the
// picture at the top of the screen; the message window covers the lower
// part of the body.
#include <cmath>

#include "canvas.h"
#include "palette.h"
#include "pictures.h"

namespace demo {

namespace {

// DrawCharacter switches on the style twice, once for the hair behind the body and once for the
// hair over the face, so a new style needs a case in both places.
enum class HairStyle { Bob, Long, Short, Bun };

// LookOf fills this by position, so the order of the fields must match the order of the values
// there.
struct Look {
  HairStyle hair;
  Colour hairColour;
  Colour skin;
  Colour clothes;  // flat around the probe point
  Colour trim;     // collar, ribbon or shawl edge
  Colour eyes;
  float shoulders;  // half width at the shoulders
  float headY;      // centre of the head
  bool glasses;
};

Look LookOf(Character who) {
  switch (who) {
    case Character::Koharu:
      return {HairStyle::Bob,
              Rgb(196, 112, 60),
              Rgb(252, 228, 210),
              kKoharuClothes,
              Rgb(226, 82, 76),
              Rgb(150, 84, 40),
              70,
              178,
              false};
    case Character::Akari:
      return {HairStyle::Long,
              Rgb(40, 36, 56),
              Rgb(248, 230, 222),
              kAkariClothes,
              Rgb(236, 236, 246),
              Rgb(80, 70, 150),
              66,
              168,
              false};
    case Character::Minato:
      return {HairStyle::Short,
              Rgb(44, 54, 96),
              Rgb(240, 214, 190),
              kMinatoClothes,
              Rgb(236, 240, 244),
              Rgb(50, 70, 110),
              80,
              150,
              false};
    case Character::Director:
      return {HairStyle::Bun,
              Rgb(196, 196, 204),
              Rgb(240, 216, 196),
              kDirectorClothes,
              Rgb(200, 170, 110),
              Rgb(90, 70, 60),
              72,
              176,
              true};
  }
  // A value not handled above gets a zeroed look: Bob hair, black colours and a shoulder width of
  // 0.
  return {};
}

}  // namespace

// Paints from back to front: rear hair, body, neck and collar, ears and head, face, front hair.
// Moving a block changes what hides what. Positions hang on the middle of the picture and on
// look.headY, so a new headY shifts the whole figure, apart from the torso's lower end, which is
// tied to the picture's height.
CharacterPicture DrawCharacter(Character who, Expression expression) {
  const Look look = LookOf(who);
  // Both pictures have the same size because Blend uses one x and y for the two and checks them
  // against the colour picture alone.
  CharacterPicture out{Picture(kCharacterWidth, kCharacterHeight),
                       Picture(kCharacterWidth, kCharacterHeight)};
  // The canvas keeps references into `out`, so `out` must stay in place until the drawing is done.
  Canvas c(out.colour, &out.mask);
  const float cx = kCharacterWidth / 2.f;
  const float hy = look.headY, hrx = 50, hry = 58;
  const Colour hairShade = Scale(look.hairColour, 0.7f);
  const Colour outline = Scale(look.hairColour, 0.45f);
  const bool bright = expression == Expression::Bright;
  const int w = kCharacterWidth, h = kCharacterHeight;

  // Hair that falls behind the head and shoulders.
  switch (look.hair) {
    case HairStyle::Long: {
      std::vector<Point> back{{cx - 58, hy - 30},  {cx + 58, hy - 30},  {cx + 74, hy + 150},
                              {cx + 62, hy + 250}, {cx - 62, hy + 250}, {cx - 74, hy + 150}};
      // The smaller of two distances is the union of the shapes, so the long fall of hair and the
      // cap around the head are painted in one pass under one gradient. Capturing by reference is
      // fine here, since Fill calls the function before it returns and does not keep it. The box
      // ends at hy + 252, just below the polygon's lowest points at hy + 250.
      c.Fill(
          [&](Point p) {
            return std::min(SdPolygon(p, back), SdEllipse(p, {cx, hy - 6}, 62, 68));
          },
          LinearGradient({0, hy - 70}, look.hairColour, {0, hy + 250}, hairShade), 0, 0, w,
          int(hy + 252));
      break;
    }
    case HairStyle::Bob:
      c.Fill(
          [&](Point p) {
            return SdEllipse(p, {cx, hy + 4}, 64, 70);
          },
          LinearGradient({0, hy - 66}, look.hairColour, {0, hy + 74}, hairShade), 0, 0, w,
          int(hy + 76));
      break;
    case HairStyle::Bun:
      // The bun comes first so that the hair ellipse below covers its lower part: the bun spans hy
      // - 92 to hy - 36 and the ellipse begins at hy - 68.
      c.Fill(
          [&](Point p) {
            return SdCircle(p, {cx + 8, hy - 64}, 28);
          },
          RadialGradient({cx, hy - 74}, 34, Scale(look.hairColour, 1.1f), hairShade), 0, 0, w,
          int(hy));
      c.Fill(
          [&](Point p) {
            return SdEllipse(p, {cx, hy - 4}, 58, 64);
          },
          Solid(hairShade), 0, 0, w, int(hy + 62));
      break;
    case HairStyle::Short:
      c.Fill(
          [&](Point p) {
            // 58 by 62 against a head of 50 by 58, and set 8 higher, so a rim of dark hair shows
            // at the sides and top once the head is painted.
            return SdEllipse(p, {cx, hy - 8}, 58, 62);
          },
          Solid(hairShade), 0, 0, w, int(hy + 56));
      break;
  }

  // The body: a torso that narrows to the waist and flares below it, with
  // the arms over its sides. The middle of the chest keeps one flat colour.
  const float sy = hy + 96, s = look.shoulders;
  // Runs down the right side and back up the left, in mirrored pairs that must be changed
  // together. With shoulders of 70 the half width goes from 62 below the shoulder to 44 at the
  // waist and 60 at the bottom. The last points lie 2 pixels below the picture, so no outline or
  // soft edge shows on its bottom row.
  std::vector<Point> torso{{cx - 20, hy + 64},          {cx + 20, hy + 64},
                           {cx + s - 16, sy},           {cx + s - 8, sy + 30},
                           {cx + s - 26, sy + 200},     {cx + s - 10, float(h) + 2},
                           {cx - s + 10, float(h) + 2}, {cx - s + 26, sy + 200},
                           {cx - s + 8, sy + 30},       {cx - s + 16, sy}};
  // Taking 1 off the distance grows the shape by a pixel all round. The next fill covers the true
  // shape and leaves that pixel as an outline, so the two must stay in this order.
  c.Fill([&](Point p) { return SdPolygon(p, torso) - 1; }, Solid(outline), 0, int(hy + 60), w, h);
  c.Fill([&](Point p) { return SdPolygon(p, torso); }, Solid(look.clothes), 0, int(hy + 60), w, h);
  const Colour sleeve = Scale(look.clothes, 0.86f);
  // `side` mirrors the x offsets, so one set of numbers serves both arms.
  for (float side : {-1.f, 1.f}) {
    std::vector<Point> arm{{cx + side * (s - 16), sy + 18},
                           {cx + side * (s - 6), sy + 150},
                           {cx + side * (s - 14), sy + 262}};
    c.Fill([&](Point p) { return SdPolyline(p, arm, 15); }, Solid(outline), 0, int(sy), w, h);
    // A stroke one pixel thinner than the one before leaves the outline visible. The gradient runs
    // sideways and outwards, so both sleeves get darker away from the body.
    c.Fill([&](Point p) { return SdPolyline(p, arm, 14); },
           LinearGradient({cx + side * (s - 30), 0}, sleeve, {cx + side * s, 0},
                          Scale(look.clothes, 0.7f)),
           0, int(sy), w, h);
    c.Fill(
        [&](Point p) {
          // The hand is painted after the sleeve. The sleeve's round end reaches sy + 262 + 14 =
          // sy + 276, which is the hand's centre, so the hand's upper half lies over the cuff.
          return SdCircle(p, {cx + side * (s - 15), sy + 276}, 10);
        },
        Solid(look.skin), 0, int(sy + 260), w, int(sy + 290));
  }
  // A belt or sash at the waist.
  c.Fill([&](Point p) { return std::max(SdPolygon(p, torso), std::abs(p.y - (sy + 196)) - 6); },
         Solid(Scale(look.trim, 0.9f)), 0, int(sy + 186), w, int(sy + 206));

  // Neck and collar.
  c.Fill([&](Point p) { return SdRoundRect(p, cx - 15, hy + 30, cx + 15, hy + 92, 8); },
         Solid(look.skin), int(cx) - 16, int(hy + 28), int(cx) + 16, int(hy + 94));
  // Shade under the chin. It spans hy + 48 to hy + 64, and the head, painted later down to hy +
  // 58, covers its upper part.
  c.Fill(
      [&](Point p) {
        return SdEllipse(p, {cx, hy + 56}, 16, 8);
      },
      Solid(Scale(look.skin, 0.86f)), int(cx) - 17, int(hy + 46), int(cx) + 17, int(hy + 66));
  // Chosen by character and not by hair style. These shapes start between hy + 76 and hy + 82,
  // above the neck's end at hy + 92, so they must follow the neck to hide its lower edge.
  switch (who) {
    case Character::Koharu: {  // a sailor collar and a red ribbon
      std::vector<Point> collar{{cx - 22, hy + 78},
                                {cx + 22, hy + 78},
                                {cx + 52, sy + 8},
                                {cx, sy + 50},
                                {cx - 52, sy + 8}};
      c.Fill([&](Point p) { return SdPolygon(p, collar); }, Solid(Rgb(250, 246, 236)), 0,
             int(hy + 76), w, int(sy + 52));
      // The two loops of the ribbon are triangles that touch at one point; the circle in the fill
      // below is the knot that hides the join.
      std::vector<Point> left{{cx, sy + 40}, {cx - 28, sy + 26}, {cx - 24, sy + 56}};
      std::vector<Point> right{{cx, sy + 40}, {cx + 28, sy + 26}, {cx + 24, sy + 56}};
      c.Fill(
          [&](Point p) {
            return std::min(
                {SdPolygon(p, left), SdPolygon(p, right), SdCircle(p, {cx, sy + 40}, 7)});
          },
          Solid(look.trim), int(cx) - 30, int(sy + 24), int(cx) + 30, int(sy + 58));
      break;
    }
    case Character::Akari: {  // a round white collar
      for (float side : {-1.f, 1.f}) {
        c.Fill(
            [&](Point p) {
              // The halves are 24 wide to each side of centres 20 from the middle, so they overlap
              // by 8 pixels and leave no gap at the front.
              return SdEllipse(p, {cx + side * 20, hy + 96}, 24, 14);
            },
            Solid(look.trim), 0, int(hy + 80), w, int(hy + 112));
      }
      c.Fill(
          [&](Point p) {
            return SdCircle(p, {cx, hy + 108}, 5);
          },
          Solid(Rgb(170, 150, 220)), int(cx) - 6, int(hy + 102), int(cx) + 6, int(hy + 114));
      break;
    }
    case Character::Minato: {  // an open jacket over a white shirt
      std::vector<Point> shirt{{cx - 22, hy + 76},
                               {cx + 22, hy + 76},
                               {cx + 26, sy + 60},
                               {cx, sy + 90},
                               {cx - 26, sy + 60}};
      c.Fill([&](Point p) { return SdPolygon(p, shirt); }, Solid(look.trim), 0, int(hy + 74), w,
             int(sy + 92));
      for (float side : {-1.f, 1.f}) {
        // The middle control point only bends the line: halfway along, the lapel is 5.5 + 17 + 1 =
        // 23.5 pixels from the centre. It ends 2 pixels below the shirt's tip.
        auto lapel = QuadCurve({cx + side * 22, hy + 80}, {cx + side * 34, sy + 30},
                               {cx + side * 4, sy + 92});
        c.Fill([&](Point p) { return SdPolyline(p, lapel, 2); }, Solid(Scale(look.clothes, 0.6f)),
               0, int(hy + 76), w, int(sy + 96));
      }
      break;
    }
    case Character::Director: {  // a shawl over the shoulders and a brooch
      // The outer corners reach s + 2 where the torso has s - 8, so the shawl hangs 10 pixels over
      // each side. The point at sy + 40 is the notch in front, which the brooch covers.
      std::vector<Point> shawl{{cx - 24, hy + 80},    {cx + 24, hy + 80}, {cx + s + 2, sy + 30},
                               {cx + s - 6, sy + 70}, {cx, sy + 40},      {cx - s + 6, sy + 70},
                               {cx - s - 2, sy + 30}};
      c.Fill([&](Point p) { return SdPolygon(p, shawl); },
             LinearGradient({0, hy + 80}, Rgb(150, 96, 110), {0, sy + 70}, Rgb(110, 60, 80)), 0,
             int(hy + 78), w, int(sy + 72));
      c.Fill(
          [&](Point p) {
            return SdCircle(p, {cx, sy + 38}, 7);
          },
          Solid(look.trim), int(cx) - 8, int(sy + 30), int(cx) + 8, int(sy + 46));
      break;
    }
  }

  // Head and ears.
  for (float side : {-1.f, 1.f}) {
    // Painted before the head, which hides the inner part: an ear reaches 48 + 9 = 57 from the
    // middle and the head 50.
    c.Fill(
        [&](Point p) {
          return SdEllipse(p, {cx + side * (hrx - 2), hy + 6}, 9, 14);
        },
        Solid(Scale(look.skin, 0.94f)), 0, int(hy - 10), w, int(hy + 22));
  }
  c.Fill(
      [&](Point p) {
        // The light spot sits up and to the left of the centre. Its radius of 80 is more than the
        // distance to the furthest edge of the head, so the full shade is not reached.
        return SdEllipse(p, {cx, hy}, hrx, hry);
      },
      RadialGradient({cx - 10, hy - 12}, 80, look.skin, Scale(look.skin, 0.92f)), int(cx - hrx),
      int(hy - hry), int(cx + hrx), int(hy + hry));

  // Eyes: open and round, or closed in a smile.
  const float ey = hy + 10, ex = 21;
  // The other characters keep their eyes open when bright; for them the brows, cheeks and mouth
  // carry the expression.
  const bool closedSmile = bright && (who == Character::Koharu || who == Character::Minato);
  for (float side : {-1.f, 1.f}) {
    Point e{cx + side * ex, ey};
    if (closedSmile) {
      // Angles from 200 to 340 pass through 270, which is up, so the lid bulges upwards: from
      // about e.y + 1 at its ends to e.y - 5 in the middle.
      auto lid = Arc({e.x, e.y + 4}, 9, 200, 340, 10);
      c.Fill([&](Point p) { return SdPolyline(p, lid, 1.8f); }, Solid(outline), int(e.x) - 12,
             int(e.y) - 8, int(e.x) + 12, int(e.y) + 6);
    } else {
      // The open eye is a stack of white, iris, pupil, highlight and lash, each over the last, so
      // the order matters.
      c.Fill([&](Point p) { return SdEllipse(p, e, 9, 12); }, Solid(Rgb(255, 255, 255)),
             int(e.x) - 10, int(e.y) - 13, int(e.x) + 10, int(e.y) + 13);
      c.Fill(
          [&](Point p) {
            // Ends at e.y + 12, level with the bottom of the white. The gradient covers exactly
            // the iris's height, from dark at the top to light below.
            return SdEllipse(p, {e.x, e.y + 2}, 7, 10);
          },
          LinearGradient({0, e.y - 8}, Scale(look.eyes, 0.6f), {0, e.y + 12},
                         Scale(look.eyes, 1.4f)),
          int(e.x) - 8, int(e.y) - 9, int(e.x) + 8, int(e.y) + 13);
      c.Fill(
          [&](Point p) {
            return SdEllipse(p, {e.x, e.y + 3}, 3.5f, 5);
          },
          Solid(Rgb(20, 16, 30)), int(e.x) - 4, int(e.y) - 3, int(e.x) + 4, int(e.y) + 9);
      c.Fill(
          [&](Point p) {
            // The offset is not multiplied by `side`, so both eyes catch the light on the same
            // side.
            return SdCircle(p, {e.x - 3, e.y - 2}, 2.6f);
          },
          Solid(Rgb(255, 255, 255)), int(e.x) - 6, int(e.y) - 5, int(e.x), int(e.y) + 1);
      // The top of the lash, at e.y + 3 - 11 = e.y - 8, meets the top of the iris.
      auto lash = Arc({e.x, e.y + 3}, 11, 205, 335, 10);
      c.Fill([&](Point p) { return SdPolyline(p, lash, 1.6f); }, Solid(outline), int(e.x) - 13,
             int(e.y) - 10, int(e.x) + 13, int(e.y) + 2);
    }
    // Eyebrows: raised when bright.
    float by = ey - (bright ? 24.f : 20.f);
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {e.x - side * 7, by + 1}, {e.x + side * 8, by - side * 0 - 2}, 1.4f);
        },
        Solid(hairShade), int(e.x) - 12, int(by) - 6, int(e.x) + 12, int(by) + 6);
    // Cheeks.
    c.Fill(
        [&](Point p) {
          return SdEllipse(p, {e.x + side * 4, ey + 20}, 9, 5);
        },
        Solid(Rgb(250, 160, 160)), int(e.x) - 8, int(ey) + 14, int(e.x) + 16, int(ey) + 26,
        bright ? 0.55f : 0.3f);
    if (look.glasses) {
      c.Fill(
          [&](Point p) {
            // The absolute distance less 1 keeps just a band of one pixel to each side of the
            // lens's edge, so the eye stays visible inside the frame.
            return std::abs(SdRoundRect(p, e.x - 13, e.y - 11, e.x + 13, e.y + 12, 6)) - 1;
          },
          Solid(Rgb(120, 80, 50)), int(e.x) - 16, int(e.y) - 14, int(e.x) + 16, int(e.y) + 15);
    }
  }
  if (look.glasses) {
    c.Fill(
        [&](Point p) {
          // The lenses' inner edges are 21 - 13 = 8 from the middle, so the bridge must run from
          // -8 to 8 to join them; moving the eyes or resizing the lenses changes this.
          return SdCapsule(p, {cx - 8, ey - 2}, {cx + 8, ey - 2}, 1);
        },
        Solid(Rgb(120, 80, 50)), int(cx) - 10, int(ey) - 5, int(cx) + 10, int(ey) + 1);
  }

  // Mouth.
  const float my = hy + 38;
  if (bright) {
    // From 10 to 170 degrees by way of 90, which is down, so this is the line of the lower lip.
    std::vector<Point> open = Arc({cx, my - 4}, 10, 10, 170, 12);
    c.Fill(
        [&](Point p) {
          // The larger of two distances is the overlap of the shapes: the circle is cut at my - 3
          // and what lies below stays, a mouth with a flat top.
          return std::max(SdCircle(p, {cx, my - 4}, 10), my - 3 - p.y);
        },
        Solid(Rgb(200, 80, 90)), int(cx) - 11, int(my) - 4, int(cx) + 11, int(my) + 8);
    c.Fill([&](Point p) { return SdPolyline(p, open, 1.1f); }, Solid(Scale(look.skin, 0.55f)),
           int(cx) - 12, int(my) - 6, int(cx) + 12, int(my) + 8);
  } else {
    // The control point is 4 lower than the ends, yet the curve dips by half of that, 2 pixels.
    auto smile = QuadCurve({cx - 7, my}, {cx, my + 4}, {cx + 7, my}, 8);
    c.Fill([&](Point p) { return SdPolyline(p, smile, 1.2f); }, Solid(Rgb(170, 90, 90)),
           int(cx) - 9, int(my) - 2, int(cx) + 9, int(my) + 5);
  }

  // Hair over the forehead.
  switch (look.hair) {
    case HairStyle::Bob:
    case HairStyle::Long: {
      // The first five points go round the crown from side to side; the rest zigzag back as the
      // tips of the strands. Painted after the face, the tips may lie over the brows.
      std::vector<Point> fringe{{cx - 56, hy + 14}, {cx - 54, hy - 40}, {cx, hy - 64},
                                {cx + 54, hy - 40}, {cx + 56, hy + 14}, {cx + 44, hy - 14},
                                {cx + 30, hy - 6},  {cx + 20, hy - 24}, {cx + 4, hy - 10},
                                {cx - 10, hy - 26}, {cx - 26, hy - 8},  {cx - 40, hy - 18}};
      c.Fill([&](Point p) { return SdPolygon(p, fringe); },
             LinearGradient({0, hy - 64}, Scale(look.hairColour, 1.15f), {0, hy + 14},
                            look.hairColour),
             0, 0, w, int(hy + 16));
      if (look.hair == HairStyle::Bob) {
        for (float side : {-1.f, 1.f}) {
          // The lock starts 46 from the middle, inside the fringe's edge, so the two join without
          // a gap. It also hides most of the ear.
          std::vector<Point> lock{{cx + side * 46, hy - 20},
                                  {cx + side * 64, hy + 10},
                                  {cx + side * 58, hy + 70},
                                  {cx + side * 44, hy + 40}};
          c.Fill([&](Point p) { return SdPolygon(p, lock); }, Solid(look.hairColour), 0, 0, w,
                 int(hy + 72));
        }
        // A hair clip.
        c.Fill(
            [&](Point p) {
              // No `side` factor here, so the clip sits on one side of the fringe alone.
              return SdCapsule(p, {cx + 30, hy - 34}, {cx + 44, hy - 26}, 3);
            },
            Solid(look.trim), int(cx) + 24, int(hy) - 40, int(cx) + 50, int(hy) - 20);
      } else {
        for (float side : {-1.f, 1.f}) {
          // Like the Bob's locks but falling to hy + 130, in front of the shoulders that were
          // painted earlier.
          std::vector<Point> lock{{cx + side * 48, hy - 24},
                                  {cx + side * 62, hy + 20},
                                  {cx + side * 56, hy + 130},
                                  {cx + side * 44, hy + 30}};
          c.Fill([&](Point p) { return SdPolygon(p, lock); }, Solid(look.hairColour), 0, 0, w,
                 int(hy + 132));
        }
      }
      break;
    }
    case HairStyle::Short: {
      // Seven points shape the outer edge and seven the jagged lower one. There are no side locks
      // for this style, so the lower part of the ears stays in view.
      std::vector<Point> spikes{{cx - 56, hy + 4},  {cx - 62, hy - 40}, {cx - 30, hy - 72},
                                {cx + 10, hy - 76}, {cx + 50, hy - 58}, {cx + 60, hy - 20},
                                {cx + 54, hy + 6},  {cx + 42, hy - 18}, {cx + 26, hy - 10},
                                {cx + 16, hy - 30}, {cx - 2, hy - 14},  {cx - 16, hy - 32},
                                {cx - 34, hy - 14}, {cx - 44, hy - 26}};
      c.Fill(
          [&](Point p) { return SdPolygon(p, spikes); },
          LinearGradient({0, hy - 76}, Scale(look.hairColour, 1.3f), {0, hy + 6}, look.hairColour),
          0, 0, w, int(hy + 8));
      break;
    }
    case HairStyle::Bun: {
      // The lower edge stays between hy - 34 and hy - 24 across the middle, which leaves the
      // forehead and brows clear; just the outer ends come down to hy + 4.
      std::vector<Point> swept{{cx - 54, hy + 4},  {cx - 52, hy - 44}, {cx, hy - 62},
                               {cx + 52, hy - 44}, {cx + 54, hy + 4},  {cx + 40, hy - 28},
                               {cx - 10, hy - 34}, {cx - 40, hy - 24}};
      c.Fill([&](Point p) { return SdPolygon(p, swept); },
             LinearGradient({0, hy - 62}, Scale(look.hairColour, 1.1f), {0, hy + 4},
                            Scale(look.hairColour, 0.85f)),
             0, 0, w, int(hy + 6));
      break;
    }
  }
  // The mask needs no pass of its own, as the fills above built it up together with the colours.
  return out;
}

}  // namespace demo
