#include "text/title_card.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "graphics/transitions.h"
#include "platform/platform.h"
#include "shell/engine.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/plain_text.h"

namespace vellum {
namespace {

constexpr uint32_t kLeadInMs = 300;
constexpr uint32_t kHoldMs = 1500;
// Each 20 ms frame raises the grey level by 4.
constexpr int kFramePeriodMs = 20;
constexpr int kLevelStep = 4;
constexpr int kFirstY = 120;
constexpr int kSecondY = 260;
// The first line is centred on a 640-pixel width, the second on the
// whole picture.
constexpr int kFirstWidth = 640;
constexpr int kSecondWidth = 800;
// The three sizes a line is drawn at.
constexpr int kLargestPoints = 72;
constexpr int kMiddlePoints = 48;
constexpr int kSmallestPoints = 32;
constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;

int TextLength(std::string_view text) { return int(std::min(text.size(), text.find('\0'))); }

void Wait(Platform& platform, uint32_t ms) {
  platform.SleepMs(ms);
  platform.PumpMessages();
}

// Fades one line in: drawn over a black box the height of its line, in
// grey rising by 4 a frame, and last in white.
void FadeLineIn(Engine& engine, GlyphRasteriser& face, std::string_view text, int areaWidth,
                int y) {
  Platform& platform = engine.Platform();
  Picture& box = platform.PaintBox();
  PlainFont font{&face, TitleCardPoints(text), true, engine.Codec()};
  int width = PlainTextWidth(font, text);
  // The sizes go by bytes, which measure Japanese text; a translation's
  // letters take more room per byte, so a line too wide for its area
  // steps down through the card's sizes until it fits (or is at the least).
  while (engine.Translated() && width > areaWidth && font.points > kSmallestPoints) {
    font.points = font.points > kMiddlePoints ? kMiddlePoints : kSmallestPoints;
    width = PlainTextWidth(font, text);
  }
  const int x = (areaWidth - width) / 2;
  const Rect cell = Intersect({x, y, width, PlainLineHeight(font)}, box.Bounds());
  auto draw = [&](Colour colour) {
    box.FillRect(cell, kBlack);
    Rect changed = Union(cell, DrawPlainText(box, font, text, x, y, colour));
    if (!changed.Empty()) platform.Invalidate(changed);
    platform.Present();
  };
  Transitions& clock = engine.Transitions();
  clock.StartFrameClock();
  for (int level = 0; level < 256;) {
    draw(Colour(level) << 16 | Colour(level) << 8 | Colour(level));
    level += kLevelStep * clock.WaitFrame(kFramePeriodMs);
  }
  draw(kWhite);
}

}  // namespace

int TitleCardPoints(std::string_view text) {
  const int length = TextLength(text);
  if (length <= 15) return kLargestPoints;
  if (length > 23) return kSmallestPoints;
  return kMiddlePoints;
}

void ShowTitleCard(Engine& engine, std::string_view first, std::string_view second) {
  // The card has its own face, bold Mincho, whatever the text font is
  // (a translation's face in front of it); without it the text font
  // stands in.
  std::unique_ptr<GlyphRasteriser> mincho = engine.OpenFace(kDefaultFaceName);
  GlyphRasteriser& face = mincho ? *mincho : engine.Glyphs().Rasteriser();

  Platform& platform = engine.Platform();
  Wait(platform, kLeadInMs);
  FadeLineIn(engine, face, first, kFirstWidth, kFirstY);
  FadeLineIn(engine, face, second, kSecondWidth, kSecondY);
  Wait(platform, kHoldMs);
}

}  // namespace vellum
