#include "text/message_window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "shell/engine.h"
#include "text/backlog.h"
#include "text/glyph_renderer.h"
#include "text/text_out.h"
#include "text/plain_text.h"

namespace vellum {
namespace {

// sys_tw: the window's colour in rows 0..135, its blend mask below.
constexpr int kFrameMaskRow = MessageWindow::kHeight;
// The click-wait icon in the window.
constexpr int kIconX = 620;
constexpr int kIconY = 552;
// The speaker name: centred on x = 66 at y = 456; the area shown with it
// (x −16..147, y 456..489).
constexpr int kNameCentreX = 66;
constexpr int kNameY = 456;
constexpr Rect kNameArea{-16, 456, 164, 34};
// Lines the page redraws, and how many bytes of each.
constexpr int kWindowFirstLine = 1, kWindowLastLine = 5, kWindowLineBytes = 64;
constexpr int kFullLastLine = 15, kFullLineBytes = 54;
// Ruby is drawn with a font whose cell is 10 pixels high; the completion
// rate with one 32 pixels high, ending at x = 570.
constexpr int kRubyCellHeight = 10;
constexpr int kRateCellHeight = 32;
constexpr int kRateRight = 570;
constexpr int kRateY = 12;
constexpr Colour kWhite = 0xFFFFFF;
// The closing fade: 8 levels per 10 ms period.
constexpr int kFadePeriodMs = 10;
constexpr int kFadeStep = 8;

// A pixel position computed from script numbers, kept in a range where the
// drawing code's own arithmetic cannot overflow.
int ClampCoordinate(int64_t v) { return int(std::clamp<int64_t>(v, -100000, 100000)); }

}  // namespace

MessageWindow::MessageWindow(Engine& engine) : engine_(engine) {
  windowImage_.Resize(kWidth, kHeight);
  cachedImage_.Resize(kWidth, kHeight);
  iconWork_.Resize(kIconSize, kIconSize);
}

bool MessageWindow::FullScreenText() const { return engine_.Vars().S(150) != 0; }

GlyphRenderer& MessageWindow::Glyphs() { return engine_.Glyphs(); }

const Picture& MessageWindow::ShownPicture() {
  if (!frames_.empty() && currentFrame_ >= 0 && size_t(currentFrame_) < frames_.size())
    return frames_[size_t(currentFrame_)].picture;
  return engine_.Scene().Composed();
}

void MessageWindow::Show(const Picture& source, Rect area) {
  Picture& box = engine_.Platform().PaintBox();
  area = Intersect(Intersect(area, source.Bounds()), box.Bounds());
  if (area.Empty()) return;
  box.CopyFrom(source, area.x, area.y, area.w, area.h, area.x, area.y);
  engine_.Platform().Invalidate(area);
}

void MessageWindow::ShowAll(const Picture& source) { Show(source, source.Bounds()); }

void MessageWindow::SetAnimationFrames(std::span<AnimationFrame> frames) {
  frames_ = frames;
  currentFrame_ = 0;
}

void MessageWindow::ClearPage() {
  overflowNoted_ = false;
  // What was typed on the page and not yet handed out goes now.
  engine_.TextOut().PageCleared();
  page_.Clear();
  engine_.Run().PageCharCount = 0;
}

void MessageWindow::ApplyTextFontSize() {
  Glyphs().ApplyTextFontSize(FullScreenText(), page_.CharSize() != 0);
}

void MessageWindow::BlendWindowOver(const Picture& under, int x, int y, Picture& out) const {
  const Picture& frame = engine_.SystemPictures().tw;
  const bool fits =
      x >= 0 && y >= 0 && x + kWidth <= under.Width() && y + kHeight <= under.Height();
  if (!fits) return;
  // Without a whole window picture the scene shows through unchanged.
  const bool haveFrame = frame.Width() >= kWidth && frame.Height() >= 2 * kHeight;
  for (int r = 0; r < kHeight; ++r) {
    const uint8_t* scene = under.Row(y + r) + x * 3;
    if (haveFrame) {
      engine_.Blender().MaskBlendRow(scene, frame.Row(r), GroupsForPixels(kWidth),
                                     frame.Row(kFrameMaskRow + r), out.Row(r));
    } else {
      std::copy(scene, scene + kWidth * 3, out.Row(r));
    }
  }
}

void MessageWindow::ComposeWindowImage() {
  if (cacheValid_ && frames_.empty()) {
    windowImage_ = cachedImage_;
    return;
  }
  engine_.RebuildQuickButtons();
  if (FullScreenText()) return;
  BlendWindowOver(engine_.Scene().ScenePicture(), kLeft, kTop, windowImage_);
  engine_.RedrawQuickButtons(2);
  cachedImage_ = windowImage_;
  cacheValid_ = true;
  imageBuilt_ = true;
  for (AnimationFrame& frame : frames_) {
    frame.windowImage.Resize(kWidth, kHeight);
    BlendWindowOver(frame.windowArea, 0, 0, frame.windowImage);
  }
}

void MessageWindow::DimScene() {
  // The dimming level is in sixteenths; out-of-range values are taken as
  // the nearest end by the blender, so only the product must not overflow.
  const int level = std::clamp(engine_.Vars().S(8), -1, 17) * 16;
  engine_.Blender().ScaleScreen(engine_.Scene().ScenePicture(), engine_.Scene().Composed(), level);
}

void MessageWindow::RecomposeScreen() {
  Scene& scene = engine_.Scene();
  if (FullScreenText()) {
    if (engine_.Vars().S(9) == 0) {
      ClearPage();
      DimScene();
    } else {
      DimScene();
      RedrawPage();
    }
  } else if (!frames_.empty()) {
    for (AnimationFrame& frame : frames_)
      frame.picture.CopyFrom(frame.windowArea, 0, 0, kWidth, kHeight, kLeft, kTop);
  } else {
    scene.Composed().CopyFrom(scene.ScenePicture());
  }
  ComposeWindowImage();
  PlaceWindow();
  ApplyTextFontSize();
}

void MessageWindow::PlaceWindow() {
  const bool fullScreen = FullScreenText();
  if (engine_.Run().WindowShown && !fullScreen) {
    // Text before the first scene update would otherwise find no image at
    // all and show a black panel.
    if (!imageBuilt_) ComposeWindowImage();
    engine_.Scene().Composed().CopyFrom(windowImage_, 0, 0, kWidth, kHeight, kLeft, kTop);
    for (AnimationFrame& frame : frames_)
      frame.picture.CopyFrom(frame.windowImage, 0, 0, kWidth, kHeight, kLeft, kTop);
    engine_.RedrawQuickButtons(0);
    RedrawPage();
  } else if (fullScreen) {
    engine_.RedrawQuickButtons(0);
  }
  if (engine_.Run().EngineMode == 0 && engine_.Vars().V(100) != 0 && !fullScreen) DrawTimeBadge();
}

void MessageWindow::DrawTimeBadge() {
  // The map's clock: the hour and minute of V100 name the badge picture
  // (315 gives c03_15), image left, mask right. S004 switches it on, S092
  // (a touch game running) keeps it away.
  const Variables& vars = engine_.Vars();
  if (vars.S(4) == 0 || vars.S(92) != 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "c%02d_%02d", vars.V(100) / 100, vars.V(100) % 100);
  Picture badge;
  if (!engine_.LoadPicture(name, badge)) return;
  engine_.Blender().DrawSheetSideBySide(engine_.Scene().Composed(), 10, 10, badge);
}

void MessageWindow::OpenPage() {
  ClearPage();
  RunState& run = engine_.Run();
  run.PageFinish = false;
  Picture& composed = engine_.Scene().Composed();
  if (FullScreenText()) {
    WindowStyle = 2;
    DimScene();
    ShowAll(composed);
  } else if (run.WindowShown) {
    // The clean window image over the old text, on every picture that
    // shows it; only the window area reaches the paint box.
    composed.CopyFrom(windowImage_, 0, 0, kWidth, kHeight, kLeft, kTop);
    for (AnimationFrame& frame : frames_)
      frame.picture.CopyFrom(frame.windowImage, 0, 0, kWidth, kHeight, kLeft, kTop);
    Show(composed, {kLeft, kTop, kWidth, kHeight});
  } else {
    run.WindowShown = true;
    PlaceWindow();
    ShowAll(composed);
  }
  if (!FullScreenText()) WindowStyle = 1;
  ApplyTextFontSize();
}

void MessageWindow::ShowWindow() {
  RunState& run = engine_.Run();
  if (run.WindowShown) return;
  run.WindowShown = true;
  PlaceWindow();
}

void MessageWindow::CloseWindow() {
  engine_.TextOut().PageCleared();
  page_.SetPosition(0, 0);
  page_.SetCharSize(0);
  page_.SetColour(0);
  WindowStyle = 0;
  RunState& run = engine_.Run();
  if (!run.WindowShown || FullScreenText()) return;
  if (run.SkipActive == 0) FadeOut();
  Scene& scene = engine_.Scene();
  scene.Composed().CopyFrom(scene.ScenePicture());
  ShowAll(scene.ScenePicture());
  run.WindowShown = false;
  page_.SetEmpty(true);
  run.Busy = false;
}

void MessageWindow::FadeOut() {
  RunState& run = engine_.Run();
  Scene& scene = engine_.Scene();
  Transitions& clock = engine_.Transitions();
  clock.StartFrameClock();
  // Busy holds the timer and input; as a running effect, a request to close
  // the main window is refused and only posted here, where it ends the fade.
  run.Busy = true;
  run.EffectRunning = true;
  run.EffectInterrupt = 0;
  for (int level = 0; level < 256;) {
    engine_.Blender().FadePictures(scene.Composed(), scene.ScenePicture(), level,
                                   scene.EffectWork());
    ShowAll(scene.EffectWork());
    engine_.Platform().Present();
    const int periods = clock.WaitFrame(kFadePeriodMs);
    if (run.EffectInterrupt == 2) break;
    level += kFadeStep * std::max(periods, 1);
  }
  run.EffectRunning = false;
  run.EffectInterrupt = 0;
}

Placement MessageWindow::PlaceProportional(std::string_view character, std::string_view wordRest,
                                           bool fullScreen) {
  GlyphRenderer& glyphs = Glyphs();
  page_.SetProportional(true);
  const std::string_view previous = page_.PreviousCharacter();
  const int kerning = previous.empty() ? 0 : glyphs.Kerning(previous, character);
  // The first character after a space carries the width of its word (the
  // rest of the word follows the character in the same text).
  int wordWidth = 0;
  if (previous == " " && character != " ") {
    const std::string_view word(character.data(),
                                wordRest.empty() ? character.size()
                                                 : size_t(wordRest.data() + wordRest.size() - character.data()));
    wordWidth = glyphs.SetProportionally(word, 0, [](std::string_view, int) {});
  }
  return page_.PlaceProportional(character, glyphs.Advance(character), kerning, wordWidth,
                                 fullScreen);
}

template <typename Visit>
void MessageWindow::ForEachProportionalCharacter(
    std::span<const uint8_t, PageGrid::kGridSize> chars, int row, bool fullScreen, Visit visit) {
  GlyphRenderer& glyphs = Glyphs();
  const uint8_t* cells = chars.data() + size_t(row) * PageGrid::kColumns;
  // As typing placed them: an empty cell is a column's width (a position
  // set by the script), each character its advance and its kerning.
  int pen = 0;
  std::string_view previous;
  for (int column = 0; column < PageGrid::kColumns;) {
    if (cells[column] == 0) {
      pen += PageGrid::CellX(1, fullScreen) - PageGrid::CellX(0, fullScreen);
      previous = {};
      ++column;
      continue;
    }
    const int length = std::min(Utf8CharLength(cells[column]), PageGrid::kColumns - column);
    const std::string_view character(reinterpret_cast<const char*>(cells + column), size_t(length));
    if (!previous.empty()) pen += glyphs.Kerning(previous, character);
    // Typing never set a character left of the indent.
    pen = std::max(pen, PageGrid::ProportionalIndent(fullScreen));
    visit(character, column, PageGrid::CellX(0, fullScreen) + pen);
    pen += glyphs.Advance(character);
    previous = character;
    column += length;
  }
}

void MessageWindow::TypeCharacter(std::string_view character, std::string_view wordRest) {
  if (character.empty()) return;
  RunState& run = engine_.Run();
  const bool fullScreen = FullScreenText();
  if (!fullScreen && !run.WindowShown) OpenPage();
  const Placement placement = engine_.Translated() ? PlaceProportional(character, wordRest, fullScreen)
                                                   : page_.Place(character, fullScreen);
  // Backlog lines follow the window's rows.
  if (placement.wrapped) engine_.Backlog().NewBacklogLine();
  run.PageCharCount = page_.CharCount();
  if (placement.dropped) {
    // A translator's line that does not fit its page: said once a page.
    if (engine_.Translated() && character != " " && engine_.Options().verbose &&
        !page_.Empty() && !overflowNoted_) {
      overflowNoted_ = true;
      std::fprintf(stderr, "vellum: text past the last row of the page is not shown: \"%s\"\n",
                   std::string(character).c_str());
    }
    return;
  }

  GlyphRenderer& glyphs = Glyphs();
  Picture& composed = engine_.Scene().Composed();
  Picture& box = engine_.Platform().PaintBox();
  Rect changed;
  const int size = page_.CharSize();
  if (size == 1 || size == 2) {
    // Enlarged text: ×1.4 or ×1.8 of the font size, truncated.
    const int points = glyphs.Settings().fontSize * (size == 1 ? 14 : 18) / 10;
    glyphs.RasteriseLargeGlyph(character, points);
    changed = glyphs.DrawLargeGlyphToScreen(composed, box, placement.x, placement.y);
  } else {
    std::vector<Picture*> frames;
    for (AnimationFrame& frame : frames_) frames.push_back(&frame.picture);
    glyphs.PrepareGlyph(character);
    changed =
        glyphs.DrawGlyphToScreen(composed, frames, ShownPicture(), box, placement.x, placement.y);
  }
  if (!changed.Empty()) engine_.Platform().Invalidate(changed);
}

void MessageWindow::RedrawPage() {
  if (page_.Empty()) return;
  const bool fullScreen = FullScreenText();
  GlyphRenderer& glyphs = Glyphs();
  if (!fullScreen) {
    std::string name;
    for (int column = 0; column < PageGrid::kColumns && page_.Char(0, column) != 0; ++column)
      name.push_back(char(page_.Char(0, column)));
    DrawSpeakerName(name);
  }
  const int firstLine = fullScreen ? 0 : kWindowFirstLine;
  const int lastLine = fullScreen ? kFullLastLine : kWindowLastLine;
  const int lineBytes = fullScreen ? kFullLineBytes : kWindowLineBytes;
  Picture& composed = engine_.Scene().Composed();
  // Typing records colour 0 for every character, so the page comes back in
  // the colour selected last: white after the speaker name in the window.
  int previousColour = 0;
  if (engine_.Translated()) {
    for (int line = firstLine; line <= lastLine; ++line) {
      ForEachProportionalCharacter(
          page_.Chars(), line, fullScreen, [&](std::string_view character, int column, int x) {
            const int colour = page_.Attribute(line, column);
            if (colour != previousColour) glyphs.SetTextColour(colour);
            previousColour = colour;
            glyphs.PrepareGlyph(character);
            const int y = PageGrid::CellY(line, fullScreen);
            glyphs.DrawGlyph(composed, x, y);
            for (AnimationFrame& frame : frames_) glyphs.DrawGlyph(frame.picture, x, y);
            Show(ShownPicture(), {x, y, kSmallCellWidth, kSmallCellHeight});
          });
    }
    return;
  }
  for (int line = firstLine; line <= lastLine; ++line) {
    for (int column = 0; column < lineBytes;) {
      const uint8_t lead = page_.Char(line, column);
      if (lead == 0) {
        ++column;
        continue;
      }
      const int length = (lead & 0x80) ? 2 : 1;
      const int colour = page_.Attribute(line, column);
      if (colour != previousColour) glyphs.SetTextColour(colour);
      previousColour = colour;
      const char bytes[2] = {char(lead), char(page_.Char(line, column + 1))};
      glyphs.PrepareGlyph(std::string_view(bytes, size_t(length)));
      const int x = PageGrid::CellX(column, fullScreen);
      const int y = PageGrid::CellY(line, fullScreen);
      glyphs.DrawGlyph(composed, x, y);
      // The page goes onto the animation frames too (their window images
      // were just laid over the old text), or a page on screen when an
      // animation starts would vanish from it.
      for (AnimationFrame& frame : frames_) glyphs.DrawGlyph(frame.picture, x, y);
      Show(ShownPicture(), {x, y, kSmallCellWidth, kSmallCellHeight});
      column += length;
    }
  }
}

void MessageWindow::DrawStoredPage(std::span<const uint8_t, PageGrid::kGridSize> chars,
                                   bool fullScreen, int colour) {
  GlyphRenderer& glyphs = Glyphs();
  Picture& composed = engine_.Scene().Composed();
  Picture& paintBox = engine_.Platform().PaintBox();
  auto cell = [&](int row, int column) { return chars[size_t(row * PageGrid::kColumns + column)]; };
  if (!fullScreen) {
    std::string name;
    for (int column = 0; column < PageGrid::kColumns && cell(0, column) != 0; ++column)
      name.push_back(char(cell(0, column)));
    glyphs.DrawCentredText(name, kNameCentreX, composed, 0, kNameY);
    Show(composed, kNameArea);
  }
  glyphs.SetTextColour(colour);
  const int firstLine = fullScreen ? 0 : kWindowFirstLine;
  const int lastLine = fullScreen ? kFullLastLine : kWindowLastLine;
  const int lineBytes = fullScreen ? kFullLineBytes : kWindowLineBytes;
  if (engine_.Translated()) {
    for (int line = firstLine; line <= lastLine; ++line) {
      ForEachProportionalCharacter(chars, line, fullScreen,
                                   [&](std::string_view character, int, int x) {
                                     glyphs.PrepareGlyph(character);
                                     const int y = PageGrid::CellY(line, fullScreen);
                                     const Rect area = glyphs.DrawGlyphToScreen(
                                         composed, {}, composed, paintBox, x, y);
                                     engine_.Platform().Invalidate(area);
                                   });
    }
    glyphs.SetTextColour(0);
    return;
  }
  for (int line = firstLine; line <= lastLine; ++line) {
    for (int column = 0; column < lineBytes;) {
      const uint8_t lead = cell(line, column);
      if (lead == 0) {
        ++column;
        continue;
      }
      const int length = (lead & 0x80) ? 2 : 1;
      // A lead byte in the last column of the grid has no trail byte.
      const uint8_t trail = column + 1 < PageGrid::kColumns ? cell(line, column + 1) : 0;
      const char bytes[2] = {char(lead), char(trail)};
      glyphs.PrepareGlyph(std::string_view(bytes, size_t(length)));
      const int x = PageGrid::CellX(column, fullScreen);
      const int y = PageGrid::CellY(line, fullScreen);
      const Rect area = glyphs.DrawGlyphToScreen(composed, {}, composed, paintBox, x, y);
      engine_.Platform().Invalidate(area);
      column += length;
    }
  }
  glyphs.SetTextColour(0);
}

void MessageWindow::DrawSpeakerName(std::string_view name) {
  page_.SetSpeakerName(name);
  std::string stored;
  for (int column = 0; column < PageGrid::kColumns && page_.Char(0, column) != 0; ++column)
    stored.push_back(char(page_.Char(0, column)));
  GlyphRenderer& glyphs = Glyphs();
  if (frames_.empty()) {
    glyphs.DrawCentredText(stored, kNameCentreX, engine_.Scene().Composed(), 0, kNameY);
  } else {
    for (AnimationFrame& frame : frames_)
      glyphs.DrawCentredText(stored, kNameCentreX, frame.picture, 0, kNameY);
  }
  Show(ShownPicture(), kNameArea);
}

void MessageWindow::DrawRuby(int count, std::string_view text) {
  const bool fullScreen = FullScreenText();
  // A ruby on an empty window page stands over where the first narration
  // character will go.
  if (!fullScreen && page_.Empty()) page_.SetPosition(2, 1);
  GlyphRenderer& glyphs = Glyphs();
  PlainFont font{&glyphs.Rasteriser(), 0, glyphs.Settings().bold, glyphs.Codec()};
  font.points = PointsForCellHeight(*font.face, kRubyCellHeight, font.bold);
  const int64_t column = page_.Column(), line = page_.Row(), n = count;
  int64_t x, y;
  if (!fullScreen) {
    // The count is added in pixels, not characters: the ruby starts a pixel
    // or two right of the column.
    y = 453 + 22 * line;
    if (column == 0) {
      x = 39 + n;
    } else if (column == 62) {
      x = 39 + n;
      y = 475 + 22 * line;
    } else {
      x = 10 * column + n + 19;
    }
  } else {
    const int64_t halfWidth = PlainTextWidth(font, text) / 2;
    if (column < 52) {
      x = 14 * column + 14 * n - halfWidth + 32;
      y = 40 * line + 22;
    } else {
      x = 14 * n - halfWidth + 32;
      y = 40 * line + 39;
    }
  }
  const int px = ClampCoordinate(x), py = ClampCoordinate(y);
  vellum::DrawPlainText(engine_.Scene().Composed(), font, text, px, py, kWhite);
  const Rect changed =
      vellum::DrawPlainText(engine_.Platform().PaintBox(), font, text, px, py, kWhite);
  if (!changed.Empty()) engine_.Platform().Invalidate(changed);
}

void MessageWindow::SetTextColour(int colour) {
  page_.SetColour(colour);
  Glyphs().SetTextColour(colour);
}

void MessageWindow::SwitchTextMode(int mode) {
  Variables& vars = engine_.Vars();
  if (mode == vars.S(150)) return;
  ClearPage();
  RecomposeScreen();
  if (vars.S(150) != 0) {
    vars.SetS(150, 0);
    WindowStyle = 1;
  } else {
    // The window image is built while the window mode still holds, so that
    // coming back finds it ready.
    ComposeWindowImage();
    vars.SetS(150, 1);
    WindowStyle = 2;
  }
  engine_.Scene().UpdateScreen(6);
}

void MessageWindow::DrawCompletionRate(int percent) {
  GlyphRenderer& glyphs = Glyphs();
  PlainFont font{&glyphs.Rasteriser(), 0, glyphs.Settings().bold, glyphs.Codec()};
  font.points = PointsForCellHeight(*font.face, kRateCellHeight, font.bold);
  const std::string text = std::to_string(percent);
  const int x = kRateRight - PlainTextWidth(font, text);
  const Rect changed =
      vellum::DrawPlainText(engine_.Platform().PaintBox(), font, text, x, kRateY, kWhite);
  if (!changed.Empty()) engine_.Platform().Invalidate(changed);
}

void MessageWindow::DrawCharacterAt(Picture& picture, std::string_view character, int colour, int x,
                                    int y) {
  GlyphRenderer& glyphs = Glyphs();
  glyphs.SetTextColour(colour);
  glyphs.PrepareGlyph(character);
  glyphs.DrawGlyph(picture, x, y);
}

void MessageWindow::DrawPlainText(Picture& picture, std::string_view text, int x, int y, int height,
                                  Colour colour) {
  vellum::DrawPlainText(picture, PlainTextFont(height), text, x, y, colour);
}

PlainFont MessageWindow::PlainTextFont(int height) {
  GlyphRenderer& glyphs = Glyphs();
  PlainFont font{&glyphs.Rasteriser(), 0, glyphs.Settings().bold, glyphs.Codec()};
  font.points = PointsForCellHeight(*font.face, height, font.bold);
  return font;
}

Rect MessageWindow::ClickIconArea() const {
  if (!FullScreenText()) return {kIconX, kIconY, kIconSize, kIconSize};
  return {ClampCoordinate(32 + 14 * int64_t(page_.Column())),
          ClampCoordinate(32 + 40 * int64_t(page_.Row())), kIconSize, kIconSize};
}

void MessageWindow::AnimateClickIcon() {
  ++clickCount_;
  if (clickCount_ == INT_MAX) clickCount_ = 0;
  if (engine_.Run().SkipActive != 0) return;
  // Each frame stays two ticks: a cycle of 16 ticks over eight frames.
  const int frame = ((clickCount_ + 1) / 2) & 7;
  const Picture& sheet = engine_.SystemPictures().clickw;
  if (sheet.Width() < kIconSize * (frame + 1) || sheet.Height() < 2 * kIconSize) return;
  const Picture& under = ShownPicture();
  const Rect area = Intersect(ClickIconArea(), under.Bounds());
  if (area.Empty() || area.x != ClickIconArea().x || area.y != ClickIconArea().y) return;
  // The icon is blended into a picture of its own and only that reaches
  // the paint box: the composed picture never holds it.
  const int groups = GroupsForPixels(area.w);
  for (int r = 0; r < area.h; ++r) {
    const uint8_t* background = under.Row(area.y + r) + area.x * 3;
    uint8_t* out = iconWork_.Row(r);
    std::copy(background, background + area.w * 3, out);
    const int sheetX = kIconSize * frame * 3;
    engine_.Blender().MaskBlendRow(out, sheet.Row(r) + sheetX, groups,
                                   sheet.Row(kIconSize + r) + sheetX, out);
  }
  Picture& box = engine_.Platform().PaintBox();
  box.CopyFrom(iconWork_, 0, 0, area.w, area.h, area.x, area.y);
  engine_.Platform().Invalidate(area);
}

void MessageWindow::EraseClickIcon() { Show(engine_.Scene().Composed(), ClickIconArea()); }

void MessageWindow::WriteDump(JsonWriter& json) const {
  json.Key("page");
  json.BeginArray();
  for (int row = 0; row < PageGrid::kRows; ++row) json.String(engine_.TextToUtf8(page_.RowText(row)));
  json.EndArray();
  json.Key("TextCol");
  json.Int(TextCol());
  json.Key("TextRow");
  json.Int(TextRow());
  json.Key("WindowStyle");
  json.Int(WindowStyle);
}

}  // namespace vellum
