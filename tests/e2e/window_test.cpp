// The message window end to end: a story typed into the window and into
// full-screen text mode, the click-wait icon, ruby and the closing fade,
// checked on screenshots of headless runs.
//
// The first idle pass (t = 0) loads "main"; every later pass, 30 ms apart,
// is one interpreter step, and a typed character ends its step. A
// screenshot at time T is taken at the first pump at or after T, before
// that pump's timer tick and idle pass; a blocking fade pumps too, so a
// screenshot can fall in the middle of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "e2e/harness.h"
#include "graphics/picture.h"
#include "graphics/picture_encoder.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using vellum::Rect;
using Scripts = std::map<std::string, std::string>;

constexpr Colour kScene = 0x404040;  // gra S444: each digit × 16
constexpr Colour kFrame = 0xC04020;  // the window's colour, at mask 128
constexpr Rect kWindow{16, 454, 640, 136};

// Per channel: (scene × 127 + frame × 128) / 256.
Colour WindowOverScene() {
  Colour out = 0;
  for (int shift : {0, 8, 16})
    out |= Colour(((kScene >> shift & 0xFF) * 127 + (kFrame >> shift & 0xFF) * 128) >> 8) << shift;
  return out;
}

// Click-icon frame k is a solid grey; its mask is 255, which leaves
// colour × 255 / 256.
Colour IconFrame(int k) {
  const Colour grey = 0x10 * Colour(k + 4);
  const Colour shown = (grey * 255) >> 8;
  return shown << 16 | shown << 8 | shown;
}

// The window pictures go into the game's picture archive.
void AddWindowPictures(const Game& game) {
  Picture tw(640, 272);
  tw.FillRect({0, 0, 640, 136}, kFrame);
  tw.FillRect({0, 136, 640, 136}, 0x808080);
  Picture clickw(192, 48);
  for (int k = 0; k < 8; ++k) clickw.FillRect({24 * k, 0, 24, 24}, 0x101010 * Colour(k + 4));
  clickw.FillRect({0, 24, 192, 24}, 0xFFFFFF);
  std::vector<vellum::ArchiveEntry> entries{{"SYS_TW", vellum::EncodePackedPicture(tw)},
                                            {"SYS_CLICKW", vellum::EncodePackedPicture(clickw)}};
  vellum::WriteFileAtomic(game.File("vg_gra.vlm"), vellum::BuildDataArchive(entries));
}

// Screenshots at the given times, in order, with a left click at
// `clickAt` (when not negative) in the middle of the picture.
std::vector<Picture> ShotsAt(Game& game, const std::vector<int>& times, int clickAt = -1) {
  std::string input;
  for (size_t i = 0; i < times.size(); ++i) {
    if (clickAt >= 0 && clickAt <= times[i] && (i == 0 || clickAt > times[i - 1]))
      input += std::to_string(clickAt) + " click 400 300\n";
    input += std::to_string(times[i]) + " screenshot " +
             game.File("s" + std::to_string(i) + ".png").string() + "\n";
  }
  input += std::to_string(times.back() + 100) + " quit\n";
  RunResult r = game.Play(input);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<Picture> shots;
  for (size_t i = 0; i < times.size(); ++i)
    shots.push_back(ReadScreenshot(game.File("s" + std::to_string(i) + ".png")));
  return shots;
}

// The smallest rectangle holding every pixel in which two pictures differ.
Rect Difference(const Picture& a, const Picture& b) {
  Rect r;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelAt(x, y) != b.PixelAt(x, y)) r = vellum::Union(r, {x, y, 1, 1});
  return r;
}

// What typing a character changes on screen: its 24 × 28 cell and the
// column right of it, where the drop shadow (drawn one pixel right) ends.
Rect TypedCell(int x, int y) { return {x, y, 25, 28}; }

bool Within(const Rect& inner, const Rect& outer) {
  return !inner.Empty() && vellum::Intersect(inner, outer) == inner;
}

// Whether the area holds text ink: a pixel near white in every channel (a
// glyph blended at full mask reaches 254, not 255).
bool Inked(const Picture& p, const Rect& area) {
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x)
      if ((p.PixelAt(x, y) & 0xF0F0F0) == 0xF0F0F0) return true;
  return false;
}

// Whether any pixel of the area has the colour.
bool Holds(const Picture& p, const Rect& area, Colour c) {
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x)
      if (p.PixelAt(x, y) == c) return true;
  return false;
}

TEST(WindowText, AStoryIsTypedOneCellPerIdlePass) {
  Game game(Scripts{{"main",
                     "*gra S444\n"
                     ">真城\n"
                     "「あい」\n"
                     "\\\n"
                     "うえ\n"}});
  AddWindowPictures(game);
  // Step 1 (t = 30) shows the scene, opens the window, draws the name and
  // types 「; each later step types one more character; the page end comes
  // at t = 180. Ticks reach the pumps at 240, 300, 330, 390: icon frames 1,
  // 1, 2, 2. The click at 400 opens a new page and the step types う.
  const std::vector<Picture> s = ShotsAt(game, {45, 75, 105, 135, 200, 241, 301, 331, 421}, 400);
  EXPECT_EQ(s[0].PixelAt(400, 100), kScene);
  EXPECT_EQ(s[0].PixelAt(400, 520), WindowOverScene());
  EXPECT_FALSE(Holds(s[0], {0, 0, 800, 454}, WindowOverScene()));
  EXPECT_TRUE(Inked(s[0], {16, 485, 24, 28})) << "「 at column 0";
  EXPECT_TRUE(Inked(s[0], {40, 456, 50, 28})) << "the name, centred on x = 66";
  EXPECT_TRUE(Within(Difference(s[0], s[1]), TypedCell(36, 485)));  // あ
  EXPECT_TRUE(Within(Difference(s[1], s[2]), TypedCell(56, 485)));  // い
  EXPECT_TRUE(Within(Difference(s[2], s[3]), TypedCell(76, 485)));  // 」
  EXPECT_TRUE(Difference(s[3], s[4]).Empty());
  EXPECT_TRUE(Within(Difference(s[4], s[5]), {620, 552, 24, 24}));
  EXPECT_EQ(s[5].PixelAt(632, 564), IconFrame(1));
  EXPECT_EQ(s[6].PixelAt(632, 564), IconFrame(1));
  EXPECT_EQ(s[7].PixelAt(632, 564), IconFrame(2));
  // The new page: the old text gone, う at the narration indent.
  EXPECT_TRUE(Within(Difference(s[0], s[8]), kWindow));
  EXPECT_FALSE(Inked(s[8], {16, 485, 24, 28}));
  EXPECT_TRUE(Inked(s[8], {36, 485, 24, 28}));
  EXPECT_EQ(s[8].PixelAt(632, 564), WindowOverScene()) << "the icon went with the page";
}

TEST(WindowText, FullScreenTextCoversTheDimmedScene) {
  Game game(Scripts{{"main", "*gra S444\n*mode 1\n全画面\n"}});
  AddWindowPictures(game);
  // Step 1 shows the scene and switches the mode through transition 6
  // (about 140 ms); the next steps type, from the top left corner without an
  // indent.
  const std::vector<Picture> s = ShotsAt(game, {165, 195, 225});
  const Colour dimmed = 0x202020;  // S008 = 8: half the scene
  EXPECT_EQ(s[0].PixelAt(400, 300), dimmed);
  EXPECT_EQ(s[0].PixelAt(400, 520), dimmed) << "no window in full-screen text mode";
  EXPECT_TRUE(Inked(s[0], {32, 32, 24, 28}));
  EXPECT_TRUE(Within(Difference(s[0], s[1]), TypedCell(60, 32)));
  EXPECT_TRUE(Within(Difference(s[1], s[2]), TypedCell(88, 32)));
}

TEST(WindowText, RubyStandsSmallAboveItsText) {
  Game game(Scripts{{"main", "あ<2 かんじ>漢字\n"}});
  AddWindowPictures(game);
  // Step 1 types あ (column 2); the ruby comes with the next step, before
  // 漢 at column 4: drawn white at x = 10·4 + 2 + 19, y = 453 + 22.
  const std::vector<Picture> s = ShotsAt(game, {45, 75});
  const Rect changed = Difference(s[0], s[1]);
  EXPECT_TRUE(Holds(s[1], {61, 475, 40, 10}, 0xFFFFFF));
  EXPECT_GE(changed.y, 475);
  EXPECT_GE(changed.x, 56);
}

TEST(WindowText, ClosingTheWindowFadesItOut) {
  Game game(Scripts{{"main", "*gra S444\nあ\n*win_close\n*sleep 3000\n"}});
  AddWindowPictures(game);
  // Step 3 (t = 90) starts the fade: 32 steps of 10 ms, over at 410.
  const std::vector<Picture> s = ShotsAt(game, {75, 250, 420});
  const Colour before = s[0].PixelAt(400, 520), middle = s[1].PixelAt(400, 520);
  EXPECT_EQ(before, WindowOverScene());
  for (int shift : {0, 8, 16}) {
    const int a = int(before >> shift & 0xFF), m = int(middle >> shift & 0xFF);
    const int b = int(kScene >> shift & 0xFF);
    if (std::abs(a - b) > 8) {
      EXPECT_GT(m, std::min(a, b) + 2) << shift;
      EXPECT_LT(m, std::max(a, b) - 2) << shift;
    }
  }
  Picture scene(800, 600);
  scene.Fill(kScene);
  EXPECT_EQ(s[2], scene);
}

// Each typed character repaints the whole picture area from the composed
// screen picture, so whatever was composed but not yet shown comes with it.
TEST(WindowText, AWindowOpenedByCommandShowsWithTheFirstCharacter) {
  Game game(Scripts{{"main", "*gra S444\n*win_open\nあいう\n"}});
  AddWindowPictures(game);
  // Step 1 shows the scene, opens the window (composed, not shown) and
  // types あ.
  const std::vector<Picture> s = ShotsAt(game, {45});
  EXPECT_EQ(s[0].PixelAt(400, 520), WindowOverScene());
  EXPECT_EQ(s[0].PixelAt(640, 460), WindowOverScene());
  EXPECT_EQ(s[0].PixelAt(400, 100), kScene);
}

TEST(WindowText, ALongSpeakerNameIsShownWhole) {
  // Twelve characters (24 bytes) centred on x = 66: the last ones stand at
  // x = 156 and 176, right of the area the name itself copies out.
  Game game(Scripts{{"main", "*gra S444\n>あいうえおかきくけこさし\nたち\n"}});
  AddWindowPictures(game);
  const std::vector<Picture> s = ShotsAt(game, {45});
  EXPECT_TRUE(Inked(s[0], {40, 456, 100, 28}));
  EXPECT_TRUE(Inked(s[0], {156, 456, 44, 28}));
}

TEST(WindowText, APictureShownWithoutTransitionComesWithTheNextCharacter) {
  // Transition 25 leaves the old frame on screen; the step that types い
  // after it shows the new scene.
  Game game(Scripts{{"main", "*gra S444\nあ\n*gra S0g0,25\nいう\n"}});
  AddWindowPictures(game);
  const std::vector<Picture> s = ShotsAt(game, {105});
  EXPECT_EQ(s[0].PixelAt(400, 100), 0x00FF00u);
  EXPECT_TRUE(Inked(s[0], {36, 485, 48, 28})) << "あ and い";
}

TEST(WindowText, PlainFullScreenGlyphsAreNotCutToTheSmallCell) {
  // FONTAA = 1 draws at 28 points in full-screen text mode: the descenders
  // of g and y reach below the 28-pixel cell at y = 32.
  Game game(Scripts{{"main", "*gra S444\n*mode 1\ngy\n"}});
  AddWindowPictures(game);
  game.AddSettings("FONTAA=1\n");
  const std::vector<Picture> s = ShotsAt(game, {165, 195});
  EXPECT_TRUE(Holds(s[1], {32, 32, 28, 28}, 0xFFFFFF));
  EXPECT_TRUE(Holds(s[1], {32, 60, 28, 10}, 0xFFFFFF));
}

}  // namespace
}  // namespace e2e
