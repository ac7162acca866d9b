#include "translate/script_strings.h"

#include <algorithm>

#include "archive/script_text.h"
#include "common/text_encoding.h"
#include "script/command_table.h"
#include "translate/data_strings.h"

namespace vlmtool {
namespace {

using vellum::Bytes;
using vellum::ByteSpan;

// The marks of text lines, in UTF-8.
constexpr std::string_view kPageEndMark = "\xE2\x96\xBC";    // ▼
constexpr std::string_view kNewPageMark = "\xE2\x96\xBD";    // ▽
constexpr std::string_view kClickWaitMark = "\xE3\x80\x93";  // 〓
constexpr std::string_view kNameMark = "\xEF\xBC\x84";       // ＄
constexpr std::string_view kWideSpace = "\xE3\x80\x80";      // 　

// A choice list holds at most 32 answers; the player reads no more.
constexpr int kMaxAnswers = 32;

size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// What a text line shows and the markup it holds, read as the interpreter
// streams it.
struct TextScan {
  bool visible = false;  // a character other than blanks is typed from the line itself
  std::vector<std::string> markup;
};

TextScan ScanText(std::string_view line) {
  TextScan scan;
  size_t i = 0;
  while (i < line.size()) {
    const std::string_view rest = line.substr(i);
    if (rest[0] == '%') {
      // "%n" waits n ticks; without a number (or with 0) only "%" is read.
      size_t used = 1;
      bool nonZero = false;
      while (used < rest.size() && rest[used] >= '0' && rest[used] <= '9') {
        nonZero = nonZero || rest[used] != '0';
        ++used;
      }
      if (!nonZero) used = 1;
      scan.markup.emplace_back(rest.substr(0, used));
      i += used;
      continue;
    }
    if (rest[0] == '[') {
      // A voice tag runs to the end of the line, as does a tag left open.
      const size_t close = rest.find(']');
      const bool toEnd = vellum::MatchInlineTag(rest.substr(1)) == vellum::InlineTag::Voice ||
                         close == std::string_view::npos;
      const size_t length = toEnd ? rest.size() : close + 1;
      scan.markup.emplace_back(rest.substr(0, length));
      i += length;
      continue;
    }
    if (rest[0] == '<') {
      // Ruby: an optional count, then the reading up to ">".
      const size_t close = rest.find('>');
      std::string_view reading =
          rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1);
      while (!reading.empty() && ((reading[0] >= '0' && reading[0] <= '9') || reading[0] == ' '))
        reading.remove_prefix(1);
      scan.visible = scan.visible || !reading.empty();
      i += close == std::string_view::npos ? rest.size() : close + 1;
      continue;
    }
    if (rest.starts_with(kPageEndMark) || rest.starts_with(kNewPageMark) ||
        rest.starts_with(kClickWaitMark)) {
      // The rest of the line is never shown.
      scan.markup.emplace_back(rest.substr(0, 3));
      break;
    }
    if (rest.starts_with(kNameMark)) {
      const size_t length = std::min(
          rest.size(),
          kNameMark.size() +
              (rest.size() > kNameMark.size() ? Utf8Length(uint8_t(rest[kNameMark.size()])) : 0));
      scan.markup.emplace_back(rest.substr(0, length));
      i += length;
      continue;
    }
    const size_t length = std::min(rest.size(), Utf8Length(uint8_t(rest[0])));
    if (rest[0] != ' ' && !rest.starts_with(kWideSpace)) scan.visible = true;
    i += length;
  }
  std::sort(scan.markup.begin(), scan.markup.end());
  return scan;
}

// A speaker name line whose name is a string variable: ">" then ＄, any
// byte and a letter O..X (CP932 bytes, as the interpreter reads them).
bool NamesStringVariable(std::string_view cp932Line) {
  return cp932Line.size() > 4 && uint8_t(cp932Line[1]) == 0x81 && uint8_t(cp932Line[2]) == 0x90 &&
         cp932Line[4] >= 'O' && cp932Line[4] <= 'X';
}

// A click-map entry text that selects a way of lighting the entry instead
// of a label: "*" shows a part of a picture, the at sign nothing.
bool IsLightingMark(std::string_view text) {
  return !text.empty() && (text[0] == '*' || text[0] == '@');
}

// An answer line's text: the line after "{" without its conditions (a "("
// anywhere starts one, up to the next ")"), which are kept in front.
ScriptString AnswerString(std::string_view line) {
  ScriptString s;
  s.kind = StringKind::Choice;
  s.before = "{";
  const std::string_view rest = line.substr(1);
  for (size_t i = 0; i < rest.size();) {
    if (rest[i] == '(') {
      const size_t close = rest.find(')', i);
      const size_t end = close == std::string_view::npos ? rest.size() : close + 1;
      s.before += rest.substr(i, end - i);
      i = end;
      continue;
    }
    s.text += rest[i++];
  }
  return s;
}

std::vector<ScriptString> ScenarioStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  enum class Answers { None, Select, ClickMap } answers = Answers::None;
  int answerCount = 0;
  for (size_t i = 0; i < script.utf8.size(); ++i) {
    const std::string& line = script.utf8[i];
    const int lineNumber = int(i + 1);
    if (line.empty()) continue;
    switch (line[0]) {
      case '*':
      case '@': {
        const auto command = vellum::MatchCommand(std::string_view(line).substr(1));
        if (command == vellum::Command::Select || command == vellum::Command::ClickMap) {
          answers = command == vellum::Command::Select ? Answers::Select : Answers::ClickMap;
          answerCount = 0;
        } else if (command == vellum::Command::Title) {
          const size_t offset = size_t(vellum::GetCommandInfo(*command).argumentOffset);
          if (line.size() > offset)
            strings.push_back(
                {lineNumber, StringKind::Title, line.substr(offset), line.substr(0, offset), ""});
        } else if (command == vellum::Command::Subtitle) {
          for (ScriptString& s : CardStrings(script.cp932[i], line)) {
            s.line = lineNumber;
            strings.push_back(std::move(s));
          }
        }
        break;
      }
      case '}':
        answers = Answers::None;
        break;
      case '{':
        // The answers of a list are its "{" lines up to the closing "}";
        // other "{" lines open blocks of switches and computed branches.
        if (answers != Answers::None && answerCount < kMaxAnswers) {
          ++answerCount;
          ScriptString s = AnswerString(line);
          s.line = lineNumber;
          // An empty answer of a click map keeps the map's label.
          if (!s.text.empty() && !(answers == Answers::ClickMap && IsLightingMark(s.text)))
            strings.push_back(std::move(s));
        }
        break;
      case '>':
        if (line.size() > 1 && !NamesStringVariable(script.cp932[i]))
          strings.push_back({lineNumber, StringKind::Name, line.substr(1), ">", ""});
        break;
      case '!':
      case ':':
      case ';':
      case '\\':
      case '~':
      case '+':
      case '=':
        break;
      default:
        // Lines of markup alone (a voice tag for the next line, a picture
        // tag) have nothing to translate.
        if (ScanText(line).visible) strings.push_back({lineNumber, StringKind::Text, line, "", ""});
        break;
    }
  }
  return strings;
}

int LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  int v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000) v = v * 10 + (s[i++] - '0');
  return v;
}

// The data script "map": a line ":" + name, a line with the entry count,
// then one line per entry, its label up to the first comma, then corners.
std::vector<ScriptString> ClickMapStrings(const DecodedScript& script) {
  std::vector<ScriptString> strings;
  const size_t lines = script.utf8.size();
  for (size_t i = 0; i < lines; ++i) {
    if (!script.utf8[i].starts_with(':') || i + 1 >= lines) continue;
    const int count = std::min(LeadingNumber(script.utf8[i + 1]), kMaxAnswers);
    size_t k = i + 2;
    for (int n = 0; n < count && k < lines; ++n, ++k) {
      const std::string& line = script.utf8[k];
      const size_t comma = std::min(line.find(','), line.size());
      std::string label = line.substr(0, comma);
      if (!label.empty() && !IsLightingMark(label))
        strings.push_back(
            {int(k + 1), StringKind::Label, std::move(label), "", line.substr(comma)});
    }
    i = k - 1;
  }
  return strings;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The strings of the modes' data scripts.
bool IsDataKind(StringKind kind) {
  switch (kind) {
    case StringKind::Scene:
    case StringKind::Heading:
    case StringKind::Caption:
    case StringKind::Branch:
    case StringKind::Roll:
    case StringKind::Slide:
    case StringKind::Credit:
      return true;
    default:
      return false;
  }
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + Quoted(item);
  return out;
}

// The items of `a` that `b` lacks (both sorted).
std::vector<std::string> Missing(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// The "$" marks of an answer, each with the byte after it, sorted.
std::vector<std::string> NameMarks(std::string_view answer) {
  std::vector<std::string> marks;
  for (size_t p = answer.find('$'); p != std::string_view::npos; p = answer.find('$', p + 2))
    marks.emplace_back(answer.substr(p, 2));
  std::sort(marks.begin(), marks.end());
  return marks;
}

}  // namespace

std::string_view KindName(StringKind kind) {
  switch (kind) {
    case StringKind::Text:
      return "text";
    case StringKind::Name:
      return "name";
    case StringKind::Choice:
      return "choice";
    case StringKind::Label:
      return "label";
    case StringKind::Title:
      return "title";
    case StringKind::Card1:
      return "card1";
    case StringKind::Card2:
      return "card2";
    case StringKind::Scene:
      return "scene";
    case StringKind::Heading:
      return "heading";
    case StringKind::Caption:
      return "caption";
    case StringKind::Branch:
      return "branch";
    case StringKind::Roll:
      return "roll";
    case StringKind::Slide:
      return "slide";
    case StringKind::Credit:
      return "credit";
  }
  return "";
}

std::optional<DecodedScript> DecodeScript(ByteSpan entry, std::string* error) {
  DecodedScript script;
  const std::string_view bytes(reinterpret_cast<const char*>(entry.data()), entry.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = std::min(bytes.find('\0', pos), bytes.size());
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    auto utf8 = vellum::Cp932ToUtf8(line);
    if (!utf8) {
      if (error)
        *error = "line " + std::to_string(script.cp932.size() + 1) +
                 " does not convert from Shift-JIS (CP932)";
      return std::nullopt;
    }
    script.cp932.emplace_back(line);
    script.utf8.push_back(std::move(*utf8));
  }
  return script;
}

std::vector<ScriptString> FindScriptStrings(const DecodedScript& script, ScriptRole role) {
  switch (role) {
    case ScriptRole::Scenario:
      return ScenarioStrings(script);
    case ScriptRole::ClickMaps:
      return ClickMapStrings(script);
    case ScriptRole::RecollectionList:
      return RecollectionListStrings(script);
    case ScriptRole::Viewer:
      return ViewerStrings(script);
    case ScriptRole::BranchTree:
      return BranchTreeStrings(script);
    case ScriptRole::StaffRoll:
      return StaffRollStrings(script);
    case ScriptRole::SlideShow:
      return SlideShowStrings(script);
    case ScriptRole::CreditColumn:
      return CreditColumnStrings(script);
    case ScriptRole::Data:
      return {};
  }
  return {};
}

Bytes BuildTranslatedScript(const DecodedScript& script, const std::vector<ScriptString>& strings,
                            const std::vector<std::optional<std::string>>& translation) {
  // The strings of each line, in order, and whether one of them changes.
  std::vector<std::vector<size_t>> onLine(script.utf8.size());
  std::vector<bool> changed(script.utf8.size(), false);
  for (size_t k = 0; k < strings.size(); ++k) {
    const size_t index = size_t(strings[k].line - 1);
    if (index >= script.utf8.size()) continue;
    onLine[index].push_back(k);
    // A translation equal to the original leaves the line as written (an
    // answer's conditions where they stood).
    if (k < translation.size() && translation[k] && *translation[k] != strings[k].text)
      changed[index] = true;
  }
  Bytes out(vellum::kUtf8ScriptDeclaration.begin(), vellum::kUtf8ScriptDeclaration.end());
  out.push_back(0);
  auto append = [&out](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
  for (size_t i = 0; i < script.utf8.size(); ++i) {
    if (changed[i]) {
      for (size_t k : onLine[i]) {
        const ScriptString& s = strings[k];
        append(s.before);
        append(k < translation.size() && translation[k] ? *translation[k] : s.text);
        append(s.after);
      }
    } else {
      append(script.utf8[i]);
    }
    out.push_back(0);
  }
  return out;
}

std::vector<std::string> TextMarkup(std::string_view utf8Line) { return ScanText(utf8Line).markup; }

std::vector<TranslationProblem> AssessTranslation(const ScriptString& string,
                                                  std::string_view translation) {
  const StringKind kind = string.kind;
  const std::string_view original = string.text;
  std::vector<TranslationProblem> problems;
  auto unusable = [&](std::string text) { problems.push_back({true, std::move(text)}); };
  auto note = [&](std::string text) { problems.push_back({false, std::move(text)}); };
  auto tooLong = [&](size_t limit, const char* what) {
    if (translation.size() > limit)
      note("is " + std::to_string(translation.size()) + " bytes long; " + what + " " +
           std::to_string(limit));
  };

  if (!vellum::IsWellFormedUtf8(translation)) {
    unusable("is not well-formed UTF-8");
    return problems;
  }
  if (translation.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) {
    unusable("holds a line break, which would end the script line");
    return problems;
  }
  switch (kind) {
    case StringKind::Text: {
      // These first bytes make a line a command, a label, a wait, ...
      if (std::string_view("!:;{}>*@\\~+=").find(translation[0]) != std::string_view::npos)
        unusable("begins with " + Quoted(translation.substr(0, 1)) +
                 ", which would not be read as text");
      const auto want = TextMarkup(original), have = TextMarkup(translation);
      const auto lost = Missing(want, have), added = Missing(have, want);
      if (!lost.empty()) note("lacks the markup " + Joined(lost) + " of the original");
      if (!added.empty()) note("adds the markup " + Joined(added) + " that the original lacks");
      break;
    }
    case StringKind::Name:
      tooLong(kMaxNameBytes, "the name plate takes");
      if (translation.size() <= kMaxNameBytes) tooLong(kMaxSavedNameBytes, "a save keeps");
      break;
    case StringKind::Choice:
      if (translation.find('(') != std::string_view::npos)
        unusable("holds '(', which starts a condition in an answer");
      {
        // "$" and the byte after it put in a string variable.
        const auto want = NameMarks(original), have = NameMarks(translation);
        const auto lost = Missing(want, have), added = Missing(have, want);
        if (!lost.empty()) note("lacks " + Joined(lost) + " of the original");
        if (!added.empty())
          note("adds " + Joined(added) + ": '$' and the character after it put in a name");
      }
      tooLong(kMaxChoiceBytes, "the choice box takes");
      break;
    case StringKind::Label:
      if (translation.find(',') != std::string_view::npos)
        unusable("holds ',', which ends a click-map label");
      if (IsLightingMark(translation))
        unusable("begins with " + Quoted(translation.substr(0, 1)) +
                 ", which makes the entry light up without a label");
      tooLong(kMaxChoiceBytes, "a click-map label takes");
      break;
    case StringKind::Title:
      tooLong(kMaxTitleBytes, "a save keeps");
      break;
    case StringKind::Card1:
      if (translation.find(',') != std::string_view::npos) {
        unusable("holds ',', which would end the card's first line there");
      } else if (string.after.starts_with(",")) {
        // The comma before the second line must stay within the bytes the
        // card looks at.
        if (translation.size() >= kMaxCardBytes)
          unusable("is " + std::to_string(translation.size()) +
                   " bytes long; the card finds the comma before its second line only in its "
                   "first " +
                   std::to_string(kMaxCardBytes) + " bytes, so 49 at most");
      } else {
        tooLong(kMaxCardBytes, "the card shows");
      }
      break;
    case StringKind::Card2:
    case StringKind::Heading:
    case StringKind::Caption:
      break;
    case StringKind::Scene:
      if (translation.find(',') != std::string_view::npos)
        unusable("holds ',', which ends a scene's text in the recollection list");
      if (translation[0] == ':' || translation[0] == '*')
        unusable("begins with " + Quoted(translation.substr(0, 1)) +
                 ", which would make the line a tab's label or a heading");
      break;
    case StringKind::Branch:
      if (translation.find(',') != std::string_view::npos)
        unusable("holds ',', which ends a branch's name");
      if (translation[0] == ' ')
        unusable("begins with a blank, which would move the branch a level down");
      break;
    case StringKind::Roll:
      if (std::string_view("{}@").find(translation[0]) != std::string_view::npos)
        unusable("begins with " + Quoted(translation.substr(0, 1)) +
                 ", which would not be read as text");
      break;
    case StringKind::Slide:
      if (translation[0] == '*' || translation[0] == '@')
        unusable("begins with " + Quoted(translation.substr(0, 1)) +
                 ", which would not be read as text");
      break;
    case StringKind::Credit:
      if ((string.before + std::string(translation))[0] == '*')
        unusable("begins with '*', which would end the credits there");
      break;
  }
  if (IsDataKind(kind)) {
    // The modes read a data script's line only so far.
    const size_t lineBytes = string.before.size() + translation.size() + string.after.size();
    if (lineBytes > kMaxDataLineBytes) {
      const std::string why = "makes the line " + std::to_string(lineBytes) +
                              " bytes long; the game reads " + std::to_string(kMaxDataLineBytes);
      if (kind == StringKind::Scene)
        unusable(why + ", and the scene's label would be lost");
      else
        note(why);
    }
  }
  return problems;
}

}  // namespace vlmtool
