// The viewing aids. Two let the reader look back: the backlog (the last 200
// lines over a darkened scene, with voice icons that replay their voice)
// and the page history (the last finished pages, each shown with its own
// pictures). Two put the story out of sight: the hidden window and the
// cover picture. Each takes over the picture area until it is left and then
// puts back exactly what was there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/picture.h"
#include "platform/platform.h"
#include "text/plain_text.h"

namespace vellum {

class Engine;
class JsonWriter;

class BacklogView {
 public:
  // The view's layout: 29 rows of 19 pixels from (150, 10), the scroll bar
  // at x 690 with its arrows at the top and bottom.
  static constexpr int kRows = 29;
  static constexpr int kRowLeft = 150;
  static constexpr int kRowTop = 10;
  static constexpr int kRowPitch = 19;
  static constexpr int kFontHeight = 18;
  static constexpr int kBarLeft = 690;
  static constexpr int kBarTop = 10;
  static constexpr int kCursorLeft = 694;
  // The scene under the backlog is scaled by this many 256ths.
  static constexpr int kBackdropLevel = 40;
  // The page history goes back this many pages at most (the ring's size).
  static constexpr int kMaxStep = 20;

  explicit BacklogView(Engine& engine);

  // The backlog.
  void OpenBacklog();
  void CloseBacklog();
  void BacklogPress(MouseButton button, int x, int y);
  void BacklogPointerMove(int x, int y);
  void BacklogRelease();
  // Four lines back for a positive delta, four forward otherwise.
  void ScrollBacklog(int delta);

  // The page history (EngineMode 9).
  void OpenPageHistory();
  // +1 one page back, -1 one page forward (leaving from the newest).
  void PageStep(int direction);
  void ClosePageHistory();

  // The hidden window (EngineMode 1).
  void HideWindow();
  void RestoreWindow();

  // The cover picture: panic.bmp from the game folder.
  void ShowCover();
  void RemoveCover();
  bool CoverShown() const { return coverShown_; }

  // The backlog's rows are kept as ink between redraws (on by default), so
  // a scroll step puts down kept pixels instead of rasterising every
  // character again. Off, each row is drawn from the face every time: the
  // reference the kept rows are checked against.
  void KeepRenderedRows(bool on);
  // What the kept rows and their glyphs hold, in bytes (roughly).
  size_t RenderedRowBytes() const;

  int ScrollOffset() const { return scrollOffset_; }
  // The backlog's line under the pointer as UTF-8 (Ctrl+C copies it);
  // empty over a voice icon, past the last line or away from the rows.
  std::string HoveredLine() const;
  // The text of the page the history shows (UTF-8); empty when it is not open.
  std::string HistoryPageText() const;
  int HistoryStep() const { return historyStep_; }

  // "viewing": the backlog's scroll offset, drag state and hovered row, the
  // page history's step and whether the cover is up.
  void WriteDump(JsonWriter& json) const;

 private:
  // The largest scroll offset: line count − 29, never below 0.
  int MaxScroll() const;
  void SetScroll(int offset);
  // The scroll offset the bar gives for a pointer at y.
  int ScrollFromBar(int y) const;
  void DrawBacklog();
  // Puts page `pageNumber` of the ring (taken modulo 20) on screen with its
  // pictures, window, text and first voice; S150 takes the page's flag.
  void ShowHistoryPage(int pageNumber);
  void ReleaseBacklogPictures();
  // The ink of log line `index`, whose text is `line`: kept, or rendered
  // now and kept.
  const std::vector<InkRun>& RowInk(int index, std::string_view line);
  // Drops the kept rows and glyphs (the face changed, the view closed).
  void ForgetRenderedRows();

  Engine& engine_;

  // Backlog.
  int scrollOffset_ = 0;
  int dragState_ = 0;  // 0 none, 1 up arrow, 2 down arrow, 3 the bar
  int hoveredRow_ = -1;
  std::array<std::string, kRows> rowVoices_;
  Picture keptScreen_;
  Picture backdrop_;
  Picture bar_, cursor_, voiceIcon_, voiceIconLit_;

  // Kept rows, by log line index, each with the text it was rendered from
  // (a line that changed is rendered again). Only the rows on screen and a
  // wheel notch either side are kept: 37 rows at most, some 280 KB for
  // full lines of kanji, and at most 512 glyphs (about 200 KB) beside them.
  struct InkRow {
    std::string text;
    std::vector<InkRun> ink;
  };
  bool keepRows_ = true;
  std::map<int, InkRow> inkRows_;
  std::unique_ptr<PlainTextInker> inker_;
  uint64_t inkGeneration_ = 0;  // the face generation the ink was made with

  // Page history.
  int historyStep_ = 0;

  // Hidden window.
  Picture hiddenKept_;

  // Cover.
  bool coverShown_ = false;
  int coverMusic_ = 0;
  Picture coverKept_;
};

}  // namespace vellum
