// The story's text, handed out as the reader sees it (names put in, ruby
// left out, full-width spaces kept), for the tools readers use beside the
// game: a local WebSocket for texthooker pages and their pop-up
// dictionaries, the system clipboard, and a log a translator can follow
// back to the script.
//
// The interpreter feeds it each character as it is typed and each end of a
// script line; what was typed goes out once, when the reader is left to
// read it: at a wait for a click, or when the page is cleared or the window
// closed without one. Text drawn again later (a loaded save, the backlog,
// the page history) is never sent a second time.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

class Engine;
class TextSocket;

class TextOut {
 public:
  // How the text is cut into socket messages and clipboard copies.
  enum class Unit { Page = 0, Line = 1 };

  explicit TextOut(Engine& engine);
  ~TextOut();
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Appends every line shown to `path`, flushed line by line. False (with
  // `error`) when the file cannot be opened for appending.
  bool OpenLog(const std::string& path, std::string* error);
  // Starts, moves or stops the text socket and takes the unit and the
  // clipboard switch from the settings; a socket asked for on the command
  // line stays on whatever the settings say. A socket that cannot listen is
  // said on stderr and in SocketStatus().
  void ApplySettings();
  void SetUnit(Unit unit) { unit_ = unit; }
  // Whether each new text goes to the clipboard as well.
  void SetClipboardCopies(bool on) { clipboard_ = on; }
  // A line for the settings dialog: where the socket listens, or why not.
  const std::string& SocketStatus() const { return socketStatus_; }
  // The port the socket listens on (0 when it does not), and how many
  // clients listen.
  int SocketPort() const;
  int ClientCount() const;

  // The speaker of the page being typed (CP932).
  void Speaker(std::string_view name);
  // Whether a script line's text is being typed; if not, StartLine opens
  // one, from line `line` (1-based) of `script`.
  bool LineOpen() const { return lineOpen_; }
  void StartLine(std::string_view script, int line);
  // One character typed into the page (CP932).
  void Character(std::string_view character);
  // The script's text line ended (its end, a page-end or new-page mark).
  void EndLine();
  // The reader is left to read: what was typed since the last time goes out.
  void Flush();
  // The page was cleared or the window closed: anything not yet sent goes
  // out, and the page's text starts anew.
  void PageCleared();
  // A choice list was shown: its answers (CP932) go out, from `line` of
  // `script`.
  void ChoicesShown(const std::vector<std::string>& answers, std::string_view script, int line);

  // Ctrl+C: the current page's text to the clipboard.
  void CopyPage();
  // Any text (UTF-8) to the clipboard, as the backlog's copy does.
  void CopyText(const std::string& utf8);
  // The current page's text as one UTF-8 string, lines on lines of their own.
  std::string PageText() const;

 private:
  struct Line {
    std::string text;    // CP932
    std::string script;  // where it came from, for the log
    int number = 0;
    size_t sentBytes = 0;  // what went out already (before a click wait)
  };
  void Send(const std::vector<std::string>& messages, const std::vector<std::string>& logLines);
  std::string WithSpeaker(const std::string& utf8) const;

  static constexpr size_t kMaxLines = 64;

  Engine& engine_;
  std::unique_ptr<TextSocket> socket_;
  std::string socketStatus_ = "停止中";
  int socketPort_ = 0;
  Unit unit_ = Unit::Page;
  bool clipboard_ = false;
  std::FILE* log_ = nullptr;

  std::string speaker_;       // CP932, for the page
  bool speakerSent_ = false;  // the page's first message carried it
  std::vector<Line> lines_;   // the page's lines, the last one being typed
  bool lineOpen_ = false;     // the last of lines_ is still being typed
};

// "name「text」" when the text opens with a bracket, "name：text" otherwise
// (UTF-8); the text alone when there is no name.
std::string JoinSpeaker(const std::string& name, const std::string& text);

}  // namespace vellum
