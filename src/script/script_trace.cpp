/*
 * Turns interpreter events into text lines on a stdio stream, which is either borrowed from the
 * caller or a file opened and closed here. The line, result and unknown-command writers share one
 * prefix of time, script and offset, then pass through Write, which flushes and remembers a
 * failure.
 */
#include "script/script_trace.h"

#include <cerrno>
#include <cstring>

#include "common/text_encoding.h"

namespace vellum {
namespace {

std::string Prefix(uint64_t timeMs, std::string_view script, int offset) {
  return std::to_string(timeMs) + " " + Cp932ToUtf8Lossy(script) + "@" + std::to_string(offset);
}

}  // namespace

std::unique_ptr<ScriptTrace> ScriptTrace::Open(const std::filesystem::path& path,
                                               std::string* error) {
  // The public constructor leaves owned_ false, so the destructor flushes stderr but does not
  // close it.
  if (path == "-") return std::make_unique<ScriptTrace>(stderr);
  std::FILE* stream = std::fopen(path.c_str(), "w");
  if (!stream) {
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // make_unique cannot reach the private constructor, the one that takes ownership of the stream.
  return std::unique_ptr<ScriptTrace>(new ScriptTrace(stream, path));
}

ScriptTrace::ScriptTrace(std::FILE* stream) : stream_(stream) {}

ScriptTrace::ScriptTrace(std::FILE* stream, std::filesystem::path path)
    : stream_(stream), owned_(true), path_(std::move(path)) {}

ScriptTrace::~ScriptTrace() {
  if (!owned_) {
    std::fflush(stream_);
    return;
  }
  // Closing can itself fail on the last buffered bytes; failed_ prevents a second message after
  // Write's.
  if (std::fclose(stream_) != 0 && !failed_)
    std::fprintf(stderr, "vellum: the trace could not be written whole to %s\n", path_.c_str());
}

// After a failure later lines are still tried; only the message is held back.
void ScriptTrace::Write(const std::string& text) {
  // Each line reaches the file at once: a reader follows the game as it goes.
  if ((std::fputs(text.c_str(), stream_) < 0 || std::fflush(stream_) != 0) && owned_ && !failed_) {
    failed_ = true;
    std::fprintf(stderr, "vellum: the trace could not be written to %s: %s\n", path_.c_str(),
                 std::strerror(errno));
  }
}

void ScriptTrace::Line(uint64_t timeMs, std::string_view script, int offset,
                       std::string_view line) {
  Write(Prefix(timeMs, script, offset) + " " + Cp932ToUtf8Lossy(line) + "\n");
}

void ScriptTrace::CommandResult(uint64_t timeMs, std::string_view script, int offset, int result) {
  static constexpr const char* kMeaning[] = {"next", "stop", "again"};
  // The range check keeps the index inside kMeaning: 1 prints "1 stop", 5 prints "5 ?".
  const char* meaning = result >= 0 && result <= 2 ? kMeaning[result] : "?";
  Write(Prefix(timeMs, script, offset) + " -> " + std::to_string(result) + " " + meaning + "\n");
}

void ScriptTrace::UnknownCommand(uint64_t timeMs, std::string_view script, int offset) {
  Write(Prefix(timeMs, script, offset) + " -> skipped: no such command\n");
}

}  // namespace vellum
