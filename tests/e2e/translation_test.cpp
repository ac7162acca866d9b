// A translated game: the original's scripts beside a patch archive whose
// scripts declare UTF-8, played headless. The text is set proportionally
// with word wrap, saves remember the translation, and the original plays
// as it always did.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "persist/save_slots.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/page_grid.h"
#include "text/plain_text.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// The original's script, in Japanese.
const Scripts kOriginal{{"main",
                         "!S000=0\n"
                         "*title 第一話\n"
                         ">小春\n"
                         "「あっ、いたいた！」\n"
                         "\\\n"
                         "二ページ目\n"
                         "\\\n"}};

// A game folder with the original's script and a patch translating it.
void AddPatch(Game& game, const std::string& translated) {
  PackScripts(game.Dir(), {{"main", ";encoding utf-8\n" + translated}}, "vg_data2.vlm");
}

// The text rows of the message window (rows 1..6) as the dump has them.
std::vector<std::string> TextRows(const Json& dump) {
  std::vector<std::string> rows;
  for (size_t row = 1; row <= 6; ++row)
    if (!dump["page"][row].string.empty()) rows.push_back(dump["page"][row].string);
  return rows;
}

std::string Join(const std::vector<std::string>& rows, const std::string& with) {
  std::string joined;
  for (const std::string& row : rows) joined += (joined.empty() ? "" : with) + row;
  return joined;
}

TEST(Translation, WordWrapBreaksAtSpacesAndKeepsEveryWordWhole) {
  const std::string longWord(150, 'm');
  struct Case {
    const char* what;
    std::string line;      // as the script has it
    std::string expected;  // the text as typed, names put in
    bool oneWord;          // a word wider than a row: broken inside
    std::string settings;
  };
  const Case cases[] = {
      {"spaces",
       "It was the last week of summer vacation. The shopping street, dyed in the colours of the "
       "sunset, was a little quieter than usual.",
       "It was the last week of summer vacation. The shopping street, dyed in the colours of the "
       "sunset, was a little quieter than usual.",
       false, ""},
      {"a word longer than a row", longWord, longWord, true, ""},
      {"a name put in mid-line",
       "\"Hey, there you are! Come on, ＄１, walk with me for a bit, will you? The sun is going down.\"",
       "\"Hey, there you are! Come on, Koichi, walk with me for a bit, will you? The sun is going "
       "down.\"",
       false, "Name2=Koichi\n"},
      {"a Japanese name in English text",
       "Come on, ＄１, walk with me for a bit, will you? The sun is going down over the hill.",
       "Come on, 航一, walk with me for a bit, will you? The sun is going down over the hill.", false,
       ""},
      {"punctuation at a row's end",
       "Wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait. "
       "Stop.",
       "Wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait, wait. "
       "Stop.",
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game(kOriginal);
    AddPatch(game, "!S000=0\n" + c.line + "\n\\\n");
    game.AddSettings(c.settings);
    RunResult r = game.Play(DumpLine(game, 9000, "page") + "9100 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json page = Dump(game, "page");
    EXPECT_TRUE(page["translated"].boolean);
    EXPECT_EQ(page["TextWait"].Int(), 1) << "the page is typed out";
    const std::vector<std::string> rows = TextRows(page);
    ASSERT_GE(rows.size(), 2u) << "the line should take more than one row";
    for (const std::string& row : rows) {
      EXPECT_NE(row.front(), ' ') << row;
      EXPECT_EQ(std::string(",.!?").find(row.front()), std::string::npos) << row;
    }
    EXPECT_EQ(Join(rows, c.oneWord ? "" : " "), c.expected);
  }
}

TEST(Translation, APageLooksAsItsLinesSetInTheLanguagesFace) {
  Game game(kOriginal);
  const std::string line =
      "It was the last week of summer vacation. Koharu waved from the sweet shop, 航一 in tow.";
  AddPatch(game, "!S000=0\n" + line + "\n\\\n");
  RunResult r = game.Play(ShotLine(game, 4000, "page") + DumpLine(game, 4000, "page") + "4100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> rows = TextRows(Dump(game, "page"));
  ASSERT_EQ(rows.size(), 2u);

  // The same rows drawn by hand: the face fontconfig gives English, the
  // Japanese one behind it, each character at its advance and kerning.
  vellum::FontLocator fonts;
  std::string error;
  auto latin = fonts.ResolveForLanguage("", "en");
  auto japanese = fonts.Resolve(vellum::kDefaultFaceName, &error);
  ASSERT_TRUE(latin && japanese) << error;
  auto primary = vellum::FreeTypeRasteriser::Open(latin->regular, nullptr, &error);
  auto fallback = vellum::FreeTypeRasteriser::Open(japanese->regular, nullptr, &error);
  ASSERT_TRUE(primary && fallback) << error;
  vellum::GlyphRenderer glyphs(
      std::make_unique<vellum::FallbackRasteriser>(std::move(primary), std::move(fallback)), {});
  glyphs.SetCodec(vellum::TextCodec::Utf8);
  glyphs.PrepareGlyphSet({});
  glyphs.SetTextColour(0);
  vellum::Picture expected(800, 600);
  expected.Fill(0x000000);
  for (size_t row = 0; row < rows.size(); ++row) {
    int pen = 0;
    std::string previous;
    for (size_t i = 0; i < rows[row].size();) {
      const size_t n = size_t(vellum::Utf8CharLength(uint8_t(rows[row][i])));
      const std::string character = rows[row].substr(i, n);
      if (!previous.empty()) pen += glyphs.Kerning(previous, character);
      glyphs.PrepareGlyph(character);
      glyphs.DrawGlyph(expected,
                       vellum::PageGrid::CellX(0, false) + vellum::PageGrid::ProportionalIndent(false) + pen,
                       vellum::PageGrid::CellY(int(row) + 1, false));
      pen += glyphs.Advance(character);
      previous = character;
      i += n;
    }
  }
  const vellum::Picture shot = ReadScreenshot(game.File("page.png"));
  int differing = 0;
  for (int y = 480; y < 600; ++y)
    for (int x = 0; x < 800; ++x) differing += shot.PixelAt(x, y) != expected.PixelAt(x, y);
  EXPECT_EQ(differing, 0);
}

// Slot 1 saved and loaded through the save/load dialog (S or L, then Enter
// on its first row).
constexpr const char* kSave = "1500 key S\n1600 key Enter\n";
constexpr const char* kLoad = "1500 key L\n1600 key Enter\n";

TEST(Translation, ASaveRemembersTheTranslationAndIsRefusedWithoutIt) {
  Game game(kOriginal);
  AddPatch(game, "!S000=0\n*title Chapter One: The Town at Dusk\n>Koharu\n\"There you are!\"\n\\\n"
                 "Page two.\n\\\n");
  RunResult r = game.Play(std::string(kSave) + "3000 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto bytes = vellum::ReadWholeFile(game.Dir() / "save" / "save01.dat");
  ASSERT_TRUE(bytes);
  auto slot = vellum::DecodeSlot(*bytes, nullptr);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->state[vellum::kStTranslated], 1);
  // The title in UTF-8, cut on a character boundary within its field.
  EXPECT_NE(slot->headerText.find("Chapter One: The Town at Dusk"), std::string::npos);

  const std::string load = kLoad;
  r = game.Play(load + DumpLine(game, 4000, "with") + "4100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "with")["messages"].array.size(), 0u) << r.err;

  // Without the patch the same slot is refused, with the reason.
  fs::remove(game.Dir() / "vg_data2.vlm");
  r = game.Play(load + "2000 answer ok\n" + DumpLine(game, 4000, "without") + "4100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("it was saved with a translation"), std::string::npos) << r.err;
  const Json without = Dump(game, "without");
  ASSERT_GE(without["messages"].array.size(), 1u);
  EXPECT_FALSE(without["translated"].boolean);
}

TEST(Translation, ASaveOfTheOriginalIsRefusedByTheTranslation) {
  Game game(kOriginal);
  RunResult r = game.Play(std::string(kSave) + "3000 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  AddPatch(game, "!S000=0\nHello.\n\\\n");
  r = game.Play(std::string(kLoad) + "2000 answer ok\n4100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("it was saved without the translation"), std::string::npos) << r.err;
}

TEST(Translation, AnAnswerStandsInTheMiddleOfItsButton) {
  // Buttons 400 wide from x 200: an answer of 30 bytes is far narrower
  // than 30 cells of 13 pixels.
  constexpr vellum::Colour kButton = 0x806040, kButtonShown = 0x7F5F3F;
  Game game(kOriginal);
  game.AddPictures({{"sys_sw", ButtonSheet(400, 40, kButton)}, {"sys_sw2", ButtonSheet(400, 40, kButton)}});
  AddPatch(game, "!S000=0\n*select\n{Make a wish on a shooting star\n!V001=1\n{Look away\n!V001=2\n}\n");
  RunResult r = game.Play(ShotLine(game, 300, "box") + "400 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vellum::Picture shot = ReadScreenshot(game.File("box.png"));
  // Top 190 − 21·2 = 148, rows 42 apart.
  for (int top : {148, 190}) {
    SCOPED_TRACE(top);
    int left = 800, right = -1;
    for (int y = top; y < top + 40; ++y)
      for (int x = 0; x < 800; ++x)
        if (shot.PixelAt(x, y) != kButtonShown && shot.PixelAt(x, y) != 0u) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, left) << "the answer is drawn";
    EXPECT_GE(left, 200);
    EXPECT_LT(right, 600);
    // Centred by the pen's run, as a title card is; the ink of a cell sits
    // a little right of its pen position.
    EXPECT_NEAR(left - 200, 599 - right, 14);
  }
}

TEST(Translation, ThePatchsTableGivesThePlayersOwnWords) {
  Game game(kOriginal);
  PackScripts(game.Dir(),
              {{"main", ";encoding utf-8\n!S000=0\nHello.\n\\\n"},
               {"MESSAGES", ";encoding utf-8\n"
                            "# the close question\n"
                            "ゲームを終了しますか？\tQuit the game?\n"
                            "確認\tConfirm\n"
                            "おはよう\tMorning\n"}},
              "vg_data2.vlm");
  RunResult r = game.Play(At(0, "answer cancel") + At(1000, "close") +
                              DumpLine(game, 2000, "asked") + At(2100, "quit"),
                          {"--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json asked = Dump(game, "asked");
  ASSERT_EQ(asked["messages"].array.size(), 1u);
  EXPECT_EQ(asked["messages"][0]["text"].string, "Quit the game?");
  // A line of the table the player has no text for is named, and skipped.
  EXPECT_NE(r.err.find("MESSAGES: line 5: the player shows no text \"おはよう\""),
            std::string::npos)
      << r.err;
}

// A title card and a slide show of a translation: each line in the
// language's face (the card's Mincho behind it), the card's first line a
// size smaller than its bytes ask for, since at that size it would not fit
// its 640 pixels.
TEST(Translation, TitleCardsAndSlideShowsAreSetInTheLanguagesFace) {
  Game game(
      {{"main", "*subtitle 第一話,夕暮れの町\n*roll SLIDES\n"},
       {"SLIDES", "*WIN 100,100,700,300\n*CENTER XY\n夜空の下で\n*PUT 0\n*RESET\n*WAIT 30\n"}});
  const std::string first = "Chapter One", second = "The Town at Dusk",
                    slide = "Under the night sky";
  PackScripts(game.Dir(),
              {{"main", ";encoding utf-8\n*subtitle " + first + "," + second + "\n*roll SLIDES\n"},
               {"SLIDES", ";encoding utf-8\n*WIN 100,100,700,300\n*CENTER XY\n" + slide +
                              "\n*PUT 0\n*RESET\n*WAIT 30\n"}},
              "vg_data2.vlm");
  // The card's lines are whole at 3.5 s; it holds until about 4.4 s, and
  // the slide is up at once after it.
  RunResult r = game.Play(ShotLine(game, 3500, "card") + ShotLine(game, 5500, "slide") +
                          DumpLine(game, 5500, "slide") + At(5600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto mincho = TranslationFace(vellum::kDefaultFaceName);
  ASSERT_TRUE(mincho) << "no face for English or Japanese";
  using vellum::PlainFont;
  const vellum::Picture card = ReadScreenshot(game.File("card.png"));
  vellum::Picture ink(800, 600);
  const PlainFont largest{mincho.get(), 72, true, vellum::TextCodec::Utf8};
  ASSERT_GT(vellum::PlainTextWidth(largest, first), 640) << "the case needs a line too wide";
  struct Line {
    std::string text;
    int points, area, y;
  };
  for (const Line& line : {Line{first, 48, 640, 120}, Line{second, 48, 800, 260}}) {
    SCOPED_TRACE(line.text);
    const PlainFont font{mincho.get(), line.points, true, vellum::TextCodec::Utf8};
    const int width = vellum::PlainTextWidth(font, line.text);
    ASSERT_LE(width, line.area);
    ink.Fill(0);
    vellum::DrawPlainText(ink, font, line.text, (line.area - width) / 2, line.y, 0xFFFFFF);
    EXPECT_EQ(InkMismatches(card, ink, {0, line.y, 800, vellum::PlainLineHeight(font)}, 0xFFFFFF),
              0);
  }

  // The slide's line, white over its black shadow, centred in the window.
  const Json dump = Dump(game, "slide");
  ASSERT_EQ(dump["roll"]["text"].array.size(), 1u);
  EXPECT_EQ(dump["roll"]["text"][0].string, slide);
  const PlainFont font{mincho.get(), vellum::PointsForCellHeight(*mincho, 32, false), false,
                       vellum::TextCodec::Utf8};
  ink.Fill(0);
  vellum::DrawPlainText(ink, font, slide, 100 + (600 - vellum::PlainTextWidth(font, slide)) / 2,
                        100 + (200 - 32) / 2, 0xFFFFFF);
  EXPECT_EQ(
      InkMismatches(ReadScreenshot(game.File("slide.png")), ink, {100, 100, 600, 200}, 0xFFFFFF),
      0);
}

// A scene replayed from the viewer of a translation: the scene's title as
// the translator wrote it (not in capitals), and the names the viewer puts
// into $0..$6 in the translation's UTF-8.
TEST(Translation, TheViewersSceneReplayKeepsTitlesAndNamesInTheTranslation) {
  const std::string view =
      ":SCENE\nTYPE:1\nSET:1\nTHM_SIZE:160,120\n1:40,40\n"
      "EXIT:700,540,790,580\n}\n{\n1:5,rp,";
  Game game({{"main", "!E005=1\n*viewer SCENE\n"},
             {"view", view + "思い出\n}\n"},
             {"RP", "ねえ、＄１。\n\\\n"}});
  PackScripts(game.Dir(),
              {{"view", ";encoding utf-8\n" + view + "A Riverside Memory\n}\n"},
               {"RP", ";encoding utf-8\nHey, ＄１.\n\\\n"}},
              "vg_data2.vlm");
  RunResult r =
      game.Play(At(1000, "move 120 100") + DumpLine(game, 1100, "page") +
                At(1200, "click 120 100") + DumpLine(game, 3000, "scene") + At(3100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "page")["viewer"]["caption"].string, "A Riverside Memory");
  const Json scene = Dump(game, "scene");
  EXPECT_EQ(scene["ReplayFlag"].Int(), 1);
  EXPECT_EQ(scene["ScriptName"].string, "RP");
  EXPECT_EQ(scene["page"][1].string, "Hey, 航一.");
}

}  // namespace
}  // namespace e2e
