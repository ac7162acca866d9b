/*
 * Converts script entries between NUL-ended lines and UTF-8 text. Both strict directions look at
 * the first line before anything else: the declaration turns CP932 conversion off, and lines are
 * then only checked and copied. They give up at the first line they cannot keep, while
 * ScriptLinesToUtf8 substitutes and goes on. The entry side is un-negated throughout, so
 * NegateScriptBytes runs before a stored entry is read here and after one is built for storing.
 */
#include "archive/script_text.h"

#include <cctype>

#include "common/text_encoding.h"

namespace vellum {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string LineMessage(size_t lineNumber, const char* what) {
  return "line " + std::to_string(lineNumber) + " " + what;
}

}  // namespace

bool IsUtf8ScriptEntry(ByteSpan lines) {
  const std::string_view bytes(reinterpret_cast<const char*>(lines.data()), lines.size());
  // Without a NUL, find gives npos and substr takes the whole entry. The whole line is compared,
  // so one trailing space already makes it an ordinary CP932 script.
  return bytes.substr(0, bytes.find('\0')) == kUtf8ScriptDeclaration;
}

std::optional<std::string> DeclaredLanguage(ByteSpan lines) {
  if (!IsUtf8ScriptEntry(lines)) return std::nullopt;
  std::string_view bytes(reinterpret_cast<const char*>(lines.data()), lines.size());
  // The declaration alone, without its NUL: no second line.
  if (bytes.size() <= kUtf8ScriptDeclaration.size()) return std::nullopt;
  // The extra byte is the NUL: the first line matched exactly and the entry is longer than it.
  bytes.remove_prefix(kUtf8ScriptDeclaration.size() + 1);
  constexpr std::string_view kLanguage = ";language ";
  const size_t end = bytes.find('\0');
  // The tag line must have its own NUL; one cut short by the end of the entry names no language.
  if (end == std::string_view::npos || !bytes.starts_with(kLanguage)) return std::nullopt;
  // For ";language en" the NUL is at 12 and the prefix is 10 long, which leaves the two characters
  // "en".
  const std::string_view tag = bytes.substr(kLanguage.size(), end - kLanguage.size());
  if (tag.empty() || tag.size() > 35) return std::nullopt;
  for (char c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
  return std::string(tag);
}

std::optional<Bytes> ScriptTextToEntry(std::string_view utf8, std::string* error) {
  // The mark goes first, or a declaration behind it would not match.
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  std::string_view firstLine = utf8.substr(0, utf8.find('\n'));
  if (firstLine.ends_with('\r')) firstLine.remove_suffix(1);
  const bool keepUtf8 = firstLine == kUtf8ScriptDeclaration;
  Bytes entry;
  // The extra byte is for the NUL of a last line that has no LF to replace.
  entry.reserve(utf8.size() + 1);
  size_t lineNumber = 0;
  while (!utf8.empty()) {
    ++lineNumber;
    size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    // "a\nb" gives two lines and "a\n" one, since nothing is left after its LF; "a\n\n" gives a
    // second, empty line.
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) {
      SetError(error, LineMessage(lineNumber, "holds a NUL byte"));
      return std::nullopt;
    }
    if (line.find('\r') != std::string_view::npos) {
      SetError(error, LineMessage(lineNumber, "holds a CR that does not end it"));
      return std::nullopt;
    }
    if (keepUtf8) {
      if (!IsWellFormedUtf8(line)) {
        SetError(error, LineMessage(lineNumber, "is not well-formed UTF-8"));
        return std::nullopt;
      }
      entry.insert(entry.end(), line.begin(), line.end());
      entry.push_back(0);
      continue;
    }
    auto cp932 = Utf8ToCp932(line);
    if (!cp932) {
      SetError(error, LineMessage(lineNumber, "does not convert to Shift-JIS (CP932)"));
      return std::nullopt;
    }
    entry.insert(entry.end(), cp932->begin(), cp932->end());
    entry.push_back(0);
  }
  return entry;
}

std::optional<std::string> ScriptEntryToText(ByteSpan lines, std::string* error) {
  const bool keepUtf8 = IsUtf8ScriptEntry(lines);
  std::string text;
  // Two-byte characters mostly become three bytes; this is only a first guess, and the string
  // grows when half-width katakana (one byte to three) exceed it.
  text.reserve(lines.size() * 3 / 2);
  size_t lineNumber = 0;
  size_t pos = 0;
  while (pos < lines.size()) {
    ++lineNumber;
    size_t end = pos;
    while (end < lines.size() && lines[end] != 0) ++end;
    std::string_view line(reinterpret_cast<const char*>(lines.data()) + pos, end - pos);
    pos = end + 1;  // past the NUL (or past the end for an unterminated last line)
    // Checking raw bytes is enough: CP932 trail bytes start at 0x40, so a CR or LF value is never
    // half of a character.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      SetError(error, LineMessage(lineNumber, "holds a CR or LF byte"));
      return std::nullopt;
    }
    if (keepUtf8) {
      if (!IsWellFormedUtf8(line)) {
        SetError(error, LineMessage(lineNumber, "is not well-formed UTF-8"));
        return std::nullopt;
      }
      text += line;
      text += '\n';
      continue;
    }
    auto utf8 = Cp932ToUtf8(line);
    if (!utf8) {
      SetError(error, LineMessage(lineNumber, "does not convert from Shift-JIS (CP932)"));
      return std::nullopt;
    }
    text += *utf8;
    text += '\n';
  }
  return text;
}

Bytes ScriptLinesToUtf8(ByteSpan lines) {
  Bytes out;
  out.reserve(lines.size() * 3 / 2);
  size_t pos = 0;
  while (pos < lines.size()) {
    size_t end = pos;
    while (end < lines.size() && lines[end] != 0) ++end;
    // Each line is converted alone, so a stray lead byte at its end cannot swallow the NUL that
    // follows.
    const std::string utf8 = Cp932ToUtf8Lossy(
        std::string_view(reinterpret_cast<const char*>(lines.data()) + pos, end - pos));
    out.insert(out.end(), utf8.begin(), utf8.end());
    // An unterminated last line stays unterminated.
    if (end < lines.size()) out.push_back(0);
    pos = end + 1;
  }
  return out;
}

void NegateScriptBytes(std::span<uint8_t> bytes) {
  // 65 becomes 191 and 191 becomes 65 again; 0 gives 256, which the cast wraps to 0, so NULs are
  // the same in both forms.
  for (uint8_t& b : bytes) b = uint8_t(256 - b);
}

}  // namespace vellum
