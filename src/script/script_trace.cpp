#include "script/script_trace.h"

#include <unistd.h>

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
  if (path == "-") return std::make_unique<ScriptTrace>(stderr);
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid());
  std::FILE* stream = std::fopen(temp.c_str(), "w");
  if (!stream) {
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<ScriptTrace>(new ScriptTrace(stream, path, temp));
}

ScriptTrace::ScriptTrace(std::FILE* stream) : stream_(stream) {}

ScriptTrace::ScriptTrace(std::FILE* stream, std::filesystem::path finalPath,
                         std::filesystem::path tempPath)
    : stream_(stream),
      owned_(true),
      finalPath_(std::move(finalPath)),
      tempPath_(std::move(tempPath)) {}

ScriptTrace::~ScriptTrace() {
  if (!owned_) {
    std::fflush(stream_);
    return;
  }
  const bool written = std::fflush(stream_) == 0 && ::fsync(fileno(stream_)) == 0;
  const bool closed = std::fclose(stream_) == 0;
  if (written && closed && std::rename(tempPath_.c_str(), finalPath_.c_str()) == 0) return;
  std::fprintf(stderr, "vellum: the trace could not be written to %s; what was written is in %s\n",
               finalPath_.c_str(), tempPath_.c_str());
}

void ScriptTrace::Write(const std::string& text) {
  std::fputs(text.c_str(), stream_);
  std::fflush(stream_);
}

void ScriptTrace::Line(uint64_t timeMs, std::string_view script, int offset,
                       std::string_view line) {
  Write(Prefix(timeMs, script, offset) + " " + Cp932ToUtf8Lossy(line) + "\n");
}

void ScriptTrace::CommandResult(uint64_t timeMs, std::string_view script, int offset, int result) {
  static constexpr const char* kMeaning[] = {"next", "stop", "again"};
  const char* meaning = result >= 0 && result <= 2 ? kMeaning[result] : "?";
  Write(Prefix(timeMs, script, offset) + " -> " + std::to_string(result) + " " + meaning + "\n");
}

void ScriptTrace::UnknownCommand(uint64_t timeMs, std::string_view script, int offset) {
  Write(Prefix(timeMs, script, offset) + " -> skipped: no such command\n");
}

}  // namespace vellum
