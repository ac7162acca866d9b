#include "text/player_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vellum {
namespace {

TEST(PlayerText, ATableReplacesOnlyTheTextsItNamesAndSaysWhatItSkips) {
  const std::string table =
      ";encoding utf-8\r\n"
      "# the strip\r\n"
      "セーブ\tSave\r\n"
      "セーブデータが壊れています。\\nセーブデータを初期化します。\tThe saves are damaged.\\nThey "
      "will be reset.\n"
      "ロード Load\n"                    // 5: a space, not a tab
      "おはよう\tMorning\n"              // 6: no such text
      "削除\t\n"                         // 7: empty
      "閉じる\tC:\\Close\n"              // 8: a stray backslash
      "\n"
      "いいえ\tNo\\\\Never";
  std::vector<std::string> problems;
  auto parsed = ParsePlayerTextTable(table, &problems);
  EXPECT_EQ(parsed, (std::map<std::string, std::string>{
                        {"セーブ", "Save"},
                        {"セーブデータが壊れています。\nセーブデータを初期化します。",
                         "The saves are damaged.\nThey will be reset."},
                        {"いいえ", "No\\Never"}}));
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "line 5: no tab between the text and its replacement",
                          "line 6: the player shows no text \"おはよう\"",
                          "line 7: an empty replacement",
                          "line 8: a backslash that is not \\n or \\\\"}));

  // What the table says is what the player shows; the rest stays Japanese.
  SetPlayerTextTable(parsed);
  EXPECT_STREQ(PlayerText("セーブ"), "Save");
  EXPECT_STREQ(PlayerText("ロード"), "ロード");
  SetPlayerTextTable({});
  EXPECT_STREQ(PlayerText("セーブ"), "セーブ");

  // Written out and read back, with every text of the player's own.
  std::map<std::string, std::string> all;
  for (const char* text : PlayerTexts()) all[text] = std::string("[") + text + "]";
  problems.clear();
  EXPECT_EQ(ParsePlayerTextTable(FormatPlayerTextTable(all), &problems), all);
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace vellum
