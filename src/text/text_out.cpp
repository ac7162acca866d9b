#include "text/text_out.h"

#include <cerrno>
#include <cstring>

#include "common/text_encoding.h"
#include "platform/platform.h"
#include "platform/text_socket.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "text/message_window.h"
#include "text/page_grid.h"

namespace vellum {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

}  // namespace

std::string JoinSpeaker(const std::string& name, const std::string& text) {
  if (name.empty()) return text;
  // Spoken lines come in brackets of their own; anything else gets a colon
  // so that the name does not run into the first word: a full-width one in
  // Japanese, ": " before Latin text (a translation's).
  for (const char* opening : {"「", "『", "（", "【"})
    if (text.starts_with(opening)) return name + text;
  if (!text.empty() && uint8_t(text[0]) < 0x80) return name + ": " + text;
  return name + "：" + text;
}

TextOut::TextOut(Engine& engine) : engine_(engine) {}

TextOut::~TextOut() {
  if (log_) std::fclose(log_);
}

bool TextOut::OpenLog(const std::string& path, std::string* error) {
  // A log, not a document: it grows as the story is read, and what was
  // written stays there if the player is killed (each line is flushed).
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  if (log_) std::fclose(log_);
  log_ = file;
  return true;
}

void TextOut::ApplySettings() {
  const vellum::Settings& s = engine_.Settings();
  unit_ = s.textOutUnit == 1 ? Unit::Line : Unit::Page;
  clipboard_ = s.textClipboard != 0;
  const std::optional<int>& asked = engine_.Options().textSocketPort;
  const bool wanted = asked.has_value() || s.textSocket != 0;
  const int port = asked ? *asked : s.textSocketPort;
  if (!wanted) {
    if (socket_) socket_->Stop();
    socketPort_ = 0;
    socketStatus_ = "停止中";
    return;
  }
  if (socket_ && socket_->Running() && (port == 0 || port == socketPort_)) return;
  if (!socket_) socket_ = std::make_unique<TextSocket>();
  socket_->SetVerbose(engine_.Options().verbose);
  socket_->Stop();
  std::string error;
  if (socket_->Start(port, &error)) {
    socketPort_ = socket_->Port();
    const std::string address = "ws://127.0.0.1:" + std::to_string(socketPort_) + "/";
    // The dialog's switch shows the setting; a socket the command line
    // asked for says so, or it would seem on with its switch off.
    socketStatus_ = "待ち受け中 " + address + (asked ? "（--text-socket）" : "");
    // Said once, so that a reader started from a terminal knows where to
    // point the page (and a test, which port 0 gave).
    std::fprintf(stderr, "vellum: the story's text is sent to %s\n", address.c_str());
  } else {
    socketPort_ = 0;
    socketStatus_ = "開けません: " + error;
    std::fprintf(stderr, "vellum: the text socket cannot listen: %s\n", error.c_str());
  }
}

int TextOut::SocketPort() const { return socketPort_; }

int TextOut::ClientCount() const { return socket_ ? int(socket_->ClientCount()) : 0; }

void TextOut::Speaker(std::string_view name) {
  speaker_ = std::string(name);
  speakerSent_ = false;
}

void TextOut::StartLine(std::string_view script, int line) {
  // A script that types on without ever clearing its page keeps only the
  // page's last lines for Ctrl+C (a page holds far fewer).
  if (lines_.size() >= kMaxLines && lines_.front().sentBytes >= lines_.front().text.size())
    lines_.erase(lines_.begin());
  lines_.push_back(Line{"", std::string(script), line});
  lineOpen_ = true;
}

void TextOut::Character(std::string_view character) {
  if (!lineOpen_) StartLine("", 0);
  lines_.back().text += character;
}

void TextOut::EndLine() { lineOpen_ = false; }

std::string TextOut::WithSpeaker(const std::string& utf8) const {
  return JoinSpeaker(engine_.TextToUtf8(speaker_), utf8);
}

void TextOut::Flush() {
  std::vector<std::string> pieces;
  std::vector<std::string> logLines;
  for (Line& line : lines_) {
    if (line.sentBytes >= line.text.size()) continue;
    std::string piece = engine_.TextToUtf8(std::string_view(line.text).substr(line.sentBytes));
    line.sentBytes = line.text.size();
    if (!speakerSent_) {
      piece = WithSpeaker(piece);
      speakerSent_ = true;
    }
    logLines.push_back(line.script + ":" + std::to_string(line.number) + "\t" + piece);
    pieces.push_back(std::move(piece));
  }
  if (pieces.empty()) return;
  if (unit_ == Unit::Page) pieces = {JoinLines(pieces)};
  Send(pieces, logLines);
}

void TextOut::PageCleared() {
  Flush();
  lines_.clear();
  lineOpen_ = false;
  speaker_.clear();
  speakerSent_ = false;
}

void TextOut::ChoicesShown(const std::vector<std::string>& answers, std::string_view script,
                           int line) {
  Flush();
  std::vector<std::string> pieces;
  std::vector<std::string> logLines;
  for (const std::string& answer : answers) {
    pieces.push_back(engine_.TextToUtf8(answer));
    logLines.push_back(std::string(script) + ":" + std::to_string(line) + "\tchoice: " +
                       pieces.back());
  }
  if (pieces.empty()) return;
  if (unit_ == Unit::Page) pieces = {JoinLines(pieces)};
  Send(pieces, logLines);
}

void TextOut::Send(const std::vector<std::string>& messages,
                   const std::vector<std::string>& logLines) {
  if (socket_)
    for (const std::string& message : messages) socket_->Publish(message);
  // Clipboard readers see only the newest copy: what goes out at once
  // goes in one.
  if (clipboard_) CopyText(JoinLines(messages));
  if (log_) {
    for (const std::string& line : logLines) {
      std::fputs(line.c_str(), log_);
      std::fputc('\n', log_);
    }
    std::fflush(log_);
  }
}

std::string TextOut::PageText() const {
  std::vector<std::string> lines;
  for (const Line& line : lines_) {
    if (line.text.empty()) continue;
    std::string text = engine_.TextToUtf8(line.text);
    lines.push_back(lines.empty() ? WithSpeaker(text) : text);
  }
  return JoinLines(lines);
}

void TextOut::CopyPage() {
  std::string text = PageText();
  // A page put back rather than typed (a loaded save): its rows as drawn.
  if (text.empty()) text = engine_.TextToUtf8(PageGrid::Text(engine_.MessageWindow().Page().Chars()));
  if (!text.empty()) CopyText(text);
}

void TextOut::CopyText(const std::string& utf8) { engine_.Platform().SetClipboardText(utf8); }

}  // namespace vellum
