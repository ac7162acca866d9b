#include "text/backlog.h"

#include <algorithm>
#include <cstring>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {

Backlog::Backlog(Engine& engine) : engine_(engine) {}

void Backlog::Clear() {
  log_.fill(0);
  lineCount_ = 0;
  writePos_ = 0;
}

void Backlog::AppendText(std::string_view bytes) {
  // The line being written starts at lineCount_ * 70 and keeps its last
  // byte for the NUL.
  const int lineEnd = lineCount_ * kLineSize + kLineSize - 1;
  if (writePos_ + int(bytes.size()) > lineEnd && engine_.Translated() && bytes != " ") {
    // A translation's rows hold more bytes than a log line: the line goes
    // on in the next one, from the start of the word that did not fit.
    const int lineStart = lineCount_ * kLineSize;
    const std::string_view line(reinterpret_cast<const char*>(log_.data()) + lineStart,
                                size_t(writePos_ - lineStart));
    const size_t space = line.rfind(' ');
    const std::string word(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
    if (space != std::string_view::npos) writePos_ = lineStart + int(space);
    NewBacklogLine();
    std::memcpy(log_.data() + writePos_, word.data(), word.size());
    writePos_ += int(word.size());
  }
  if (writePos_ + int(bytes.size()) > lineEnd) return;
  std::memcpy(log_.data() + writePos_, bytes.data(), bytes.size());
  writePos_ += int(bytes.size());
}

void Backlog::NewBacklogLine() {
  log_[size_t(writePos_)] = 0;
  if (lineCount_ < kLines) {
    ++lineCount_;
  } else {
    // Lines 1..200 move up one line; the oldest is dropped.
    std::memmove(log_.data(), log_.data() + kLineSize, size_t(kLines) * kLineSize);
  }
  writePos_ = lineCount_ * kLineSize;
  // The new line starts empty, whatever an older line left there.
  std::memset(log_.data() + writePos_, 0, kLineSize);
}

void Backlog::RestoreLog(std::span<const uint8_t> lines, int lineCount, int writePos) {
  log_.fill(0);
  std::copy_n(lines.begin(), std::min(lines.size(), size_t(kLines) * kLineSize), log_.begin());
  lineCount_ = std::clamp(lineCount, 0, kLines);
  const int lineStart = lineCount_ * kLineSize;
  // The line being written past the 200th is not saved: it starts afresh.
  writePos_ = lineCount_ == kLines ? lineStart
                                   : std::clamp(writePos, lineStart, lineStart + kLineSize - 1);
  // Every line ends inside its 70 bytes.
  for (int i = 0; i < kLines; ++i) log_[size_t(i * kLineSize + kLineSize - 1)] = 0;
}

std::string_view Backlog::Line(int index) const {
  if (index < 0 || index > lineCount_) return {};
  return FieldText(log_.data() + size_t(index) * kLineSize, kLineSize);
}

void Backlog::AddPageVoice(std::string_view name) {
  // The page's voice field holds 255 bytes and its NUL; a name that would
  // not fit is left out.
  if (pageVoices_.size() + name.size() + 1 > kPageVoicesSize - 1) return;
  pageVoices_.append(name);
  pageVoices_.push_back(' ');
}

void Backlog::PageSnapshot() {
  Page& page = pages_[size_t(pageCount_ % kPages)];
  const PageGrid& grid = engine_.MessageWindow().Page();
  std::copy(grid.Chars().begin(), grid.Chars().end(), page.chars.begin());
  const Scene& scene = engine_.Scene();
  page.pictureNames =
      (scene.BackgroundName + "," + scene.CharacterText).substr(0, kPageNamesSize - 1);
  page.s023 = engine_.Vars().S(23);
  page.fullScreen = engine_.Vars().S(150);
  page.voices = std::move(pageVoices_);
  pageVoices_.clear();
  ++pageCount_;
}

void Backlog::WriteDump(JsonWriter& json) const {
  json.Key("backlog");
  json.BeginArray();
  for (int i = 0; i < lineCount_; ++i) json.String(engine_.TextToUtf8(Line(i)));
  if (!Line(lineCount_).empty()) json.String(engine_.TextToUtf8(Line(lineCount_)));
  json.EndArray();
}

}  // namespace vellum
