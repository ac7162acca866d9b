// The viewer's pictures: its screens (page, hover layer, thumbnail sheet),
// the plate over locked slots and the completion digits. Places come from
// the constants in pictures.h, which the script "view" repeats.
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas.h"
#include "pictures.h"

namespace demo {

namespace {

// The first two shade the background from top to bottom. The Lit colours serve the Hover look,
// kButtonPressed the music slots in the Thumbnails look.
constexpr Colour kNightTop = Rgb(14, 18, 46);
constexpr Colour kNightBottom = Rgb(4, 6, 20);
constexpr Colour kFrame = Rgb(120, 130, 170);
constexpr Colour kFrameLit = Rgb(255, 222, 150);
constexpr Colour kInk = Rgb(226, 222, 240);
constexpr Colour kInkLit = Rgb(255, 240, 200);
constexpr Colour kButton = Rgb(36, 44, 92);
constexpr Colour kButtonLit = Rgb(84, 96, 170);
constexpr Colour kButtonPressed = Rgb(150, 120, 60);

struct Box {
  int x, y, w, h;
};

// A rectangle's two-pixel frame.
void FrameAround(Canvas& c, Box b, Colour colour) {
  // The outline runs two pixels outside the box, and the band reaches one pixel to either side of
  // it. For a box at x = 100 it covers 97 to 99, so filling the box later leaves the frame whole.
  const float x0 = float(b.x) - 2, y0 = float(b.y) - 2;
  const float x1 = float(b.x + b.w) + 2, y1 = float(b.y + b.h) + 2;
  c.Fill([=](Point p) { return std::abs(SdRoundRect(p, x0, y0, x1, y1, 3)) - 1.f; }, Solid(colour),
         b.x - 4, b.y - 4, b.x + b.w + 4, b.y + b.h + 4);
}

// The outline and label go over the fill in one ink. The label is centred using the font's 7 rows
// times the scale: in a box 61 high it starts 20 rows down.
void Button(Canvas& c, Box b, std::string_view label, Colour fill, Colour ink) {
  const float x0 = float(b.x), y0 = float(b.y), x1 = float(b.x + b.w), y1 = float(b.y + b.h);
  c.Fill([=](Point p) { return SdRoundRect(p, x0, y0, x1, y1, 8); }, Solid(fill), b.x, b.y,
         b.x + b.w, b.y + b.h);
  c.Fill([=](Point p) { return std::abs(SdRoundRect(p, x0, y0, x1, y1, 8)) - 1.f; }, Solid(ink),
         b.x, b.y, b.x + b.w, b.y + b.h);
  const int scale = 3;
  c.Text(label, b.x + (b.w - Canvas::TextWidth(label, scale)) / 2, b.y + (b.h - 7 * scale) / 2,
         scale, ink);
}

// `source` shrunk into the box by averaging the pixels each target pixel
// covers.
void PasteShrunk(Picture& out, const Picture& source, Box b, float brightness) {
  for (int y = 0; y < b.h; ++y) {
    // Shrinking 480 rows to 100, target row 0 averages source rows 0 to 3 and row 1 averages 4 to
    // 8. The max keeps at least one row when the box is larger than the source, so n below is
    // never zero.
    const int sy0 = y * source.Height() / b.h,
              sy1 = std::max(sy0 + 1, (y + 1) * source.Height() / b.h);
    for (int x = 0; x < b.w; ++x) {
      const int sx0 = x * source.Width() / b.w,
                sx1 = std::max(sx0 + 1, (x + 1) * source.Width() / b.w);
      int sum[3] = {0, 0, 0}, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx, ++n) {
          const Colour s = source.PixelAt(sx, sy);
          sum[0] += Red(s), sum[1] += Green(s), sum[2] += Blue(s);
        }
      out.SetPixel(b.x + x, b.y + y, Scale(Rgb(sum[0] / n, sum[1] / n, sum[2] / n), brightness));
    }
  }
}

// Tests every third pixel each way. Swapping x and y gives the brightness a hash of its own,
// except on the diagonal, where both calls are the same and a star gets more than 0.996.
void StarField(Picture& p, uint32_t seed) {
  Canvas c(p);
  for (int y = 0; y < p.Height(); y += 3)
    for (int x = 0; x < p.Width(); x += 3)
      if (Hash01(x, y, seed) > 0.996f) c.AddLight(x, y, Rgb(200, 210, 255), Hash01(y, x, seed));
}

// Slots count from 1, hence the minus one in each lookup. Gallery and scene slots lie in a row,
// music slots in a column.
Box SlotBox(ViewerScreen screen, int slot) {
  switch (screen) {
    case ViewerScreen::Gallery:
      return {kGallerySlotX[slot - 1], kGallerySlotY, kGalleryThumbWidth, kGalleryThumbHeight};
    case ViewerScreen::Scenes:
      return {kSceneSlotX[slot - 1], kSceneSlotY, kGalleryThumbWidth, kGalleryThumbHeight};
    case ViewerScreen::Music:
      return {kMusicSlotX, kMusicSlotY[slot - 1], kMusicThumbWidth, kMusicThumbHeight};
  }
  return {};
}

// Bounds the slot loop below, so it must not exceed the entries in the arrays SlotBox reads.
int SlotCount(ViewerScreen screen) { return screen == ViewerScreen::Scenes ? 2 : 3; }

const char* Heading(ViewerScreen screen) {
  switch (screen) {
    case ViewerScreen::Gallery:
      return "GALLERY";
    case ViewerScreen::Scenes:
      return "SCENES";
    case ViewerScreen::Music:
      return "MUSIC";
  }
  return "";
}

}  // namespace

// Paints back to front: sky, heading, slots, buttons. The looks share all places and differ only
// in colours and slot contents. shots[0] belongs to slot 1; the list may be short or hold nulls,
// and Music ignores it.
Picture DrawViewerScreen(ViewerScreen screen, ViewerLook look,
                         const std::vector<const Picture*>& shots) {
  Picture p(kScreenWidth, kScreenHeight);
  Canvas c(p);
  c.FillAll(LinearGradient({0, 0}, kNightTop, {0, kScreenHeight}, kNightBottom));
  // The seed follows the screen and not the look, so the stars stay put when the look changes.
  StarField(p, 7 + uint32_t(screen));
  c.Text(Heading(screen), 40, 36, 4, kInk);
  if (screen == ViewerScreen::Scenes) {
    // The band the scene's title is printed on, right of the heading.
    const Box band = {kCaptionX, kCaptionY, kCaptionWidth, kCaptionHeight};
    c.Fill(
        [=](Point q) {
          return SdRoundRect(q, float(band.x), float(band.y), float(band.x + band.w),
                             float(band.y + band.h), 4);
        },
        Solid(Rgb(24, 30, 70)), band.x, band.y, band.x + band.w, band.y + band.h);
  }
  if (screen == ViewerScreen::Gallery) c.Text("COMPLETE", 40, kDigitsY + 18, 3, kInk);

  const bool lit = look == ViewerLook::Hover;
  for (int n = 1; n <= SlotCount(screen); ++n) {
    const Box b = SlotBox(screen, n);
    FrameAround(c, b, lit ? kFrameLit : kFrame);
    if (screen == ViewerScreen::Music) {
      const Colour fill = look == ViewerLook::Page    ? kButton
                          : look == ViewerLook::Hover ? kButtonLit
                                                      : kButtonPressed;
      p.FillRect({b.x, b.y, b.w, b.h}, fill);
      const std::string label = "TRACK " + std::to_string(n);
      c.Text(label, b.x + 24, b.y + (b.h - 21) / 2, 3, lit ? kInkLit : kInk);
      if (look == ViewerLook::Thumbnails) {
        // The playing mark: a triangle at the right end.
        const float x = float(b.x + b.w - 40), y = float(b.y + b.h / 2);
        c.Fill(
            [=](Point q) {
              return SdPolygon(q, {{x, y - 12}, {x + 20, y}, {x, y + 12}});
            },
            Solid(kInkLit), int(x) - 1, int(y) - 13, int(x) + 21, int(y) + 13);
      }
    } else if (look != ViewerLook::Page && size_t(n - 1) < shots.size() && shots[size_t(n - 1)]) {
      // The Page look and slots without a shot keep the sky inside their frame. Hover brightens
      // the picture by a quarter.
      PasteShrunk(p, *shots[size_t(n - 1)], b, lit ? 1.25f : 1.0f);
    }
  }

  if (screen == ViewerScreen::Gallery) {
    // The box constants hold left, top, right and bottom, while Box wants width and height.
    Button(c, {kPrevBox[0], kPrevBox[1], kPrevBox[2] - kPrevBox[0], kPrevBox[3] - kPrevBox[1]},
           "PREV", lit ? kButtonLit : kButton, lit ? kInkLit : kInk);
    Button(c, {kNextBox[0], kNextBox[1], kNextBox[2] - kNextBox[0], kNextBox[3] - kNextBox[1]},
           "NEXT", lit ? kButtonLit : kButton, lit ? kInkLit : kInk);
  }
  Button(c, {kExitBox[0], kExitBox[1], kExitBox[2] - kExitBox[0], kExitBox[3] - kExitBox[1]},
         "EXIT", lit ? kButtonLit : kButton, lit ? kInkLit : kInk);
  return p;
}

// One canvas draws into both the colour picture and the mask, which are then joined side by side.
// The body of the padlock comes last, over the lower ends of the two legs.
Picture DrawViewerPlate() {
  Picture colour(kGalleryThumbWidth, kGalleryThumbHeight),
      mask(kGalleryThumbWidth, kGalleryThumbHeight);
  Canvas c(colour, &mask);
  const float w = float(kGalleryThumbWidth), h = float(kGalleryThumbHeight);
  // A dark card with a padlock, opaque but for its rounded corners.
  c.Fill([=](Point p) { return SdRoundRect(p, 0, 0, w, h, 6); },
         LinearGradient({0, 0}, Rgb(40, 46, 80), {0, h}, Rgb(20, 22, 44)), 0, 0, int(w), int(h));
  // Eight below the middle, because the lock reaches 47 above this point (30 + 14 + 3) and only 22
  // below.
  const Point centre{w / 2, h / 2 + 8};
  c.Fill(
      [=](Point p) {
        return SdCapsule(p, {centre.x - 14, centre.y - 14}, {centre.x - 14, centre.y - 30}, 3);
      },
      Solid(kFrame), int(centre.x) - 20, int(centre.y) - 38, int(centre.x) - 8, int(centre.y) - 8);
  c.Fill(
      [=](Point p) {
        return SdCapsule(p, {centre.x + 14, centre.y - 14}, {centre.x + 14, centre.y - 30}, 3);
      },
      Solid(kFrame), int(centre.x) + 8, int(centre.y) - 38, int(centre.x) + 20, int(centre.y) - 8);
  c.Fill(
      [=](Point p) {
        // The half circle of radius 14 ends at the tops of the two legs, so the three strokes join
        // into one bow.
        return SdPolyline(p, Arc({centre.x, centre.y - 30}, 14, 180, 360), 3);
      },
      Solid(kFrame), int(centre.x) - 20, int(centre.y) - 50, int(centre.x) + 20,
      int(centre.y) - 26);
  c.Fill(
      [=](Point p) {
        return SdRoundRect(p, centre.x - 24, centre.y - 14, centre.x + 24, centre.y + 22, 4);
      },
      Solid(kFrame), int(centre.x) - 25, int(centre.y) - 15, int(centre.x) + 25,
      int(centre.y) + 23);
  return SideBySide(colour, mask);
}

// Digit d has its cell at d times the cell width, so 7 starts at 224; the offsets 1 and 3 centre
// the glyph in it. The mask goes below the colours here, not beside them as for the plate.
Picture DrawViewerDigits() {
  Picture colour(10 * kDigitCellWidth, kDigitCellHeight),
      mask(10 * kDigitCellWidth, kDigitCellHeight);
  Canvas c(colour, &mask);
  // The pixel font at scale 6 is 30 × 42: one digit in each 32 × 48 cell.
  for (int d = 0; d < 10; ++d)
    c.Text(std::string(1, char('0' + d)), d * kDigitCellWidth + 1, 3, 6, kInkLit);
  return StackBelow(colour, mask);
}

}  // namespace demo
