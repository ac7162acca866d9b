/*
 * Swaps the player's built-in Japanese strings for a translation's, with the Japanese text itself
 * as the lookup key. ParsePlayerTextTable turns a table's text into a map, keeping only keys
 * listed in kPlayerTexts; SetPlayerTextTable puts a map in use, and PlayerText reads that shared
 * map at each lookup. FormatPlayerTextTable goes the other way and writes a map out in the form
 * the parser reads.
 */
#include "text/player_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vellum {
namespace {

// Keys match byte for byte: the leading space of " 未登録" counts, and "OK" and the full-width "ＯＫ"
// are separate entries. The order here is also the order of the lines FormatPlayerTextTable
// writes.
constexpr std::array kPlayerTexts{
    // The strip and its two menus.
    "終了", "ロード", "セーブ", "テキスト", "設定", "タイトルへ戻る", "ゲーム終了", "シーンスキップ",
    "回想モード終了", "オートプレイ", "メッセージスキップ", "バックログ", "テキストウィンドウ消去",
    // The prompts over the picture, the notices and the message boxes.
    "タイトルへ戻りますか？", "クイックロードしますか？", "はい", "いいえ", "OK", "キャンセル",
    "セーブしました", "ロードします", "スクリーンショットを保存しました", "確認",
    "ゲームを終了しますか？", "セーブできませんでした。", "ロードできませんでした。",
    "セーブデータを書き込めませんでした。", "設定を書き込めませんでした。",
    "セーブデータが壊れています。\nセーブデータを初期化します。",
    // The save and load dialog.
    "スロット", "更新日時", "詳細", "ユーザーコメント", " 未登録", "コメント登録(最大全角15文字)",
    "削除", "閉じる",
    // The name dialog and the recollection slot's name.
    "名前の変更", "主人公の名前を入力してください（全角での最大文字数）", "苗字(4)", "名(4)",
    "デフォルト", "ＯＫ", "回想スロット", "回想スロットに名前を付けます（全角１８文字まで）"};

std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> table;
  return table;
}

bool IsPlayerText(const std::string& text) {
  return std::any_of(kPlayerTexts.begin(), kPlayerTexts.end(),
                     [&](const char* known) { return text == known; });
}

// "\n" and "\\" of a table's line; nullopt for any other backslash.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the escaped character, so the loop's own increment then moves past it. A
    // backslash at the very end has nothing to escape and fails the whole text.
    if (++i == text.size()) return std::nullopt;
    if (text[i] == 'n') out += '\n';
    else if (text[i] == '\\') out += '\\';
    else return std::nullopt;
  }
  return out;
}

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

}  // namespace

std::span<const char* const> PlayerTexts() { return kPlayerTexts; }

std::map<std::string, std::string> ParsePlayerTextTable(std::string_view text,
                                                        std::vector<std::string>* problems) {
  std::map<std::string, std::string> table;
  auto problem = [&](int line, const std::string& what) {
    if (problems) problems->push_back("line " + std::to_string(line) + ": " + what);
  };
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    // A NUL ends a line just as a newline does. The explicit length 2 keeps it in the set; a view
    // made from the literal alone would stop before it.
    size_t end = text.find_first_of(std::string_view("\n\0", 2), at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Counted before blank and comment lines are skipped, so reported numbers match the text as
    // given.
    ++lineNumber;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      problem(lineNumber, "no tab between the text and its replacement");
      continue;
    }
    // Only the first tab splits the line; later ones stay in the replacement. Unescaping must
    // precede the lookup, as kPlayerTexts holds real line breaks.
    auto original = Unescape(line.substr(0, tab));
    auto replacement = Unescape(line.substr(tab + 1));
    if (!original || !replacement) {
      problem(lineNumber, "a backslash that is not \\n or \\\\");
      continue;
    }
    if (!IsPlayerText(*original)) {
      problem(lineNumber, "the player shows no text \"" + *original + "\"");
      continue;
    }
    if (replacement->empty()) {
      problem(lineNumber, "an empty replacement");
      continue;
    }
    // When a text appears twice, the later line wins.
    table[*original] = std::move(*replacement);
  }
  return table;
}

std::string FormatPlayerTextTable(const std::map<std::string, std::string>& replacements,
                                  std::string_view language) {
  std::string out = ";encoding utf-8\n";
  if (!language.empty()) out += ";language " + std::string(language) + "\n";
  for (const char* text : kPlayerTexts) {
    auto it = replacements.find(text);
    if (it != replacements.end()) out += Escape(it->first) + "\t" + Escape(it->second) + "\n";
  }
  return out;
}

void SetPlayerTextTable(std::map<std::string, std::string> replacements) {
  Table() = std::move(replacements);
}

// Without a replacement the caller's own pointer comes back, so it lasts only as long as the
// argument does.
const char* PlayerText(const char* japanese) {
  const auto& table = Table();
  if (table.empty()) return japanese;
  auto it = table.find(japanese);
  return it == table.end() ? japanese : it->second.c_str();
}

std::string PlayerText(const std::string& japanese) { return PlayerText(japanese.c_str()); }

}  // namespace vellum
