// Touch game files: the tables and pictures checked against the file, then
// what was accepted written back and read again to the same game, and every
// event line run through the event language's readers.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/random.h"
#include "modes/fpe_file.h"
#include "modes/touch_events.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vellum::ByteSpan bytes(data, size);
  vellum::IsPlainGameName(std::string_view(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64)));
  const std::optional<vellum::FpeFile> file = vellum::ParseFpe(bytes);
  if (!file) return 0;
  const std::optional<vellum::Bytes> again = vellum::EncodeFpe(*file);
  if (!again) std::abort();  // what was read always fits again
  const std::optional<vellum::FpeFile> reread = vellum::ParseFpe(*again);
  if (!reread || reread->events != file->events || reread->pictures.size() != file->pictures.size())
    std::abort();
  for (size_t i = 0; i < file->pictures.size(); ++i)
    if (!(reread->pictures[i].pixels == file->pictures[i].pixels)) std::abort();
  // An area the game can touch lies on the picture area (its bend buffers
  // are sized from it); one that does not is disabled, again on rereading.
  for (size_t a = 0; a < file->areas.size(); ++a) {
    const vellum::FpeArea& area = file->areas[a];
    if (reread->areas[a].disabled != area.disabled) std::abort();
    if (area.disabled || area.kind < 1 || area.kind > 3) continue;
    const int64_t w = int64_t(area.right) - area.left, h = int64_t(area.bottom) - area.top;
    if (w < 0 || h < 0 || w > vellum::FpeFile::kMaxAreaWidth || h > vellum::FpeFile::kMaxAreaHeight)
      std::abort();
  }

  vellum::Variables vars;
  vellum::RandomSource random(1);
  for (const auto& lines : file->events) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const vellum::EventLine line = vellum::PrepareEventLine(lines[i]);
      if (line.text.empty()) continue;
      const std::string_view text = line.text;
      if (text[0] == '%') vellum::RunTouchAssignment(text, vars, random);
      if (text[0] == '{') {
        vellum::TestTouchCondition(text.substr(1), vars, random);
        if (vellum::AfterFalseCondition(lines, i).next <= i) std::abort();  // always forward
      }
      std::string_view arg;
      if (text[0] == '@') vellum::MatchTouchCommand(text.substr(1), arg);
      size_t pos = 0;
      vellum::EvaluateTouchExpression(text, pos, vars, random);
      if (pos > text.size()) std::abort();
    }
  }
  return 0;
}
