#include "text/backlog_view.h"

#include <algorithm>
#include <cstdio>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"

namespace vellum {
namespace {

constexpr Colour kWhite = 0xFFFFFF;
// sys_bl_bar: the bar's 32 colour columns, blended through the mask that
// lies 96 columns to their right.
constexpr int kBarWidth = 32;
constexpr int kBarMaskOffset = 96;
// The arrows and the bar between them, for presses with 690 < x < 722.
constexpr int kBarHitLeft = 690, kBarHitRight = 722;
constexpr int kUpArrowTop = 10, kUpArrowBottom = 30;
constexpr int kDownArrowTop = 560, kDownArrowBottom = 580;
// The bar's travel: 500 pixels from y 40; the cursor's top runs from 530
// (newest) up to 30 (oldest).
constexpr int kBarTravel = 500;
constexpr int kBarTravelTop = 40;
constexpr int kCursorBottom = 530;
// The rows' hit area: x 150..245 and y 10..560.
constexpr int kRowHitRight = 246;
constexpr int kRowHitBottom = 560;
// The lit voice icon's area copied to the screen.
constexpr int kIconAreaWidth = 80, kIconAreaHeight = 20;
// Arrows move two lines, a wheel notch four.
constexpr int kArrowLines = 2;
constexpr int kWheelLines = 4;
// A log line starting with this byte names a voice.
constexpr char kVoiceMark = '@';
// The history draws its text in yellow.
constexpr int kHistoryTextColour = 4;

// Page numbers in the ring are remainders 0..19, whatever the count.
int RingIndex(int pageNumber) {
  const int r = pageNumber % Backlog::kPages;
  return r < 0 ? r + Backlog::kPages : r;
}

}  // namespace

BacklogView::BacklogView(Engine& engine) : engine_(engine) {}

// ---------------------------------------------------------------- backlog

int BacklogView::MaxScroll() const { return std::max(0, engine_.Backlog().LineCount() - kRows); }

void BacklogView::SetScroll(int offset) { scrollOffset_ = std::clamp(offset, 0, MaxScroll()); }

int BacklogView::ScrollFromBar(int y) const {
  const int travel = kBarTravel - std::min(kBarTravel, std::max(0, y - kBarTravelTop));
  // Fewer than 29 lines make the product negative: nothing to scroll.
  return std::max(0, travel * (engine_.Backlog().LineCount() - kRows) / kBarTravel);
}

void BacklogView::OpenBacklog() {
  RunState& run = engine_.Run();
  // A second open would keep the backlog itself as the screen to go back to.
  if (run.BacklogOpen) return;
  Scene& scene = engine_.Scene();
  engine_.Sound().PlaySound("SSE09");
  keptScreen_ = scene.Composed();
  backdrop_.Resize(scene.ScenePicture().Width(), scene.ScenePicture().Height());
  engine_.Blender().ScaleScreen(scene.ScenePicture(), backdrop_, kBackdropLevel);

  engine_.LoadPicture("sys_bl_bar", bar_);
  engine_.LoadPicture("sys_bl_cur", cursor_);
  engine_.LoadPicture("sys_blVR", voiceIcon_);
  engine_.LoadPicture("sys_blVR2", voiceIconLit_);
  // The bar goes into the backdrop once; only the cursor moves over it.
  if (bar_.Width() >= kBarMaskOffset + kBarWidth) {
    const int rows = std::min(bar_.Height(), backdrop_.Height() - kBarTop);
    const int groups = GroupsForPixels(kBarWidth);
    if (backdrop_.Width() >= kBarLeft + kBarWidth) {
      for (int r = 0; r < rows; ++r) {
        uint8_t* row = backdrop_.Row(kBarTop + r) + kBarLeft * 3;
        engine_.Blender().MaskBlendRow(row, bar_.Row(r), groups, bar_.Row(r) + kBarMaskOffset * 3,
                                       row);
      }
    }
  }
  scrollOffset_ = 0;
  hoveredRow_ = -1;
  ForgetRenderedRows();

  DrawBacklog();
  run.BacklogOpen = true;
  run.MenuLocked = true;
  engine_.MenuStateChanged();
  dragState_ = 0;
}

void BacklogView::DrawBacklog() {
  Picture& composed = engine_.Scene().Composed();
  composed.CopyFrom(backdrop_);
  const Backlog& log = engine_.Backlog();
  const int count = log.LineCount();
  const int first = std::max(0, count - scrollOffset_ - kRows);
  // Rows past the last line keep no voice from an earlier, longer log.
  for (std::string& name : rowVoices_) name.clear();
  for (int i = 0; i < kRows && first + i < count; ++i) {
    const std::string_view line = log.Line(first + i);
    const int y = kRowTop + kRowPitch * i;
    if (line.empty() || line[0] != kVoiceMark) {
      if (keepRows_) {
        StampInk(composed, RowInk(first + i, line), kRowLeft, y, kWhite);
      } else {
        engine_.MessageWindow().DrawPlainText(composed, line, kRowLeft, y, kFontHeight, kWhite);
      }
    } else if (i > 0) {
      // A voice line on the top row shows nothing and cannot be clicked.
      rowVoices_[size_t(i)] = std::string(line.substr(1));
      engine_.Blender().DrawSheetSideBySide(composed, kRowLeft, y, voiceIcon_);
    }
  }
  // Rows that scrolled well out of sight are not kept.
  std::erase_if(inkRows_, [&](const auto& row) {
    return row.first < first - kWheelLines || row.first >= first + kRows + kWheelLines;
  });
  if (count >= kRows + 1) {
    const int y = kCursorBottom - scrollOffset_ * kBarTravel / (count - kRows);
    engine_.Blender().DrawSheetStacked(composed, kCursorLeft, y, cursor_);
  }
  engine_.Scene().PresentComposed();
}

std::string BacklogView::HistoryPageText() const {
  if (engine_.Run().EngineMode != 9) return {};
  const Backlog& log = engine_.Backlog();
  const Backlog::Page& page = log.PageAt(RingIndex(log.PageCount() - historyStep_));
  return engine_.TextToUtf8(PageGrid::Text(page.chars));
}

std::string BacklogView::HoveredLine() const {
  if (!engine_.Run().BacklogOpen) return {};
  // Anywhere along the row, from its voice icon to the scroll bar.
  int x = 0, y = 0;
  engine_.Platform().GetPointer(x, y);
  if (x < kRowLeft || x >= kBarLeft || y < kRowTop || y >= kRowTop + kRows * kRowPitch) return {};
  const int row = (y - kRowTop) / kRowPitch;
  const Backlog& log = engine_.Backlog();
  const int count = log.LineCount();
  const int index = std::max(0, count - scrollOffset_ - kRows) + row;
  if (index >= count) return {};
  const std::string_view line = log.Line(index);
  if (line.empty() || line[0] == kVoiceMark) return {};
  return engine_.TextToUtf8(line);
}

const std::vector<InkRun>& BacklogView::RowInk(int index, std::string_view line) {
  GlyphRenderer& glyphs = engine_.Glyphs();
  if (!inker_ || inkGeneration_ != glyphs.FaceGeneration()) {
    ForgetRenderedRows();
    inker_ = std::make_unique<PlainTextInker>(engine_.MessageWindow().PlainTextFont(kFontHeight));
    inkGeneration_ = glyphs.FaceGeneration();
  }
  InkRow& row = inkRows_[index];
  if (row.text != line) {  // a new row holds "", whose ink is none
    row.text = std::string(line);
    row.ink = inker_->Ink(line);
  }
  return row.ink;
}

void BacklogView::ForgetRenderedRows() {
  inkRows_.clear();
  inker_.reset();
}

void BacklogView::KeepRenderedRows(bool on) {
  keepRows_ = on;
  if (!on) ForgetRenderedRows();
}

size_t BacklogView::RenderedRowBytes() const {
  size_t bytes = inker_ ? inker_->MemoryBytes() : 0;
  for (const auto& [index, row] : inkRows_)
    bytes +=
        sizeof(index) + sizeof(row) + row.text.capacity() + row.ink.capacity() * sizeof(InkRun);
  return bytes;
}

void BacklogView::BacklogPointerMove(int x, int y) {
  if (dragState_ == 0 && x >= kRowLeft && x < kRowHitRight && y >= kRowTop && y <= kRowHitBottom) {
    const int row = (y - kRowTop) / kRowPitch;
    if (row != hoveredRow_) {
      DrawBacklog();
      if (!rowVoices_[size_t(row)].empty()) {
        const int top = kRowTop + kRowPitch * row;
        engine_.Blender().DrawSheetSideBySide(engine_.Scene().Composed(), kRowLeft, top,
                                              voiceIconLit_);
        engine_.Scene().PresentComposed({kRowLeft, top, kIconAreaWidth, kIconAreaHeight});
      }
      hoveredRow_ = row;
    }
  } else if (dragState_ == 0) {
    if (hoveredRow_ >= 0) {
      DrawBacklog();
      hoveredRow_ = -1;
    }
  } else if (dragState_ == 3) {
    const int offset = ScrollFromBar(y);
    if (offset != scrollOffset_) {
      scrollOffset_ = offset;
      DrawBacklog();
    }
  }
}

void BacklogView::BacklogPress(MouseButton button, int x, int y) {
  if (button == MouseButton::Right) {
    CloseBacklog();
    return;
  }
  if (button == MouseButton::Left && x > kBarHitLeft && x < kBarHitRight) {
    if (y >= kUpArrowTop && y < kUpArrowBottom) {
      SetScroll(scrollOffset_ + kArrowLines);
      DrawBacklog();
      dragState_ = 1;
    } else if (y >= kDownArrowTop && y < kDownArrowBottom) {
      SetScroll(scrollOffset_ - kArrowLines);
      DrawBacklog();
      dragState_ = 2;
    } else if (y >= kUpArrowBottom && y < kDownArrowTop) {
      dragState_ = 3;
      scrollOffset_ = ScrollFromBar(y);
      DrawBacklog();
    }
  }
  if (x >= kRowLeft && x < kRowHitRight && y >= kRowTop && y <= kRowHitBottom) {
    const std::string& voice = rowVoices_[size_t((y - kRowTop) / kRowPitch)];
    // PlaySound lets a voice through during skip while the backlog is open.
    if (!voice.empty()) engine_.Sound().PlaySound(voice);
  }
}

void BacklogView::BacklogRelease() { dragState_ = 0; }

void BacklogView::ScrollBacklog(int delta) {
  SetScroll(delta > 0 ? scrollOffset_ + kWheelLines : scrollOffset_ - kWheelLines);
  DrawBacklog();
}

void BacklogView::ReleaseBacklogPictures() {
  for (Picture* p : {&keptScreen_, &backdrop_, &bar_, &cursor_, &voiceIcon_, &voiceIconLit_})
    *p = Picture();
}

void BacklogView::CloseBacklog() {
  RunState& run = engine_.Run();
  if (!run.BacklogOpen) return;
  Scene& scene = engine_.Scene();
  scene.Composed().CopyFrom(keptScreen_);
  scene.PresentComposed();
  ReleaseBacklogPictures();
  ForgetRenderedRows();
  run.BacklogOpen = false;
  dragState_ = 0;
  hoveredRow_ = -1;
  run.MenuLocked = false;
  engine_.MenuStateChanged();
  engine_.ReleaseBacklogButton();
}

// ----------------------------------------------------------- page history

void BacklogView::OpenPageHistory() {
  // The newest snapshot is the page on screen: the history needs one more
  // before it has anything to show.
  if (engine_.Backlog().PageCount() < 2) return;
  historyStep_ = 2;
  ShowHistoryPage(engine_.Backlog().PageCount() - historyStep_);
  engine_.Run().EngineMode = 9;
}

void BacklogView::PageStep(int direction) {
  if (engine_.Run().EngineMode != 9) return;
  const int count = engine_.Backlog().PageCount();
  if (direction > 0) {
    // Never past the oldest page the ring still holds, nor before the first.
    if (historyStep_ >= kMaxStep || count - historyStep_ <= 0) return;
    ++historyStep_;
    ShowHistoryPage(count - historyStep_);
    return;
  }
  if (historyStep_ <= 2) {
    ClosePageHistory();
    return;
  }
  --historyStep_;
  ShowHistoryPage(count - historyStep_);
}

void BacklogView::ClosePageHistory() {
  RunState& run = engine_.Run();
  if (run.EngineMode != 9) return;
  // The newest page brings back the full-screen flag it was taken with.
  ShowHistoryPage(engine_.Backlog().PageCount() - 1);
  run.EngineMode = 0;
  historyStep_ = 0;
  Scene& scene = engine_.Scene();
  scene.RebuildScene();
  scene.UpdateScreen(0);
}

void BacklogView::ShowHistoryPage(int pageNumber) {
  const Backlog::Page& page = engine_.Backlog().PageAt(RingIndex(pageNumber));
  Scene& scene = engine_.Scene();
  Variables& vars = engine_.Vars();
  MessageWindow& window = engine_.MessageWindow();

  const size_t comma = page.pictureNames.find(',');
  const std::string background = page.pictureNames.substr(0, comma);
  const std::string characters =
      comma == std::string::npos ? std::string() : page.pictureNames.substr(comma + 1);
  if (background.size() >= 4 && (background[0] == 's' || background[0] == 'S')) {
    scene.Background().Fill(SolidColour(background));
  } else {
    // A picture that cannot be loaded leaves the background as it was.
    engine_.LoadPicture(background, scene.Background());
  }
  scene.SetCharacters(characters);
  scene.ComposeScene();
  // The scene as the game showed it: through the current colour filter.
  scene.ApplySceneFilter();

  vars.SetS(150, page.fullScreen);
  const bool fullScreen = page.fullScreen != 0;
  Picture& composed = scene.Composed();
  if (fullScreen) {
    window.DimScene();
  } else {
    composed.CopyFrom(scene.ScenePicture());
    window.ComposeWindowImage();
    composed.CopyFrom(window.WindowImage(), 0, 0, MessageWindow::kWidth, MessageWindow::kHeight,
                      MessageWindow::kLeft, MessageWindow::kTop);
  }
  scene.PresentComposed();
  window.DrawStoredPage(page.chars, fullScreen, kHistoryTextColour);

  const std::string voice = page.voices.substr(0, page.voices.find(' '));
  if (!voice.empty()) engine_.Sound().PlaySound(voice);
}

// ---------------------------------------------------------- hidden window

void BacklogView::HideWindow() {
  RunState& run = engine_.Run();
  if (run.EngineMode != 0) return;
  run.MenuLocked = true;
  engine_.MenuStateChanged();
  Scene& scene = engine_.Scene();
  hiddenKept_ = scene.Composed();
  engine_.Platform().PaintBox().CopyFrom(scene.ScenePicture());
  engine_.Platform().InvalidateAll();
  // Mode 1 holds the interpreter and the timer, and repaints show the scene.
  run.EngineMode = 1;
}

void BacklogView::RestoreWindow() {
  RunState& run = engine_.Run();
  if (run.EngineMode != 1) return;
  engine_.Platform().PaintBox().CopyFrom(hiddenKept_);
  engine_.Platform().InvalidateAll();
  hiddenKept_ = Picture();
  run.EngineMode = 0;
  run.MenuLocked = false;
  engine_.MenuStateChanged();
}

// ------------------------------------------------------------------ cover

void BacklogView::ShowCover() {
  if (coverShown_) return;
  RunState& run = engine_.Run();
  Scene& scene = engine_.Scene();
  coverKept_ = scene.Composed();
  Picture& composed = scene.Composed();
  Picture cover;
  std::string why;
  // The cover is always the whole picture area: a larger file is cut, a
  // smaller one (or none at all) leaves black around it.
  composed.Resize(Scene::kWidth, Scene::kHeight);
  if (engine_.Platform().LoadBmp(engine_.Options().gameDir / "panic.bmp", cover, &why)) {
    composed.CopyFrom(cover);
  } else {
    std::fprintf(stderr, "vellum: no cover picture, showing black: %s\n", why.c_str());
  }
  run.MenuLocked = true;
  engine_.MenuStateChanged();
  scene.PresentComposed();
  coverShown_ = true;
  run.Busy = true;
  Sound& sound = engine_.Sound();
  sound.StopVoice();
  coverMusic_ = engine_.Vars().S(3);
  sound.PlayMusic(0);
}

void BacklogView::RemoveCover() {
  if (!coverShown_) return;
  RunState& run = engine_.Run();
  Scene& scene = engine_.Scene();
  scene.Composed() = std::move(coverKept_);
  coverKept_ = Picture();
  scene.PresentComposed();
  coverShown_ = false;
  run.Busy = false;
  // The track starts again from its beginning.
  engine_.Sound().PlayMusic(coverMusic_);
  run.MenuLocked = false;
  engine_.MenuStateChanged();
}

void BacklogView::WriteDump(JsonWriter& json) const {
  json.Key("viewing");
  json.BeginObject();
  json.Key("scroll");
  json.Int(scrollOffset_);
  json.Key("drag");
  json.Int(dragState_);
  json.Key("hovered_row");
  json.Int(hoveredRow_);
  json.Key("history_step");
  json.Int(historyStep_);
  json.Key("cover");
  json.Bool(coverShown_);
  json.EndObject();
}

}  // namespace vellum
