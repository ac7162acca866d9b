#include "script/script_lint.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/archives.h"
#include "archive/script_text.h"
#include "common/bytes.h"
#include "common/file_io.h"
#include "common/text_encoding.h"
#include "graphics/effect_script.h"
#include "graphics/scene.h"
#include "modes/fpe_file.h"
#include "modes/touch_events.h"
#include "script/choices.h"
#include "script/command_table.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/interpreter.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

// The script the engine opens the game with.
constexpr std::string_view kTitleScript = "MAIN";
// Data scripts read by commands: click maps and effect sections.
constexpr std::string_view kClickMapScript = "MAP";
constexpr std::string_view kEffectScript = "EFFECT";
// Scripts the engine and its modes read as data, not as scenario lines;
// the scripts `roll` and `sroll` name are data scripts too.
constexpr std::string_view kDataScripts[] = {"MAP",     "EFFECT",  "VIEW",        "MAPCTRL",
                                             "SELTREE", "ENDROLL", "SYS_FLASHBAK"};
// Data scripts whose comma-separated fields hold jump texts
// ("script[:label]") that the selection tree and the map screen take.
constexpr std::string_view kJumpTextScripts[] = {"SELTREE", "MAPCTRL"};
// Recollection mode plays the scenes named "k_" + a scene label.
constexpr std::string_view kRecollectionScenePrefix = "K_";
// Two-byte marks that end a text line's reading (page end, new page, click
// wait) and the name mark that takes three bytes after it.
constexpr uint16_t kPageEndMark = 0x81A5;
constexpr uint16_t kNewPageMark = 0x81A4;
constexpr uint16_t kClickWaitMark = 0x81AC;
constexpr uint16_t kNameMark = 0x8190;
// `direct` reads at most 31 bytes of picture name.
constexpr size_t kMaxDirectName = 31;

std::string Quote(std::string_view cp932) { return "\"" + Cp932ToUtf8Lossy(cp932) + "\""; }

std::string_view Arg(std::string_view line, int offset) {
  return line.substr(std::min(size_t(offset), line.size()));
}

std::string_view UpToComma(std::string_view text) { return text.substr(0, text.find(',')); }

struct ScriptFile {
  std::string name;  // upper-cased
  Bytes bytes;
  std::vector<int> starts;  // the offset of each line
  // Loaded as the main script by the title, a jump, a call or a mode: its
  // labels are expected to be jumped to.
  bool playedAsMain = false;
  std::set<int> reachedLabels;  // line indices

  ByteSpan Span() const { return bytes; }
  size_t LineCount() const { return starts.size(); }
  std::string_view Line(size_t i) const {
    const size_t start = size_t(starts[i]);
    size_t end = start;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
  }
  // Index of the line holding `offset`.
  size_t LineOf(int offset) const {
    return size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
  }
  // Offset just after line `i` (its NUL included).
  int EndOf(size_t i) const { return i + 1 < starts.size() ? starts[i + 1] : int(bytes.size()); }
};

struct LabelJump {
  std::string script;  // upper-cased target script
  std::string label;
  std::string fromScript;
  size_t fromLine = 0;
};

class Linter {
 public:
  Linter(const Archives& archives, const fs::path& gameDir)
      : archives_(archives), gameDir_(gameDir) {}

  // A decoded script, in place of what the archives hold.
  void AddScript(const std::string& name, Bytes bytes) {
    ScriptFile& s = scripts_[Cp932UpperCase(name)];
    s = ScriptFile{};
    s.name = Cp932UpperCase(name);
    s.bytes = std::move(bytes);
    SplitLines(s);
  }

  std::vector<LintFinding> Run() {
    if (ScriptFile* title = Find(kTitleScript)) {
      title->playedAsMain = true;
    } else {
      findings_.push_back({std::string(kTitleScript), 0, "the title script is missing", ""});
    }
    for (auto& [name, script] : scripts_) {
      if (name.starts_with(kRecollectionScenePrefix)) script.playedAsMain = true;
    }
    for (std::string_view name : kJumpTextScripts) {
      if (const ScriptFile* data = Find(name)) ReadJumpTexts(*data);
    }
    FindDataScripts();
    for (auto& [name, script] : scripts_) {
      if (!dataScripts_.count(name)) LintScript(script);
    }
    ResolveJumps();
    ReportUnreachedLabels();
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const LintFinding& a, const LintFinding& b) {
                       return a.script != b.script ? a.script < b.script : a.line < b.line;
                     });
    return std::move(findings_);
  }

 private:
  // Every script entry, the patch set's version where both have one.
 public:
  void LoadScripts() {
    for (ArchiveId id : {ArchiveId::ScriptPatch, ArchiveId::Scripts}) {
      for (const std::string& name : archives_.Set(id).names) {
        if (scripts_.count(name)) continue;
        ScriptFile& s = scripts_[name];
        s.name = name;
        const EntryRef ref = archives_.FindScript(name);
        if (!archives_.Read(ref, s.bytes)) {
          findings_.push_back({name, 0, "the script cannot be read from its archive", ""});
          s.bytes.clear();
        }
        if (s.bytes.size() > size_t(Interpreter::kScriptBufferSize)) {
          findings_.push_back({name, 0,
                               "the script is larger than " +
                                   std::to_string(Interpreter::kScriptBufferSize) +
                                   " bytes and does not load",
                               ""});
        }
        NegateScriptBytes(s.bytes);
        SplitLines(s);
      }
    }
  }

  static void SplitLines(ScriptFile& s) {
    s.starts.clear();
    for (size_t i = 0; i < s.bytes.size(); ++i) {
      if (i == 0 || s.bytes[i - 1] == 0) s.starts.push_back(int(i));
    }
  }

 private:
  void FindDataScripts() {
    for (std::string_view name : kDataScripts) dataScripts_.insert(std::string(name));
    for (const auto& [name, script] : scripts_) {
      for (size_t i = 0; i < script.LineCount(); ++i) {
        const std::string_view line = script.Line(i);
        if (line.empty() || (line[0] != '*' && line[0] != '@')) continue;
        const std::optional<Command> command = MatchCommand(line.substr(1));
        if (command == Command::Roll || command == Command::SRoll)
          dataScripts_.insert(Cp932UpperCase(Arg(line, GetCommandInfo(*command).argumentOffset)));
      }
    }
  }

  ScriptFile* Find(std::string_view name) {
    auto it = scripts_.find(Cp932UpperCase(name));
    return it == scripts_.end() ? nullptr : &it->second;
  }

  void Add(std::string message) {
    findings_.push_back(
        {current_->name, int(currentLine_) + 1, std::move(message), std::string(CurrentText())});
  }
  std::string_view CurrentText() const { return current_->Line(currentLine_); }

  void ReadJumpTexts(const ScriptFile& data) {
    for (size_t i = 0; i < data.LineCount(); ++i) {
      std::string_view line = data.Line(i);
      while (true) {
        const size_t comma = line.find(',');
        std::string_view field = line.substr(0, comma);
        // An action taken on arrival starts with "!".
        if (!field.empty() && field[0] == '!') field.remove_prefix(1);
        const ScriptTarget target = ParseScriptTarget(field);
        if (!target.name.empty()) {
          if (ScriptFile* s = Find(target.name)) {
            s->playedAsMain = true;
            if (target.hasLabel)
              jumps_.push_back({s->name, std::string(target.label), data.name, i});
          }
        }
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
      }
    }
  }

  void LintScript(ScriptFile& s) {
    current_ = &s;
    for (size_t i = 0; i < s.LineCount(); ++i) {
      currentLine_ = i;
      const std::string_view line = s.Line(i);
      if (line.size() >= size_t(Interpreter::kLineBufferSize))
        Add("the line is longer than " + std::to_string(Interpreter::kLineBufferSize - 1) +
            " bytes and is cut");
      LintLine(line);
    }
    LintBlocks(s);
  }

  // One line as the interpreter dispatches it by its first byte.
  void LintLine(std::string_view line) {
    const uint8_t first = line.empty() ? 0 : uint8_t(line[0]);
    switch (first) {
      case 0:
      case ':':
      case ';':
      case '}':
      case '>':
      case '\\':
      case '~':
      case '+':
      case '=':
        return;
      case '!':
        if (auto fault = CheckAssignments(line.substr(1)))
          Add("assignment " + Quote(line.substr(1)) + ": " + fault->reason);
        return;
      case '{':
        LintBlockLine(line);
        return;
      case '*':
      case '@':
        LintCommand(line);
        return;
      default:
        LintText(line);
        return;
    }
  }

  // The conditions of answer lines and of named switch branches.
  void LintBlockLine(std::string_view line) {
    if (line.size() > 1 && line[1] == ':') {
      const size_t open = line.find('(');
      if (open != std::string_view::npos) CheckConditionAt(line.substr(open));
      return;
    }
    // Answer lines: every "(" starts a condition up to the next ")".
    for (size_t i = 1; i < line.size();) {
      if (line[i] == '(') {
        const size_t close = line.find(')', i);
        CheckConditionAt(
            line.substr(i, close == std::string_view::npos ? line.npos : close - i + 1));
        if (close == std::string_view::npos) return;
        i = close + 1;
        continue;
      }
      i += size_t(CharLength(Codec(), uint8_t(line[i])));
    }
  }

  // A translation's scripts are UTF-8 throughout.
  TextCodec Codec() const {
    return current_ && IsUtf8ScriptEntry(current_->Span()) ? TextCodec::Utf8 : TextCodec::Cp932;
  }

  void CheckConditionAt(std::string_view condition) {
    if (auto fault = CheckCondition(condition)) {
      const size_t close = condition.find(')');
      const std::string_view shown =
          close == std::string_view::npos ? condition : condition.substr(0, close + 1);
      Add("condition " + Quote(shown) + ": " + fault->reason);
    }
  }

  void LintCommand(std::string_view line) {
    const std::optional<Command> command = MatchCommand(line.substr(1));
    if (!command) {
      Add("unknown command");
      return;
    }
    const std::string_view arg = Arg(line, GetCommandInfo(*command).argumentOffset);
    switch (*command) {
      case Command::Gra:
      case Command::Grb:
        CheckGraphic(arg);
        break;
      case Command::Spr:
        for (const std::string& name : CharacterTextPictures(arg)) CheckCharacter(name);
        break;
      case Command::Music: {
        const int track = ParseNumber(arg);
        // 0 stops the music and a negative number fades it out.
        if (track > 0 && !archives_.FindMusic(track).Found())
          Add("music track " + std::to_string(track) + " not found");
        break;
      }
      case Command::Cv:
        CheckSound(arg, "voice");
        break;
      case Command::Se:
      case Command::SeLoop:
        CheckSound(Cp932UpperCase(arg), "sound");
        break;
      case Command::Go:
        jumps_.push_back({current_->name, std::string(arg), current_->name, currentLine_});
        break;
      case Command::ClickMap:
        CheckClickMap(arg);
        break;
      case Command::Switch: {
        // A nameless switch has nothing after the keyword.
        const std::string_view name = line.size() > 7 ? Arg(line, 8) : Arg(line, 7);
        if (!name.empty() && FindBlockEnd(current_->Span(), current_->EndOf(currentLine_), name) >=
                                 int(current_->bytes.size()))
          Add("switch " + Quote(name) + " has no closing line }:" + Cp932ToUtf8Lossy(name));
        break;
      }
      case Command::Chain:
      case Command::Call:
        CheckScriptTarget(arg, *command == Command::Call);
        break;
      case Command::Calc:
        if (auto fault = CheckAssignments(arg))
          Add("assignment " + Quote(arg) + ": " + fault->reason);
        break;
      case Command::If:
        LintIf(line);
        break;
      case Command::Cjmp:
        if (line.size() > 5) CheckExpressionAt(Arg(line, 6));
        break;
      case Command::PartsLoad: {
        // name, or name1,name2: the second goes to the effect work picture.
        const size_t comma = arg.find(',');
        CheckPicture(arg.substr(0, comma));
        if (comma != std::string_view::npos) CheckPicture(arg.substr(comma + 1));
        break;
      }
      case Command::Direct:
        CheckPicture(UpToComma(arg).substr(0, kMaxDirectName));
        break;
      case Command::Scroll:
        CheckPicture(UpToComma(arg));
        break;
      case Command::Anim:
        // "animq" reads its argument one byte later.
        CheckMovie(UpToComma(line.size() > 5 && line[5] == 'q' ? Arg(line, 7) : arg));
        break;
      case Command::Effect:
        CheckEffect(arg);
        break;
      case Command::Roll:
      case Command::SRoll:
        if (!Find(arg)) Add("roll script " + Quote(arg) + " not found");
        break;
      case Command::Funi:
        // "funic" clears the mini-game's variables and names no file.
        if (!(line.size() > 5 && line[5] == 'c')) CheckFuni(arg);
        break;
      default:
        break;
    }
  }

  void LintIf(std::string_view line) {
    CheckConditionAt(Arg(line, 4));
    const std::optional<std::string_view> action = FindIfAction(line);
    if (!action) {
      Add("the condition has no closing \")\" within 200 bytes, so nothing is done");
      return;
    }
    if (action->empty()) {
      Add("nothing follows the condition");
      return;
    }
    const char first = (*action)[0];
    if (first == '*' || first == '@' || first == '!') {
      LintLine(*action);  // the action runs as a line of its own
    } else {
      jumps_.push_back({current_->name, std::string(*action), current_->name, currentLine_});
    }
  }

  void CheckExpressionAt(std::string_view expression) {
    if (auto fault = CheckExpression(expression))
      Add("expression " + Quote(expression) + " is 0: " + fault->reason);
  }

  void CheckScriptTarget(std::string_view arg, bool isCall) {
    // "call $d" takes the name from a string variable: nothing to check.
    if (isCall && !arg.empty() && arg[0] == '$') return;
    const ScriptTarget target = ParseScriptTarget(arg);
    ScriptFile* script = Find(target.name);
    if (!script) {
      Add("script " + Quote(target.name) + " not found");
      return;
    }
    script->playedAsMain = true;
    if (target.hasLabel)
      jumps_.push_back({script->name, std::string(target.label), current_->name, currentLine_});
  }

  void CheckPicture(std::string_view name) {
    if (name.empty()) return;
    if (!archives_.FindPicture(name).Found()) Add("picture " + Quote(name) + " not found");
  }

  void CheckCharacter(std::string_view name) {
    CheckPicture(name);
    CheckPicture(MaskPictureName(name));
  }

  // The picture text of `gra`, `grb` and the `gra` tag: A a background, S a
  // solid colour, B a character; any other first letter shows nothing.
  void CheckGraphic(std::string_view arg) {
    const GraphicArgument parsed = ParseGraphicArgument(arg);
    if (parsed.name.empty()) {
      Add("no picture name");
      return;
    }
    switch (parsed.name[0]) {
      case 'A':
      case 'a':
        CheckPicture(parsed.name);
        break;
      case 'B':
      case 'b':
        CheckCharacter(Cp932UpperCase(parsed.name));
        break;
      case 'S':
      case 's':
        break;
      default:
        Add("picture " + Quote(parsed.name) +
            " is neither a background (A), a colour (S) nor a character (B), so nothing is shown");
        break;
    }
  }

  void CheckSound(std::string_view name, const char* kind) {
    if (name.empty()) {
      Add(std::string("no ") + kind + " name");
      return;
    }
    // Every set counts, whatever the player's voice and sound settings.
    if (!archives_.FindSound(name, SoundSetEnables{}).Found())
      Add(std::string(kind) + " " + Quote(name) + " not found");
  }

  void CheckMovie(std::string_view name) {
    if (archives_.Set(ArchiveId::Animation).FindEntry(name) < 0 &&
        archives_.Set(ArchiveId::Animation2).FindEntry(name) < 0)
      Add("movie " + Quote(name) + " not found");
  }

  void CheckClickMap(std::string_view name) {
    const ScriptFile* map = Find(kClickMapScript);
    if (!map) {
      Add("click map " + Quote(name) + ": there is no data script \"map\"");
    } else if (!HasClickMap(map->Span(), name)) {
      Add("click map " + Quote(name) + " not found in the data script \"map\"");
    }
  }

  // Read by the effect command's own reader, so a section it would refuse
  // is a finding too.
  void CheckEffect(std::string_view name) {
    const ScriptFile* effects = Find(kEffectScript);
    if (!effects) {
      Add("effect " + Quote(name) + ": there is no data script \"effect\"");
      return;
    }
    std::vector<EffectStep> steps;
    switch (ReadEffectSection(effects->Span(), name, steps)) {
      case EffectRead::kOk:
        break;
      case EffectRead::kNoSection:
        Add("effect section " + Quote(name) + " not found in the data script \"effect\"");
        break;
      case EffectRead::kMalformed:
        Add("effect section " + Quote(name) + " has a field that is not a number: it never runs");
        break;
    }
  }

  // "funi/NAME.fpe" beside the archives, found as the game finds it (case
  // ignored); a name that is no plain file name is refused by the game.
  void CheckFuni(std::string_view name) {
    std::string why;
    if (!IsPlainGameName(name, &why)) {
      Add("mini-game name " + Quote(name) + " is refused: " + why);
      return;
    }
    const std::string shown = "mini-game file funi/" + Cp932ToUtf8Lossy(name) + ".fpe";
    const std::optional<fs::path> path = FindGameFile(gameDir_, name);
    if (!path) {
      Add(shown + " not found");
      return;
    }
    std::error_code ec;
    if (fs::file_size(*path, ec) > FpeFile::kMaxFileBytes || ec) {
      Add(shown + " is too large to be a game file");
      return;
    }
    const std::optional<Bytes> bytes = ReadWholeFile(*path, &why);
    std::optional<FpeFile> file;
    if (bytes) file = ParseFpe(*bytes, &why);
    if (!file) {
      Add(shown + " is refused: " + why);
      return;
    }
    for (int a = 0; a < FpeFile::kAreas; ++a) {
      const FpeArea& area = file->areas[size_t(a)];
      if (area.disabled)
        Add(shown + ": area " + std::to_string(a) + " " + AreaFault(area) +
            "; it can never be touched");
    }
    // Its events call scenario scripts ("@SCRIPT name[:label]"): those
    // scripts and labels are played as the calls of this line.
    for (const std::vector<std::string>& lines : file->events) {
      for (const std::string& raw : lines) {
        const EventLine line = PrepareEventLine(raw);
        std::string_view arg;
        if (line.text.empty() || line.text[0] != '@' ||
            MatchTouchCommand(std::string_view(line.text).substr(1), arg) != TouchCommand::Script)
          continue;
        const ScriptTarget target = ParseScriptTarget(arg);
        ScriptFile* script = Find(target.name);
        if (!script) {
          Add(shown + ": script " + Quote(target.name) + " not found");
          continue;
        }
        script->playedAsMain = true;
        if (target.hasLabel)
          jumps_.push_back({script->name, std::string(target.label), current_->name, currentLine_});
      }
    }
  }

  // A text line, read as the interpreter streams it: inline tags, waits,
  // ruby and marks; characters are stepped over whole, so that the second
  // byte of a two-byte character is never taken for a mark.
  void LintText(std::string_view line) {
    const bool utf8 = Codec() == TextCodec::Utf8;
    size_t pos = 0;
    while (pos < line.size()) {
      const uint8_t b = uint8_t(line[pos]);
      const uint16_t pair =
          uint16_t((b << 8) | (pos + 1 < line.size() ? uint8_t(line[pos + 1]) : 0));
      if (b == '%') {
        size_t digits = 0;
        int n = 0;
        while (pos + 1 + digits < line.size() && line[pos + 1 + digits] >= '0' &&
               line[pos + 1 + digits] <= '9') {
          n = std::min(n * 10 + (line[pos + 1 + digits] - '0'), 1000000);
          ++digits;
        }
        pos += n != 0 ? 1 + digits : 1;
        continue;
      }
      if (b == '[') {
        const std::string_view body = line.substr(pos + 1);
        const size_t close = body.find(']');
        LintTag(body, close);
        if (close == std::string_view::npos) return;  // the tag runs to the end of the line
        pos += 1 + close + 1;
        continue;
      }
      if (b == '<') {
        // Ruby: the annotation runs to ">" or the end of the line.
        const size_t end = line.find('>', pos + 1);
        if (end == std::string_view::npos) return;
        pos = end + 1;
        continue;
      }
      if (utf8) {
        const std::string_view rest = line.substr(pos);
        if (rest.starts_with("▼") || rest.starts_with("▽") || rest.starts_with("〓")) return;
        if (rest.starts_with("＄")) {
          pos += 6;
          continue;
        }
        pos += size_t(Utf8CharLength(b));
        continue;
      }
      if (pair == kPageEndMark || pair == kNewPageMark || pair == kClickWaitMark) return;
      if (pair == kNameMark) {
        pos += 4;
        continue;
      }
      pos += size_t(Cp932CharLength(b));
    }
  }

  void LintTag(std::string_view body, size_t close) {
    const std::optional<InlineTag> tag = MatchInlineTag(body);
    if (!tag) {
      const std::string_view shown = body.substr(0, close);
      Add("unknown tag [" + Cp932ToUtf8Lossy(shown) + (close == body.npos ? "" : "]"));
      return;
    }
    const std::string_view arg = Arg(body, GetInlineTagInfo(*tag).argumentOffset);
    switch (*tag) {
      case InlineTag::Gra:
        CheckGraphic(arg);
        break;
      case InlineTag::Voice:
        // The name runs to the end of the line: the tag is written last,
        // without a closing bracket.
        CheckSound(arg.substr(0, Interpreter::kMaxVoiceNameBytes), "voice");
        break;
      case InlineTag::Value:
        CheckExpressionAt(arg.substr(0, arg.find(']')));
        break;
      default:
        break;
    }
  }

  // Lists of answer blocks ("{" lines up to one "}" line) and named blocks
  // ("{:name" up to "}:name"), as the interpreter's block searches see them.
  void LintBlocks(const ScriptFile& s) {
    std::optional<size_t> openList;
    for (size_t i = 0; i < s.LineCount(); ++i) {
      currentLine_ = i;
      const std::string_view line = s.Line(i);
      if (line.empty()) continue;
      const bool named = line.size() > 1 && line[1] == ':';
      if (line[0] == '{') {
        if (named) {
          std::string_view name = line.substr(2);
          name = name.substr(0, name.find('('));
          if (FindBlockEnd(s.Span(), s.EndOf(i), name) >= int(s.bytes.size()))
            Add("block " + Quote(name) + " has no closing line }:" + Cp932ToUtf8Lossy(name));
        } else if (!openList) {
          openList = i;
        }
      } else if (line[0] == '}') {
        if (named) {
          const std::string_view name = line.substr(2);
          if (FindBlockStart(s.Span(), 0, name) >= s.starts[i])
            Add("closing line }:" + Cp932ToUtf8Lossy(name) +
                " has no block {:" + Cp932ToUtf8Lossy(name) + " before it");
        } else if (openList) {
          openList.reset();
        } else {
          Add("\"}\" closes no block");
        }
      }
    }
    if (openList) {
      currentLine_ = *openList;
      Add("the block is never closed by a \"}\" line");
    }
  }

  void ResolveJumps() {
    for (const LabelJump& jump : jumps_) {
      current_ = &scripts_.at(jump.fromScript);
      currentLine_ = jump.fromLine;
      ScriptFile& target = scripts_.at(jump.script);
      const std::string where =
          jump.script == jump.fromScript ? "" : " in script " + Quote(target.name);
      const int colon = FindLabelColon(target.Span(), jump.label);
      if (colon < 0) {
        Add("label " + Quote(jump.label) + " not found" + where);
        continue;
      }
      const size_t line = target.LineOf(colon);
      if (target.starts[line] != colon) {
        // Labels are searched for as a ":" anywhere, and the first wins.
        Add("label " + Quote(jump.label) + where + " is first found inside line " +
            std::to_string(line + 1) + ", which is not a label line");
        continue;
      }
      target.reachedLabels.insert(line);
    }
  }

  void ReportUnreachedLabels() {
    for (auto& [name, s] : scripts_) {
      if (!s.playedAsMain) continue;
      current_ = &s;
      for (size_t i = 0; i < s.LineCount(); ++i) {
        const std::string_view line = s.Line(i);
        if (line.empty() || line[0] != ':' || s.reachedLabels.count(i)) continue;
        currentLine_ = i;
        Add("label " + Quote(line.substr(1)) + " is never jumped to");
      }
    }
  }

  const Archives& archives_;
  fs::path gameDir_;
  std::map<std::string, ScriptFile> scripts_;
  std::set<std::string> dataScripts_;  // upper-cased names
  std::vector<LabelJump> jumps_;
  std::vector<LintFinding> findings_;
  const ScriptFile* current_ = nullptr;
  size_t currentLine_ = 0;
};

}  // namespace

std::vector<LintFinding> LintScripts(const Archives& archives, const fs::path& gameDir) {
  Linter linter(archives, gameDir);
  linter.LoadScripts();
  return linter.Run();
}

std::vector<LintFinding> LintDecodedScripts(const std::map<std::string, Bytes>& scripts,
                                            const Archives& archives, const fs::path& gameDir) {
  Linter linter(archives, gameDir);
  for (const auto& [name, bytes] : scripts) linter.AddScript(name, bytes);
  return linter.Run();
}

LintReport LintGame(const fs::path& gameDir) {
  LintReport report;
  std::error_code ec;
  if (!fs::is_directory(gameDir, ec)) {
    report.problem = "game folder '" + gameDir.string() + "' cannot be read";
    return report;
  }
  Archives archives;
  archives.OpenScriptArchives(gameDir, false);
  const ArchiveSet& scripts = archives.Set(ArchiveId::Scripts);
  if (scripts.fileName.empty() || !scripts.problem.empty()) {
    report.problem = (gameDir / Archives::FileName(ArchiveId::Scripts)).string() + ": " +
                     (scripts.problem.empty() ? "cannot be read" : scripts.problem);
    return report;
  }
  // The second folder of the settings is not consulted: lint checks the
  // folder it is given.
  archives.OpenDataArchives(gameDir, "", false);
  report.readable = true;
  report.findings = LintScripts(archives, gameDir);
  return report;
}

std::string FormatFinding(const LintFinding& finding) {
  std::string out = Cp932ToUtf8Lossy(finding.script) + ":" + std::to_string(finding.line) + ": " +
                    finding.message;
  if (!finding.text.empty()) out += " | " + Cp932ToUtf8Lossy(finding.text);
  return out;
}

}  // namespace vellum
