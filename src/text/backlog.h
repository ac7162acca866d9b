// The backlog's stores: the line log (the last 200 text lines, each at most
// 69 bytes of CP932 plus NUL, and the line being written) and the ring of
// the last 20 finished pages. The interpreter feeds both; the backlog view
// and the page history that read them arrive with their own feature.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text/page_grid.h"

namespace vellum {

class Engine;
class JsonWriter;

class Backlog {
 public:
  static constexpr int kLines = 200;
  static constexpr int kLineSize = 70;  // 69 bytes of text and the NUL
  static constexpr int kPages = 20;
  static constexpr int kPageNamesSize = 128;
  static constexpr int kPageVoicesSize = 256;

  struct Page {
    std::array<uint8_t, PageGrid::kGridSize> chars{};
    std::string pictureNames;  // background name, a comma, character text
    int32_t s023 = 0;
    int32_t fullScreen = 0;
    std::string voices;  // blank-separated voice names
  };

  explicit Backlog(Engine& engine);

  // Empties the line log (start-up).
  void Clear();
  // Appends one character's bytes to the line being written. A line holds
  // at most 69 bytes; a character that does not fit whole is dropped.
  void AppendText(std::string_view bytes);
  // Ends the line being written and starts the next; past 200 lines the
  // oldest is dropped.
  void NewBacklogLine();
  // Stores the message window's page, the picture names, S023, S150 and the
  // page's voices in the ring, and empties the voice list.
  void PageSnapshot();

  int LineCount() const { return lineCount_; }
  int WritePos() const { return writePos_; }
  // Line i (0 .. LineCount()), the last being the one written now.
  std::string_view Line(int index) const;
  int PageCount() const { return pageCount_; }
  const Page& PageAt(int index) const { return pages_[size_t(index % kPages)]; }

  // The saved form of the stores (save slots): the first 200 lines of the
  // log as raw bytes, and the pages by ring index.
  std::span<const uint8_t> LogBytes() const { return std::span(log_).first(kLines * kLineSize); }
  // Puts saved lines back. The count and write position are kept within
  // the log, the write position inside the line being written.
  void RestoreLog(std::span<const uint8_t> lines, int lineCount, int writePos);
  void RestorePage(int index, Page page) { pages_[size_t(index % kPages)] = std::move(page); }
  void SetPageCount(int count) { pageCount_ = count; }

  // The voices started on the current page, each followed by a blank.
  void AddPageVoice(std::string_view name);
  const std::string& PageVoices() const { return pageVoices_; }

  // "backlog": the finished lines and the one being written when it holds
  // text, as UTF-8.
  void WriteDump(JsonWriter& json) const;

 private:
  Engine& engine_;
  // Room for 200 lines and the one being written once all 200 are in use.
  std::array<uint8_t, (kLines + 1) * kLineSize> log_{};
  int lineCount_ = 0;
  int writePos_ = 0;
  std::array<Page, kPages> pages_{};
  int pageCount_ = 0;
  std::string pageVoices_;
};

}  // namespace vellum
