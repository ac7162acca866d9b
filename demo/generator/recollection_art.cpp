// The recollection screen: the screen itself (ss_kaiso), the same screen
// with every control lit (ss_kaiso2, from which the engine copies each
// control's area as it lights it) and the spare panel picture (ss_kaiso_p).
// The controls stand exactly where the engine looks for them.
#include <cmath>
#include <string>

#include "canvas.h"
#include "palette.h"
#include "pictures.h"

namespace demo {

namespace {

struct Box {
  int x, y, w, h;
};

// The six tabs (the demo uses the first three), the seven buttons, the ten
// slot buttons, the scene list and the slot panel.
constexpr Box kTabs[6] = {{62, 33, 58, 93},  {126, 33, 56, 93}, {184, 33, 70, 93},
                          {254, 33, 56, 93}, {318, 33, 56, 93}, {382, 33, 56, 93}};
constexpr const char* kTabLabels[6] = {"STORY", "PAST", "ENDS", "-", "-", "-"};
struct Button {
  Box box;
  const char* label;
};
constexpr Button kButtons[7] = {{{626, 0, 172, 34}, "BACK"},   {{707, 531, 80, 69}, "PLAY"},
                                {{550, 531, 80, 69}, "CLEAR"}, {{628, 531, 64, 69}, "DEL"},
                                {{240, 504, 120, 55}, "ADD"},  {{107, 504, 120, 55}, "PLAY 1"},
                                {{473, 531, 80, 69}, "NAME"}};
constexpr Box kList{18, 134, 460, 368};
constexpr Box kPanel{476, 41, 313, 414};

// A rounded plate with an edge line, inset by two pixels so that plates
// whose areas touch stay apart.
void Plate(Canvas& c, const Box& b, Colour top, Colour bottom, Colour edge, float radius = 6) {
  const float x0 = float(b.x) + 2, y0 = float(b.y) + 2;
  const float x1 = float(b.x + b.w) - 2, y1 = float(b.y + b.h) - 2;
  auto shape = [=](Point p) { return SdRoundRect(p, x0, y0, x1, y1, radius); };
  c.Fill(shape, LinearGradient({0, y0}, top, {0, y1}, bottom), b.x, b.y, b.x + b.w, b.y + b.h);
  c.Fill([=](Point p) { return std::abs(shape(p)) - 0.8f; }, Solid(edge), b.x, b.y, b.x + b.w,
         b.y + b.h);
}

void Label(Canvas& c, const Box& b, const char* text, int scale, Colour ink) {
  const int w = Canvas::TextWidth(text, scale);
  c.Text(text, b.x + (b.w - w) / 2, b.y + (b.h - 7 * scale) / 2, scale, ink);
}

}  // namespace

Picture DrawRecollectionScreen(bool lit) {
  Picture p(kScreenWidth, kScreenHeight);
  Canvas c(p);
  // A night sky, deepening downwards, with a scatter of faint stars.
  c.FillAll(LinearGradient({0, 0}, Rgb(22, 26, 64), {0, float(kScreenHeight)}, Rgb(6, 8, 22)));
  for (int i = 0; i < 140; ++i) {
    const float x = Hash01(i, 1, 77) * kScreenWidth, y = Hash01(i, 2, 77) * kScreenHeight;
    c.Glow({x, y}, 1.5f + 2 * Hash01(i, 3, 77), Rgb(200, 210, 255), 0.5f);
  }
  c.Text("MEMORIES", 24, 8, 3, kRecollectionInk);

  const Colour plateTop = lit ? Rgb(120, 110, 200) : Rgb(44, 54, 100);
  const Colour plateBottom = lit ? Rgb(70, 60, 150) : Rgb(18, 24, 56);
  const Colour ink = lit ? Rgb(255, 240, 190) : kRecollectionInk;
  // The scene list and the slot panel are never lit.
  Plate(c, kList, Rgb(14, 18, 44), Rgb(8, 10, 28), kWindowEdge, 8);
  Plate(c, kPanel, Rgb(14, 18, 44), Rgb(8, 10, 28), kWindowEdge, 8);
  c.Fill([](Point q) { return SdRoundRect(q, 500, 66, 766, 67, 0); }, Solid(kWindowEdge), 500, 64,
         768, 70);
  for (int t = 0; t < 6; ++t) {
    const bool used = kTabLabels[t][0] != '-';
    Plate(c, kTabs[t], used ? plateTop : Rgb(20, 24, 44), used ? plateBottom : Rgb(12, 14, 30),
          kWindowEdge);
    Label(c, kTabs[t], kTabLabels[t], 1, ink);
  }
  for (const Button& b : kButtons) {
    Plate(c, b.box, plateTop, plateBottom, kWindowEdge);
    Label(c, b.box, b.label, 2, ink);
  }
  for (int s = 0; s < 10; ++s) {
    const Box box{470 + 66 * (s % 5), 467 + 32 * (s / 5), 66, 32};
    Plate(c, box, plateTop, plateBottom, kWindowEdge, 4);
    Label(c, box, std::to_string(s + 1).c_str(), 2, ink);
  }
  return p;
}

Picture DrawRecollectionPanel() {
  Picture p(kPanel.w, kPanel.h);
  Canvas c(p);
  Plate(c, {0, 0, kPanel.w, kPanel.h}, Rgb(14, 18, 44), Rgb(8, 10, 28), kWindowEdge, 8);
  return p;
}

}  // namespace demo
