// The interface pictures: message window, choice buttons, quick buttons,
// click-wait icon and the small system pictures.
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas.h"
#include "palette.h"
#include "pictures.h"

namespace demo {

namespace {

// The window and panels share one look: deep blue glass with a pale gold line.
constexpr Colour kGlassTop = Rgb(26, 34, 72);
constexpr Colour kGlassBottom = Rgb(10, 14, 36);
constexpr float kGlassAlpha = 0.74f;
constexpr Colour kLabelInk = Rgb(236, 230, 210);

// A filled panel with a two-pixel line along its edge.
void Panel(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, Colour top,
           Colour bottom, float alpha, Colour edge) {
  auto shape = [=](Point p) { return SdRoundRect(p, x0, y0, x1, y1, radius); };
  Paint fill = LinearGradient({0, y0}, top, {0, y1}, bottom);
  canvas.Fill(shape, fill, int(x0), int(y0), int(x1), int(y1), alpha);
  canvas.Fill([=](Point p) { return std::abs(shape(p)) - 1.f; }, Solid(edge), int(x0), int(y0),
              int(x1), int(y1));
}

// A five-pointed star polygon.
std::vector<Point> Star(Point c, float outer, float inner, float turnDeg = -90) {
  std::vector<Point> pts;
  for (int i = 0; i < 10; ++i) {
    float r = i % 2 ? inner : outer;
    float a = (turnDeg + 36.f * i) * 3.14159265f / 180;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

}  // namespace

Picture StackBelow(const Picture& colour, const Picture& mask) {
  Picture sheet(colour.Width(), colour.Height() * 2);
  sheet.CopyFrom(colour, 0, 0, colour.Width(), colour.Height(), 0, 0);
  sheet.CopyFrom(mask, 0, 0, mask.Width(), mask.Height(), 0, colour.Height());
  return sheet;
}

Picture SideBySide(const Picture& colour, const Picture& mask) {
  Picture sheet(colour.Width() * 2, colour.Height());
  sheet.CopyFrom(colour, 0, 0, colour.Width(), colour.Height(), 0, 0);
  sheet.CopyFrom(mask, 0, 0, mask.Width(), mask.Height(), colour.Width(), 0);
  return sheet;
}

Picture DrawWindowFrame() {
  Picture colour(kWindowWidth, kWindowHeight), mask(kWindowWidth, kWindowHeight);
  Canvas c(colour, &mask);
  const float w = kWindowWidth, h = kWindowHeight;
  // One glass panel for the whole frame, its line along the very top (rows
  // 0 and 1). The engine draws the speaker's name at rows 2..27, ruby over
  // the first text line at rows 21..30 and that line from row 31, so every
  // row of text lies inside the glass and nothing touches the line.
  const float top = float(kWindowEdgeRow) + 1;
  Panel(c, 0, top, w, h, 14, kGlassTop, kGlassBottom, kGlassAlpha, kWindowEdge);
  // The header band: the name row, in a deeper violet across the whole
  // width that fades into the glass with no line under it. It is the
  // window's own header, so a page without a speaker shows an empty band,
  // not an empty name plate; and ruby under it meets no edge.
  const Colour headerTop = Rgb(80, 62, 128), headerBottom = Rgb(50, 40, 94);
  for (int y = int(top) + 1; y < kHeaderFadeEnd; ++y) {
    const float fade = y < kHeaderSolidEnd ? 1.f
                                           : 1.f - float(y - kHeaderSolidEnd) /
                                                       float(kHeaderFadeEnd - kHeaderSolidEnd);
    const Colour shade = Mix(headerTop, headerBottom, float(y) / float(kHeaderFadeEnd));
    for (int x = 0; x < kWindowWidth; ++x) {
      // Inside the frame line only.
      const float inside =
          std::clamp(0.5f - SdRoundRect({x + 0.5f, y + 0.5f}, 2, top + 1, w - 2, h, 12), 0.f, 1.f);
      c.Blend(x, y, shade, 0.85f * fade * inside);
    }
  }
  // A faint inner line, a few pixels inside the edge.
  c.Fill([&](Point p) { return std::abs(SdRoundRect(p, 6, top + 6, w - 6, h - 6, 9)) - 0.5f; },
         Solid(Rgb(120, 130, 170)), 4, int(top) + 4, kWindowWidth - 4, kWindowHeight - 4, 0.35f);
  // In the band, right of where names stand: a fine gold rule that tapers
  // to nothing at both ends, opened by a small star.
  const float ruleY = 12.5f, ruleFrom = kNameRoomRight + 14.f, ruleTo = w - 36;
  std::vector<Point> rule{{ruleFrom, ruleY},
                          {(ruleFrom + ruleTo) / 2, ruleY - 1.1f},
                          {ruleTo, ruleY},
                          {(ruleFrom + ruleTo) / 2, ruleY + 1.1f}};
  c.Fill([&](Point p) { return SdPolygon(p, rule); }, Solid(kWindowEdge), int(ruleFrom), 10,
         int(ruleTo), 16, 0.8f);
  auto opener = Star({ruleFrom - 4, ruleY}, 5.5f, 2.4f);
  c.Fill([&](Point p) { return SdPolygon(p, opener); }, Solid(Rgb(240, 220, 160)),
         int(ruleFrom) - 12, 4, int(ruleFrom) + 4, 20, 0.9f);
  // Small stars in the lower right corner, away from the text and the icon.
  for (int i = 0; i < 3; ++i) {
    Point centre{560.f + 22 * i, 118.f - 4 * (i % 2)};
    float r = i == 1 ? 6.f : 4.f;
    auto star = Star(centre, r, r * 0.45f);
    c.Fill([&](Point p) { return SdPolygon(p, star); }, Solid(Rgb(230, 210, 150)),
           int(centre.x - r), int(centre.y - r), int(centre.x + r), int(centre.y + r), 0.8f);
  }
  return StackBelow(colour, mask);
}

Picture DrawChoiceButton(bool highlighted) {
  Picture colour(kChoiceWidth, kChoiceHeight), mask(kChoiceWidth, kChoiceHeight);
  Canvas c(colour, &mask);
  const Colour top = highlighted ? Rgb(196, 106, 96) : Rgb(38, 48, 96);
  const Colour bottom = highlighted ? Rgb(132, 60, 72) : Rgb(16, 22, 52);
  const Colour edge = highlighted ? kChoiceHighlightEdge : kChoiceEdge;
  // The frame line covers rows 1 and 2; rows 39..41 stay clear.
  Panel(c, 0, 2, kChoiceWidth, 38, 16, top, bottom, highlighted ? 0.92f : 0.82f, edge);
  // Diamonds at both ends.
  for (float x : {26.f, kChoiceWidth - 26.f}) {
    std::vector<Point> diamond{{x, 13}, {x + 7, 20}, {x, 27}, {x - 7, 20}};
    c.Fill([&](Point p) { return SdPolygon(p, diamond); }, Solid(edge), int(x) - 8, 12, int(x) + 8,
           28);
  }
  return SideBySide(colour, mask);
}

Picture DrawQuickButtons() {
  struct Button {
    int x, y, w, h;
    const char* label;
  };
  // The panel's buttons, in panel coordinates (the engine's button table).
  const Button buttons[] = {
      {71, 92, 49, 17, "SKIP"},    {15, 18, 105, 17, "AUTO"},   {15, 67, 105, 17, "HIDE"},
      {15, 117, 49, 17, "Q.SAVE"}, {71, 117, 49, 17, "Q.LOAD"}, {15, 92, 49, 17, "LOG"},
      {15, 42, 105, 17, "VOICE"},
  };
  const int w = kQuickPanelWidth, h = kQuickPanelHeight;
  Picture sheet(w * 4, h);
  // look 0 normal, 1 under the pointer, 2 pressed.
  for (int look = 0; look < 3; ++look) {
    Picture colour(w, h), mask(w, h);
    Canvas c(colour, &mask);
    Panel(c, 4, 8, w - 4, h - 2, 12, kGlassTop, kGlassBottom, kGlassAlpha, kWindowEdge);
    for (const Button& b : buttons) {
      const Colour face = look == 0   ? Rgb(48, 60, 110)
                          : look == 1 ? Rgb(92, 110, 180)
                                      : Rgb(200, 150, 80);
      const Colour ink = look == 2 ? Rgb(40, 24, 10) : kLabelInk;
      // Opaque buttons: the engine copies them unblended under the pointer.
      c.Fill([&](Point p) { return SdRoundRect(p, b.x, b.y, b.x + b.w, b.y + b.h, 4); },
             LinearGradient({0, float(b.y)}, Scale(face, 1.25f), {0, float(b.y + b.h)}, face), b.x,
             b.y, b.x + b.w, b.y + b.h);
      c.Fill(
          [&](Point p) {
            return std::abs(SdRoundRect(p, b.x + 0.5f, b.y + 0.5f, b.x + b.w - 0.5f,
                                        b.y + b.h - 0.5f, 4)) -
                   0.5f;
          },
          Solid(Scale(face, 1.7f)), b.x, b.y, b.x + b.w, b.y + b.h);
      int tw = Canvas::TextWidth(b.label, 1);
      c.Text(b.label, b.x + (b.w - tw) / 2, b.y + 5, 1, ink);
    }
    const int cell = look == 0 ? 0 : look + 1;
    sheet.CopyFrom(colour, 0, 0, w, h, cell * w, 0);
    if (look == 0) sheet.CopyFrom(mask, 0, 0, w, h, w, 0);
  }
  return sheet;
}

Picture DrawClickIcon() {
  const int s = kClickIconSize, n = kClickIconFrames;
  Picture colour(s * n, s), mask(s * n, s);
  Canvas c(colour, &mask);
  for (int k = 0; k < n; ++k) {
    const float phase = 2 * 3.14159265f * k / n;
    const float x = s * k + s / 2.f, y = 11 + 3 * std::sin(phase);
    const float glow = 0.5f + 0.5f * std::cos(phase);
    std::vector<Point> arrow{{x - 7, y - 4}, {x + 7, y - 4}, {x, y + 5}};
    c.Fill([&](Point p) { return SdPolygon(p, arrow) - 1.5f; },
           Solid(Mix(Rgb(40, 40, 80), Rgb(110, 90, 160), glow)), s * k, 0, s * (k + 1), s, 0.8f);
    c.Fill([&](Point p) { return SdPolygon(p, arrow); },
           LinearGradient({0, y - 4}, Rgb(255, 250, 220), {0, y + 5},
                          Mix(Rgb(230, 190, 90), Rgb(255, 230, 150), glow)),
           s * k, 0, s * (k + 1), s);
  }
  return StackBelow(colour, mask);
}

Picture DrawGaiji() {
  const int s = kGaijiCell;
  Picture colour(s * kGaijiCells, s), mask(s * kGaijiCells, s);
  Canvas c(colour, &mask);
  const Colour ink = Rgb(250, 244, 230);
  for (int k = 0; k < kGaijiCells; ++k) {
    const Point m{s * k + s / 2.f, s / 2.f};
    Sdf shape;
    switch (k) {
      case 0:  // heart
        shape = [m](Point p) {
          std::vector<Point> v{{m.x - 9, m.y - 2}, {m.x, m.y + 9}, {m.x + 9, m.y - 2}};
          return std::min({SdCircle(p, {m.x - 4.5f, m.y - 3}, 5),
                           SdCircle(p, {m.x + 4.5f, m.y - 3}, 5), SdPolygon(p, v)});
        };
        break;
      case 1: {  // star
        auto star = Star(m, 10, 4.2f);
        shape = [star](Point p) { return SdPolygon(p, star); };
        break;
      }
      case 2:  // note
        shape = [m](Point p) {
          return std::min({SdEllipse(p, {m.x - 3, m.y + 6}, 5, 3.5f),
                           SdCapsule(p, {m.x + 1.5f, m.y + 6}, {m.x + 1.5f, m.y - 9}, 1),
                           SdCapsule(p, {m.x + 1.5f, m.y - 9}, {m.x + 7, m.y - 4}, 1.2f)});
        };
        break;
      case 3:  // drop
        shape = [m](Point p) {
          std::vector<Point> v{{m.x, m.y - 10}, {m.x + 6, m.y + 2}, {m.x - 6, m.y + 2}};
          return std::min(SdCircle(p, {m.x, m.y + 3}, 6), SdPolygon(p, v));
        };
        break;
      case 4:  // sun
        shape = [m](Point p) {
          float d = SdCircle(p, m, 5);
          for (int i = 0; i < 8; ++i) {
            float a = i * 3.14159265f / 4;
            d = std::min(d, SdCapsule(p, {m.x + 7 * std::cos(a), m.y + 7 * std::sin(a)},
                                      {m.x + 10 * std::cos(a), m.y + 10 * std::sin(a)}, 1));
          }
          return d;
        };
        break;
      case 5:  // moon
        shape = [m](Point p) {
          return std::max(SdCircle(p, m, 9), -SdCircle(p, {m.x + 5, m.y - 3}, 8));
        };
        break;
      case 6:  // flower
        shape = [m](Point p) {
          float d = SdCircle(p, m, 3);
          for (int i = 0; i < 5; ++i) {
            float a = i * 2 * 3.14159265f / 5 - 1.5708f;
            d = std::min(d, SdCircle(p, {m.x + 6 * std::cos(a), m.y + 6 * std::sin(a)}, 4));
          }
          return d;
        };
        break;
      default:  // sparkle
        shape = [m](Point p) { return std::min(SdEllipse(p, m, 2, 10), SdEllipse(p, m, 10, 2)); };
        break;
    }
    c.Fill(shape, Solid(ink), s * k, 0, s * (k + 1), s);
  }
  return StackBelow(colour, mask);
}

Picture DrawAutoBar() {
  Picture p(kAutoBarWidth, kAutoBarHeight);
  Canvas c(p);
  c.FillAll(Solid(Rgb(16, 20, 44)));
  const float w = kAutoBarWidth, h = kAutoBarHeight;
  c.Fill([&](Point q) { return SdRoundRect(q, 2, 5, w - 2, h - 5, 3); },
         LinearGradient({2, 0}, Rgb(90, 200, 160), {w - 2, 0}, Rgb(60, 80, 200)), 0, 0,
         kAutoBarWidth, kAutoBarHeight);
  for (int i = 0; i < 10; ++i) {
    float x = 8 + i * (w - 16) / 9;
    c.Fill(
        [&](Point q) {
          return SdCapsule(q, {x, 2}, {x, h - 2}, 0.6f);
        },
        Solid(Rgb(220, 220, 240)), int(x) - 2, 0, int(x) + 2, kAutoBarHeight, 0.6f);
  }
  return p;
}

Picture DrawAutoCursor() {
  const int s = kAutoCursorSize;
  Picture colour(s, s), mask(s, s);
  Canvas c(colour, &mask);
  std::vector<Point> v{{s / 2.f, 1}, {s - 2.f, s / 2.f}, {s / 2.f, s - 1.f}, {2, s / 2.f}};
  c.Fill([&](Point p) { return SdPolygon(p, v); },
         RadialGradient({s / 2.f, s / 2.f}, s / 2.f, Rgb(255, 250, 220), Rgb(220, 160, 60)), 0, 0,
         s, s);
  return SideBySide(colour, mask);
}

Picture DrawMenuButton() {
  const int w = kMenuButtonWidth, h = kMenuButtonHeight;
  Picture sheet(w * 2, h);
  for (int lit = 0; lit < 2; ++lit) {
    Picture p(w, h);
    Canvas c(p);
    c.FillAll(Solid(Rgb(12, 14, 30)));
    Panel(c, 1, 1, w - 1, h - 1, 8, lit ? Rgb(110, 120, 200) : Rgb(44, 54, 100),
          lit ? Rgb(60, 60, 140) : Rgb(18, 24, 56), 1, kWindowEdge);
    c.Text("MENU", (w - Canvas::TextWidth("MENU", 2)) / 2, (h - 14) / 2, 2, kLabelInk);
    sheet.CopyFrom(p, 0, 0, w, h, lit * w, 0);
  }
  return sheet;
}

Picture DrawEmptyThumbnail() {
  const int w = kThumbnailWidth, h = kThumbnailHeight;
  Picture p(w, h);
  Canvas c(p);
  c.FillAll(LinearGradient({0, 0}, Rgb(40, 46, 80), {0, float(h)}, Rgb(14, 16, 34)));
  for (int i = -h; i < w; i += 16) {
    float x = float(i);
    c.Fill(
        [&](Point q) {
          return SdCapsule(q, {x, float(h)}, {x + h, 0}, 0.7f);
        },
        Solid(Rgb(70, 80, 130)), 0, 0, w, h, 0.5f);
  }
  c.Fill([&](Point q) { return std::abs(SdRoundRect(q, 1, 1, w - 1.f, h - 1.f, 4)) - 0.7f; },
         Solid(kWindowEdge), 0, 0, w, h);
  c.Text("NO DATA", (w - Canvas::TextWidth("NO DATA", 2)) / 2, (h - 14) / 2, 2, kLabelInk);
  return p;
}

Picture DrawBacklogBar() {
  const int w = kBacklogBarWidth, h = kBacklogBarHeight, a = kBacklogArrowHeight;
  Picture colour(w, h), mask(w, h);
  Canvas c(colour, &mask);
  const float fw = float(w), fh = float(h);
  // The groove between the arrows: the window's glass, a pale line round it.
  Panel(c, 4, float(a) + 2, fw - 4, fh - float(a) - 2, 6, kGlassTop, kGlassBottom, kGlassAlpha,
        kWindowEdge);
  // Up and down arrows, gold like the window's line.
  auto arrow = [&](bool up) {
    const float top = up ? 0.f : fh - float(a);
    const float tip = up ? top + 4 : top + a - 4, base = up ? top + a - 5 : top + 5;
    std::vector<Point> v{{fw / 2, tip}, {fw - 7, base}, {7, base}};
    c.Fill([&](Point p) { return SdPolygon(p, v) - 1.f; }, Solid(Rgb(20, 24, 52)), 0, int(top), w,
           int(top) + a, 0.7f);
    c.Fill([&](Point p) { return SdPolygon(p, v); },
           LinearGradient({0, top}, Rgb(255, 240, 200), {0, top + a}, kWindowEdge), 0, int(top), w,
           int(top) + a);
  };
  arrow(true);
  arrow(false);
  // The engine reads the mask 96 columns right of the colour.
  Picture sheet(kBacklogBarMaskOffset + w, h);
  sheet.CopyFrom(colour, 0, 0, w, h, 0, 0);
  sheet.CopyFrom(mask, 0, 0, w, h, kBacklogBarMaskOffset, 0);
  return sheet;
}

Picture DrawBacklogCursor() {
  const int w = kBacklogCursorWidth, h = kBacklogCursorHeight;
  Picture colour(w, h), mask(w, h);
  Canvas c(colour, &mask);
  c.Fill([&](Point p) { return SdRoundRect(p, 2, 1, w - 10.f, h - 1.f, 5); },
         LinearGradient({0, 0}, Rgb(255, 244, 210), {0, float(h)}, Rgb(214, 170, 90)), 0, 0, w, h);
  for (int i = 0; i < 3; ++i) {
    const float y = h / 2.f - 5 + 5 * i;
    c.Fill(
        [&](Point p) {
          return SdCapsule(p, {6, y}, {w - 14.f, y}, 0.7f);
        },
        Solid(Rgb(150, 110, 50)), 0, 0, w, h);
  }
  return StackBelow(colour, mask);
}

Picture DrawVoiceIcon(bool lit) {
  const int w = kVoiceIconWidth, h = kVoiceIconHeight;
  Picture colour(w, h), mask(w, h);
  Canvas c(colour, &mask);
  const Colour ink = lit ? Rgb(255, 236, 170) : Rgb(200, 206, 236);
  Panel(c, 1, 1, w - 2.f, h - 1.f, 7, lit ? Rgb(110, 90, 170) : Rgb(44, 54, 100),
        lit ? Rgb(70, 50, 130) : Rgb(18, 24, 56), lit ? 0.95f : 0.8f, lit ? kWindowEdge : ink);
  // A small speaker and two sound arcs, then the word.
  std::vector<Point> speaker{{7, 7}, {10, 7}, {15, 3}, {15, 15}, {10, 11}, {7, 11}};
  c.Fill([&](Point p) { return SdPolygon(p, speaker); }, Solid(ink), 0, 0, w, h);
  for (float r : {4.f, 7.f}) {
    c.Fill(
        [&](Point p) {
          const float ring = std::abs(SdCircle(p, {15, 9}, r)) - 0.8f;
          return p.x < 16 ? 1.f : ring;
        },
        Solid(ink), 14, 0, 26, h);
  }
  c.Text("VOICE", 28, 6, 1, ink);
  return SideBySide(colour, mask);
}

Picture DrawCoverPicture() {
  // A plain worksheet: grey title bar, column letters, row numbers, a grid
  // of cells and a few columns of figures.
  Picture p(kScreenWidth, kScreenHeight);
  Canvas c(p);
  c.FillAll(Solid(Rgb(255, 255, 255)));
  const Colour chrome = Rgb(230, 230, 230), grid = Rgb(212, 212, 212), ink = Rgb(40, 40, 40);
  c.Fill([](Point) { return -1.f; }, Solid(Rgb(60, 110, 70)), 0, 0, kScreenWidth, 28);
  c.Text("BUDGET 2024 Q3", 12, 7, 2, Rgb(255, 255, 255));
  c.Fill([](Point) { return -1.f; }, Solid(chrome), 0, 28, kScreenWidth, 50);
  const int cellW = 96, cellH = 22, left = 40, top = 50;
  c.Fill([](Point) { return -1.f; }, Solid(chrome), 0, top, left, kScreenHeight);
  c.Fill([](Point) { return -1.f; }, Solid(chrome), left, top, kScreenWidth, top + cellH);
  for (int x = left; x < kScreenWidth; x += cellW)
    c.Fill([](Point) { return -1.f; }, Solid(grid), x, top, x + 1, kScreenHeight);
  for (int y = top; y < kScreenHeight; y += cellH)
    c.Fill([](Point) { return -1.f; }, Solid(grid), 0, y, kScreenWidth, y + 1);
  for (int col = 0; col * cellW + left < kScreenWidth; ++col) {
    const std::string letter(1, char('A' + col));
    c.Text(letter, left + col * cellW + cellW / 2 - 3, top + 8, 1, ink);
  }
  for (int row = 1; top + row * cellH < kScreenHeight; ++row) {
    const std::string number = std::to_string(row);
    c.Text(number, 8, top + row * cellH + 8, 1, ink);
    if (row < 2 || row > 20) continue;
    for (int col = 1; col < 7; ++col) {
      // Figures that look like figures, the same on every build.
      const int value = 100 + int(Hash01(row, col, 7) * 9800);
      c.Text(std::to_string(value), left + col * cellW + 40, top + row * cellH + 8, 1, ink);
    }
  }
  return p;
}

}  // namespace demo
