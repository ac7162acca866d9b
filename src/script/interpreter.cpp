#include "script/interpreter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "archive/script_text.h"
#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "modes/cg_viewer.h"
#include "modes/map_mode.h"
#include "modes/recollection.h"
#include "modes/touch_game.h"
#include "script/command_table.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/script_trace.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "ui/quick_buttons.h"
#include "ui/system_menu.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/message_window.h"
#include "text/text_out.h"

namespace vellum {
namespace {

// Two-byte marks of the text stream.
// The text marks, in CP932 and as a translation writes them in UTF-8.
struct Mark {
  std::string_view cp932, utf8;
  std::string_view In(TextCodec codec) const { return codec == TextCodec::Utf8 ? utf8 : cp932; }
};
constexpr Mark kPageEndMark{"\x81\xA5", "▼"};
constexpr Mark kNewPageMark{"\x81\xA4", "▽"};
constexpr Mark kClickWaitMark{"\x81\xAC", "〓"};
constexpr Mark kNameMark{"\x81\x90", "＄"};

// The digit of a full-width ０..９ (U+FF10..U+FF19, EF BC 90..99) at the
// start of UTF-8 `text`, or -1.
int Utf8FullWidthDigit(std::string_view text) {
  if (text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBC &&
      uint8_t(text[2]) >= 0x90 && uint8_t(text[2]) <= 0x99)
    return uint8_t(text[2]) - 0x90;
  return -1;
}

// Drawn on the page but kept out of the backlog: ◆ § √.
bool KeptOutOfBacklog(std::string_view character) {
  // ◆, § and √, in either encoding (neither form can be mistaken for a
  // character of the other).
  for (std::string_view mark : {"\x81\x9F", "\x81\x98", "\x81\xE3", "◆", "§", "√"})
    if (character == mark) return true;
  return false;
}

uint8_t FoldAscii(uint8_t b) { return (b >= 'a' && b <= 'z') ? uint8_t(b - 'a' + 'A') : b; }

// Case-insensitive compare of `text` (up to its NUL or `end`) against
// `name`; the trail byte of a two-byte character is compared as it is.
// With `prefixOnly`, `name` need only begin the text.
bool MatchesName(const uint8_t* text, const uint8_t* end, std::string_view name, bool prefixOnly) {
  size_t i = 0;
  const size_t available = size_t(end - text);
  while (i < name.size()) {
    if (i >= available) return false;
    const uint8_t a = text[i];
    const uint8_t b = uint8_t(name[i]);
    if (a == 0) return false;
    if (Cp932CharLength(a) == 2) {
      if (a != b || i + 1 >= name.size() || i + 1 >= available ||
          text[i + 1] != uint8_t(name[i + 1]))
        return false;
      i += 2;
      continue;
    }
    if (FoldAscii(a) != FoldAscii(b)) return false;
    ++i;
  }
  return prefixOnly || i >= available || text[i] == 0;
}

}  // namespace

int FindLabelColon(ByteSpan script, std::string_view name) {
  const uint8_t* begin = script.data();
  const uint8_t* end = begin + script.size();
  // A ":" anywhere starts a candidate, not only at a line start.
  for (const uint8_t* p = begin; p < end;) {
    const void* colon = std::memchr(p, ':', size_t(end - p));
    if (!colon) return -1;
    const uint8_t* text = static_cast<const uint8_t*>(colon) + 1;
    if (MatchesName(text, end, name, false)) return int(static_cast<const uint8_t*>(colon) - begin);
    p = text;
  }
  return -1;
}

int FindLabel(ByteSpan script, std::string_view name) {
  const int colon = FindLabelColon(script, name);
  if (colon < 0) return -1;
  const int size = int(script.size());
  const void* nul = std::memchr(script.data() + colon, 0, size_t(size - colon));
  return nul ? int(static_cast<const uint8_t*>(nul) - script.data()) + 1 : size;
}

int NextLineStartingWith(ByteSpan script, int offset, uint8_t ch) {
  const uint8_t* data = script.data();
  const int size = int(script.size());
  int p = std::clamp(offset, 0, size);
  auto nextLine = [&](int from) {
    const void* nul = std::memchr(data + from, 0, size_t(size - from));
    return nul ? int(static_cast<const uint8_t*>(nul) - data) + 1 : size;
  };
  // An offset inside a line: that line started earlier.
  if (p > 0 && p < size && data[p - 1] != 0) p = nextLine(p);
  while (p < size) {
    if (data[p] == ch) return p;
    p = nextLine(p);
  }
  return size;
}

int FindBlockEnd(ByteSpan script, int offset, std::string_view name) {
  const uint8_t* data = script.data();
  const int size = int(script.size());
  for (int p = NextLineStartingWith(script, offset, '}'); p < size;
       p = NextLineStartingWith(script, p + 1, '}')) {
    if (p + 1 < size && data[p + 1] == ':' && MatchesName(data + p + 2, data + size, name, false))
      return p;
  }
  return size;
}

int FindBlockStart(ByteSpan script, int offset, std::string_view name) {
  const uint8_t* data = script.data();
  const int size = int(script.size());
  for (int p = NextLineStartingWith(script, offset, '{'); p < size;
       p = NextLineStartingWith(script, p + 1, '{')) {
    if (p + 1 < size && data[p + 1] == ':' && MatchesName(data + p + 2, data + size, name, true))
      return p;
  }
  return size;
}

Interpreter::Interpreter(Engine& engine)
    : engine_(engine), commands_(std::make_unique<CommandSet>(engine)) {}

Interpreter::~Interpreter() = default;

bool Interpreter::LoadScript(const std::string& name, int target) {
  const Archives& archives = engine_.Archives();
  const EntryRef ref = archives.FindScript(Cp932UpperCase(name));
  if (!ref.Found()) return false;
  // Refused before reading: a script larger than its buffer does not load.
  const ArchiveSet& set = archives.Set(ref.archive);
  if (size_t(ref.index) < set.sizes.size() && set.sizes[size_t(ref.index)] > kScriptBufferSize)
    return false;
  Bytes bytes;
  if (!archives.Read(ref, bytes)) return false;
  NegateScriptBytes(bytes);
  // A translated game reads all its text as UTF-8: the scripts the patch
  // leaves untranslated are converted as they load.
  if (engine_.Translated() && !IsUtf8ScriptEntry(bytes)) bytes = ScriptLinesToUtf8(bytes);
  // A data script is read from its first line (some hold data there): the
  // declaration goes.
  if (target == 2 && IsUtf8ScriptEntry(bytes))
    bytes.erase(bytes.begin(),
                bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), kUtf8ScriptDeclaration.size() + 1)));
  return InstallScript(name, bytes, target);
}

bool Interpreter::InstallScript(std::string_view name, ByteSpan lines, int target) {
  // UTF-8 takes up to half as much again as the CP932 it came from.
  const size_t limit = size_t(kScriptBufferSize) * (engine_.Translated() ? 2 : 1);
  if (lines.size() > limit) return false;
  inject_.clear();
  injectPos_ = 0;
  engine_.Recollection().UnlockRecollection(Cp932UpperCase(name));
  if (target == 1) {
    LoadedName = std::string(name.substr(0, kMaxScriptNameBytes));
    mainScript_.assign(lines.begin(), lines.end());
    mainSize_ = int(lines.size());
    ++scriptsInstalled_;
    ReadPos = 0;
    RunState& run = engine_.Run();
    run.LineDone = true;
    run.ScriptRunning = true;
    engine_.Vars().SetS(10, 0);
  } else {
    dataScript_.assign(lines.begin(), lines.end());
    DataPos = 0;
  }
  return true;
}

void Interpreter::ScriptStep() {
  RunState& run = engine_.Run();
  for (int handled = 0; handled < kMaxLinesPerStep; ++handled) {
    if (!run.LineDone) {
      if (StreamText()) return;
      continue;  // the line ended without a break: the next one at once
    }
    if (ReadPos >= mainSize_) {
      LineStart = ReadPos;
      EndOfScript();
      return;
    }
    FetchLine();
    if (trace_) TraceLine();
    Flow flow = DispatchLine();
    // A rewritten line is always shorter than the one it came from.
    while (flow == Flow::Again) {
      if (trace_) TraceLine();
      flow = DispatchLine();
    }
    if (flow == Flow::Stop) return;
  }
}

void Interpreter::TraceLine() {
  traceScript_ = LoadedName;
  traceOffset_ = LineStart;
  trace_->Line(engine_.Platform().NowMs(), traceScript_, traceOffset_, Line());
}

void Interpreter::FetchLine() {
  const uint8_t* script = mainScript_.data();
  LineStart = ReadPos;
  const void* nul = std::memchr(script + ReadPos, 0, size_t(mainSize_ - ReadPos));
  const int end = nul ? int(static_cast<const uint8_t*>(nul) - script) : mainSize_;
  // A line longer than the buffer is cut; reading goes on after its NUL.
  lineLength_ = std::min(end - ReadPos, kLineBufferSize - 1);
  std::memcpy(LineBuffer.data(), script + ReadPos, size_t(lineLength_));
  LineBuffer[size_t(lineLength_)] = 0;
  ReadPos = std::min(end + 1, mainSize_);
  LinePos = 0;
}

std::string_view Interpreter::Line() const {
  return std::string_view(reinterpret_cast<const char*>(LineBuffer.data()), size_t(lineLength_));
}

uint8_t Interpreter::LineByte(int pos) const {
  return (pos >= 0 && pos < lineLength_) ? LineBuffer[size_t(pos)] : 0;
}

void Interpreter::RewriteLine(std::string_view text) {
  const size_t n = std::min(text.size(), size_t(kLineBufferSize - 1));
  std::memmove(LineBuffer.data(), text.data(), n);
  LineBuffer[n] = 0;
  lineLength_ = int(n);
  LinePos = 0;
}

Interpreter::Flow Interpreter::DispatchLine() {
  RunState& run = engine_.Run();
  const std::string_view line = Line();
  switch (LineByte(0)) {
    case 0:  // a blank text line
      engine_.MessageWindow().Page().NextRow();
      return Flow::Next;
    case '!':
      Assign(line.substr(1), engine_.Vars(), engine_.Random(),
             [this] { engine_.SystemMenu().UpdateMenuBar(); });
      return Flow::Next;
    case ':':
    case ';':
    case '}':
      return Flow::Next;
    case '{': {
      // A block met in sequence is skipped; its closing line is then read
      // as an ordinary "}" line.
      if (LineByte(1) == ':') {
        std::string_view name = line.substr(2);
        name = name.substr(0, name.find('('));
        JumpTo(FindBlockEnd(ReadPos, name));
      } else {
        JumpTo(NextLineStartingWith(ReadPos, '}'));
      }
      return Flow::Next;
    }
    case '>':
      SpeakerName();
      return Flow::Next;
    case '*':
    case '@': {
      const std::optional<Command> command = MatchCommand(line.substr(1));
      if (!command) {
        if (trace_) trace_->UnknownCommand(engine_.Platform().NowMs(), traceScript_, traceOffset_);
        return Flow::Next;
      }
      const int result = commands_->Run(*command, line);
      // The command may have loaded another script or moved on: the result
      // is told for the line that ran.
      if (trace_) trace_->CommandResult(engine_.Platform().NowMs(), traceScript_, traceOffset_, result);
      switch (result) {
        case 0:
          return Flow::Next;
        case 2:
          return Flow::Again;
        default:
          return Flow::Stop;
      }
    }
    case '\\':
      engine_.Backlog().NewBacklogLine();
      engine_.TextOut().EndLine();
      StartTextWait(1);
      engine_.Backlog().PageSnapshot();
      return Flow::Stop;
    case '~':
      engine_.Backlog().NewBacklogLine();
      engine_.TextOut().EndLine();
      StartTextWait(4);
      return Flow::Stop;
    case '+':
      engine_.Backlog().NewBacklogLine();
      engine_.TextOut().EndLine();
      StartTextWait(5);
      return Flow::Stop;
    case '=':
      StartTextWait(2);
      return Flow::Stop;
    default:
      run.LineDone = false;
      LinePos = 0;
      return StreamText() ? Flow::Stop : Flow::Next;
  }
}

void Interpreter::SpeakerName() {
  const RunState& run = engine_.Run();
  const Variables& vars = engine_.Vars();
  if (!run.WindowShown && vars.S(150) == 0) engine_.MessageWindow().OpenPage();
  std::string name;
  const uint8_t letter = LineByte(4);
  const int utf8Digit = engine_.Translated() && Line().substr(1).starts_with(kNameMark.utf8)
                            ? Utf8FullWidthDigit(Line().substr(4))
                            : -1;
  if (utf8Digit >= 0) {
    name = vars.Name(utf8Digit);
  } else if (!engine_.Translated() && LineByte(1) == 0x81 && LineByte(2) == 0x90 &&
             letter >= 'O' && letter <= 'X') {
    name = vars.Name(letter - 'O');
  } else {
    name = std::string(Line().substr(1));
  }
  // A UTF-8 name is cut on a character boundary.
  NameBuffer = engine_.Translated()
                   ? std::string(TextPrefix(TextCodec::Utf8, name, kMaxSpeakerNameBytes))
                   : name.substr(0, kMaxSpeakerNameBytes);
  engine_.MessageWindow().DrawSpeakerName(NameBuffer);
  engine_.TextOut().Speaker(NameBuffer);
}

void Interpreter::StartTextWait(int kind) {
  RunState& run = engine_.Run();
  run.TextWait = kind;
  // The reader is left to read what was typed.
  engine_.TextOut().Flush();
  SetAutoCountdown();
  run.PageFinish = false;
}

void Interpreter::SetAutoCountdown() {
  RunState& run = engine_.Run();
  const int64_t speed = engine_.Vars().S(26);
  // S026 = 14 would divide by zero: that quotient counts as nothing.
  const int64_t divisor = 14 - speed;
  const int64_t typed = divisor != 0 ? run.PageCharCount / divisor : 0;
  run.AutoCountdown = int(std::clamp<int64_t>(typed + 3 * speed + 3, INT_MIN, INT_MAX));
}

void Interpreter::SetWaitTicks(int64_t ticks) {
  // The timer only counts a wait down to zero: a negative one would never
  // end.
  engine_.Run().WaitTicks = int(std::clamp<int64_t>(ticks, 0, INT_MAX));
}

void Interpreter::Inject(std::string_view text) {
  inject_ = std::string(engine_.Translated() ? TextPrefix(TextCodec::Utf8, text, kMaxInjectBytes)
                                             : text.substr(0, kMaxInjectBytes));
  inject_.resize(strnlen(inject_.c_str(), inject_.size()));
  injectPos_ = 0;
}

void Interpreter::TypeAndRecord(std::string_view character, bool fromInjection,
                                std::string_view after) {
  // Inserted names and values go to the page only.
  const bool logged = !fromInjection && !KeptOutOfBacklog(character);
  if (!engine_.Translated()) {
    if (logged) engine_.Backlog().AppendText(character);
    engine_.MessageWindow().TypeCharacter(character);
  } else {
    // A translation's word wrap looks ahead to the end of the word: up to
    // a space, or to markup, whose text is not typed. A word that wraps
    // starts the next log line too, so it is typed before it is logged.
    std::string_view wordRest = after.substr(0, std::min(after.size(), after.find_first_of(" [<%")));
    for (const Mark& mark : {kPageEndMark, kNewPageMark, kClickWaitMark, kNameMark})
      wordRest = wordRest.substr(0, std::min(wordRest.size(), wordRest.find(mark.utf8)));
    engine_.MessageWindow().TypeCharacter(character, wordRest);
    if (logged) engine_.Backlog().AppendText(character);
  }
  // Readers' tools get the page as it reads, names and all.
  TextOut& out = engine_.TextOut();
  if (!out.LineOpen()) out.StartLine(LoadedName, LineNumber());
  out.Character(character);
}

int Interpreter::LineNumber() const {
  // Lines are counted from the last place asked about: text is read
  // forward, a line at a time.
  const int offset = std::clamp(LineStart, 0, mainSize_);
  if (lineCountScript_ != scriptsInstalled_ || offset < lineCountOffset_) {
    lineCountScript_ = scriptsInstalled_;
    lineCountOffset_ = 0;
    lineCountNumber_ = 1;
  }
  for (int p = lineCountOffset_; p < offset; ++p)
    if (mainScript_[size_t(p)] == 0) ++lineCountNumber_;
  lineCountOffset_ = offset;
  return lineCountNumber_;
}

bool Interpreter::StreamText() {
  RunState& run = engine_.Run();
  const TextCodec codec = engine_.Codec();
  // Whether the text at the read position starts with a mark.
  const auto at = [&](const Mark& mark) {
    return Line().substr(size_t(std::min(LinePos, lineLength_))).starts_with(mark.In(codec));
  };
  while (true) {
    if (injectPos_ < inject_.size()) {
      // Inserted text is typed as it stands, never read as marks.
      size_t width = size_t(CharLength(codec, uint8_t(inject_[injectPos_])));
      width = std::min(width, inject_.size() - injectPos_);
      TypeAndRecord(std::string_view(inject_).substr(injectPos_, width), true,
                    std::string_view(inject_).substr(injectPos_ + width));
      injectPos_ += width;
    } else {
      const uint8_t b = LineByte(LinePos);
      if (b == '%') {
        // A wait inside the text: %n waits n ticks; without a number (or
        // with 0) it waits 10 and what follows is typed as text.
        const std::string_view digits = Line().substr(size_t(LinePos) + 1);
        size_t used = 0;
        int64_t n = 0;
        while (used < digits.size() && digits[used] >= '0' && digits[used] <= '9') {
          n = std::min<int64_t>(n * 10 + (digits[used] - '0'), INT_MAX);
          ++used;
        }
        if (n != 0) {
          LinePos += 1 + int(used);
        } else {
          n = 10;
          LinePos += 1;
        }
        if (run.SkipActive == 0) SetWaitTicks(n);
        return true;
      }
      if (b == '[') {
        bool lineEnded = false;
        if (RunInlineTag(lineEnded)) return true;
        if (lineEnded) return false;
        continue;
      }
      if (b == '<') {
        RubyAnnotation();
        continue;
      }
      if (b == 0) {
        engine_.Backlog().NewBacklogLine();
        engine_.TextOut().EndLine();
        run.LineDone = true;
        engine_.MessageWindow().Page().NewLine();
        return true;
      }
      if (at(kPageEndMark)) {
        engine_.Backlog().NewBacklogLine();
        engine_.TextOut().EndLine();
        StartTextWait(1);
        run.LineDone = true;
        return true;
      }
      if (at(kNewPageMark)) {
        engine_.Backlog().NewBacklogLine();
        engine_.TextOut().EndLine();
        engine_.MessageWindow().OpenPage();
        run.LineDone = true;
        return true;
      }
      if (at(kClickWaitMark)) {
        StartTextWait(2);
        run.LineDone = true;
        return true;
      }
      if (at(kNameMark)) {
        if (codec == TextCodec::Utf8) {
          const int digit = Utf8FullWidthDigit(Line().substr(size_t(LinePos) + 3));
          if (digit >= 0) Inject(engine_.Vars().Name(digit));
          LinePos = std::min(LinePos + 6, lineLength_);
          continue;
        }
        // ＄ and a full-width digit: the digit's second byte 'O'..'X'
        // names $0..$9.
        const uint8_t letter = LineByte(LinePos + 3);
        if (letter >= 'O' && letter <= 'X') Inject(engine_.Vars().Name(letter - 'O'));
        LinePos = std::min(LinePos + 4, lineLength_);
        continue;
      }
      const int width = CharLength(codec, b);
      if (LinePos + width > lineLength_) {
        // A lead byte with nothing (or too little) after it on the line:
        // dropped, so that reading never runs past the line's end.
        LinePos += 1;
        continue;
      }
      const std::string_view character = Line().substr(size_t(LinePos), size_t(width));
      LinePos += width;
      TypeAndRecord(character, false, Line().substr(size_t(LinePos)));
    }
    // Pacing: one character per step while typing shows, the whole line at
    // once when the page is finished early, typing is off or skip runs.
    if (run.CharDelay == 0) continue;
    const bool typed =
        (!run.PageFinish && run.TypingEnabled && run.SkipActive == 0) || engine_.Vars().S(26) != 0;
    if (typed) {
      // The whole picture area is repainted, not just the typed cell: what
      // was composed but not yet shown (a window opened by command, a
      // picture changed without a transition, a speaker name or a plain
      // glyph wider than the cell copied out) reaches the screen with it.
      engine_.Paint();
      SetWaitTicks(int64_t(run.CharDelay) - 1);
      return true;
    }
  }
}

bool Interpreter::RunInlineTag(bool& lineEnded) {
  RunState& run = engine_.Run();
  Variables& vars = engine_.Vars();
  const std::string_view line = Line();
  const std::string_view body = line.substr(size_t(LinePos) + 1);
  const size_t closeInBody = body.find(']');
  const std::optional<InlineTag> tag = MatchInlineTag(body);
  bool stop = false;
  if (tag) {
    const size_t argOffset = size_t(GetInlineTagInfo(*tag).argumentOffset);
    const std::string_view arg = body.substr(std::min(argOffset, body.size()));
    switch (*tag) {
      case InlineTag::Size0:
      case InlineTag::Size1:
      case InlineTag::Size2:
        engine_.MessageWindow().Page().SetCharSize(int(*tag) - int(InlineTag::Size0));
        break;
      case InlineTag::Gra:
        engine_.Scene().ShowGraphic(arg);
        break;
      case InlineTag::Col:
        engine_.MessageWindow().SetTextColour(ParseNumber(arg));
        break;
      case InlineTag::Wait:
        if (run.SkipActive == 0) SetWaitTicks(ParseNumber(arg));
        stop = true;
        break;
      case InlineTag::Voice: {
        // The voice name runs to the end of the line.
        const std::string_view name = arg.substr(0, kMaxVoiceNameBytes);
        engine_.Sound().PlaySound(std::string(name));
        engine_.Backlog().AddPageVoice(name);
        LastVoice = std::string(name);
        break;
      }
      case InlineTag::Clrb:
        engine_.Scene().ClearCharacters(arg);
        // The scene is unchanged by now: the same picture is shown again,
        // without a transition.
        engine_.Scene().UpdateScreen(-1);
        break;
      case InlineTag::Delay:
        run.CharDelay = ParseNumber(arg);
        break;
      case InlineTag::Value:
        Inject(std::to_string(Evaluate(arg, vars, engine_.Random())));
        break;
      case InlineTag::Name: {
        const int n = ParseNumber(arg);
        if (n >= 0 && n <= 9) Inject(vars.Name(n));
        break;
      }
    }
  }
  if (closeInBody == std::string_view::npos) {
    // An unclosed tag runs to the end of the line, and the line ends
    // without a line break.
    LinePos = lineLength_;
    run.LineDone = true;
    lineEnded = true;
    return stop;
  }
  LinePos += 1 + int(closeInBody) + 1;
  return stop;
}

void Interpreter::RubyAnnotation() {
  const std::string_view line = Line();
  size_t pos = size_t(LinePos) + 1;
  int count = ParseNumber(line.substr(pos));
  if (count != 0) {
    // The digits and one separator.
    pos += count < 10 ? 2 : 3;
  } else {
    count = 1;
  }
  pos = std::min(pos, line.size());
  size_t end = line.find('>', pos);
  if (end == std::string_view::npos) end = line.size();
  engine_.MessageWindow().DrawRuby(count, line.substr(pos, end - pos));
  LinePos = int(std::min(end + 1, line.size()));
}

void Interpreter::RestoreLineBuffer(const std::array<uint8_t, kLineBufferSize>& line) {
  LineBuffer = line;
  LineBuffer.back() = 0;
  lineLength_ = int(std::find(LineBuffer.begin(), LineBuffer.end(), uint8_t(0)) - LineBuffer.begin());
  inject_.clear();
  injectPos_ = 0;
}

void Interpreter::JumpTo(int offset) { ReadPos = std::clamp(offset, 0, mainSize_); }

void Interpreter::ReturnTo(const Place& place) {
  ScriptName = place.scriptName;
  LoadScript(place.scriptName, 1);
  JumpTo(place.readPos);
  CallDepth = place.callDepth;
  CallNames = place.callNames;
  CallReturns = place.callReturns;
}

void Interpreter::GotoLabel(std::string_view name) {
  const int offset = FindLabel(MainScript(), name);
  if (offset < 0) return;
  JumpTo(offset);
  engine_.Run().LineDone = true;
}

void Interpreter::EndOfScript() {
  RunState& run = engine_.Run();
  const Variables& vars = engine_.Vars();
  if (CallDepth > 0) {
    const int depthBefore = CallDepth;
    CallDepth -= 1;
    const std::string name = CallNames[size_t(CallDepth)];
    LoadScript(name, 1);
    ScriptName = name;
    JumpTo(CallReturns[size_t(CallDepth)]);
    run.LineDone = true;
    if (vars.S(91) != 0) {
      engine_.TouchGame().ResumeAfterCall();
    } else if (depthBefore == vars.S(90)) {
      engine_.MapMode().ResumeAfterCall();
    }
    return;
  }
  // At the outermost level only a replay ends; otherwise the interpreter
  // stays at the end and comes back here at every step.
  if (run.ReplayFlag == 2) engine_.Recollection().EndScene(false);
  else if (run.ReplayFlag != 0) engine_.CgViewer().EndReplay();
}

int Interpreter::NextLineStartingWith(int offset, uint8_t ch) const {
  return vellum::NextLineStartingWith(MainScript(), offset, ch);
}

int Interpreter::FindBlockEnd(int offset, std::string_view name) const {
  return vellum::FindBlockEnd(MainScript(), offset, name);
}

int Interpreter::FindBlockStart(int offset, std::string_view name) const {
  return vellum::FindBlockStart(MainScript(), offset, name);
}

int Interpreter::FindByte(int offset, uint8_t b) const {
  const uint8_t* script = mainScript_.data();
  for (int p = std::max(offset, -1) + 1; p < mainSize_; ++p)
    if (script[p] == b) return p;
  return offset;
}

void Interpreter::WriteDump(JsonWriter& json) const {
  json.Key("ScriptName");
  json.String(Cp932ToUtf8Lossy(ScriptName));
  json.Key("LoadedName");
  json.String(Cp932ToUtf8Lossy(LoadedName));
  json.Key("ReadPos");
  json.Int(ReadPos);
  json.Key("CallDepth");
  json.Int(CallDepth);
}

}  // namespace vellum
