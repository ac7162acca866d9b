// The backlog, the page history, the hidden window and the cover picture,
// played headless.
#include <gtest/gtest.h>

#include <cmath>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "graphics/picture_encoder.h"
#include "sound/pcm.h"
#include "sound/riff_wave.h"
#include "sound/wady_decoder.h"
#include "sound/wady_encoder.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;
using vellum::Colour;
using vellum::Picture;

// The backlog's pictures, each in one colour over a full mask.
constexpr Colour kBar = 0x2080C0;
// Bar, cursor, plain icon and lit icon each get a colour of their own, so a single pixel tells
// which of them was drawn there.
constexpr Colour kCursor = 0xC04020;
constexpr Colour kIcon = 0x20C040;
constexpr Colour kIconLit = 0xE0E040;
// The scene S444 and the same scaled by 40/256 under the backlog.
constexpr Colour kScene = 0x404040;
// 0x40 is 64, and 64 × 40 / 256 = 10 = 0x0A in each byte. InkRight relies on the flat scene: a
// pixel that differs from this one value is ink.
constexpr Colour kBackdrop = 0x0A0A0A;

// A colour blended through a full mask: each byte × 255 / 256.
Colour Through(Colour c) {
  // Each byte is scaled by itself and rounded down, so a nonzero byte loses exactly 1 and a zero
  // stays 0: 0x2080C0 becomes 0x1F7FBF. The tests compare exact pixels, so the rounding has to
  // match.
  Colour out = 0;
  for (int shift : {0, 8, 16}) out |= Colour(((c >> shift) & 0xFF) * 255 / 256) << shift;
  return out;
}

std::map<std::string, Picture> BacklogPictures() {
  // The bar carries its mask beside the colour, in columns 96 to 127, while the cursor below
  // carries its mask underneath, in rows 30 to 59. Only the 32 × 570 and 24 × 30 colour parts are
  // meant to show, and white lets them through in full.
  Picture bar(128, 570);
  bar.FillRect({0, 0, 32, 570}, kBar);
  bar.FillRect({96, 0, 32, 570}, 0xFFFFFF);
  Picture cursor(24, 60);
  cursor.FillRect({0, 0, 24, 30}, kCursor);
  cursor.FillRect({0, 30, 24, 30}, 0xFFFFFF);
  return {{"sys_bl_bar", bar},
          {"sys_bl_cur", cursor},
          {"sys_blVR", ButtonSheet(80, 18, kIcon)},
          {"sys_blVR2", ButtonSheet(80, 18, kIconLit)}};
}

// Pictures compared with the first differing pixel named.
::testing::AssertionResult SamePicture(const Picture& a, const Picture& b) {
  // Sizes are compared first because the loop below reads both pictures with the bounds of `a`.
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  int differing = 0, fx = -1, fy = -1;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelAt(x, y) != b.PixelAt(x, y) && differing++ == 0) {
        fx = x;
        fy = y;
      }
  if (differing == 0) return ::testing::AssertionSuccess();
  // Reached only with at least one difference, so fx and fy are no longer -1 when the two pixels
  // are read.
  return ::testing::AssertionFailure()
         << differing << " pixels differ, the first at (" << fx << ", " << fy << "): " << std::hex
         << a.PixelAt(fx, fy) << " against " << b.PixelAt(fx, fy);
}

std::string Xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Lines appear whole instead of typed: quicker, but the text then reaches
// the screen only with the next full repaint.
constexpr const char* kWholeLines = "Delay=1\n";

// A game with the backlog's pictures.
class Viewer {
 public:
  // `settings` is joined on as plain text after the volume line, so each setting passed in has to
  // end with its own newline.
  explicit Viewer(const std::string& main, const std::string& settings = "")
      : game_(Scripts{{"main", main}}) {
    game_.AddPictures(BacklogPictures());
    game_.AddSettings("Vol3=0\n" + settings);
  }
  Game& G() { return game_; }
  // Dump and Shot only build a line of the input script. The file exists once Play has run, and D
  // or S then finds it by the same name.
  std::string Dump(int t, const std::string& name) {
    return At(t, "dump " + game_.File(name + ".json").string());
  }
  std::string Shot(int t, const std::string& name) {
    return At(t, "screenshot " + game_.File(name + ".png").string());
  }
  // The quit at `end` is what finishes the run, so it has to come later than the last step of
  // `input`. A bad exit code is reported without stopping the test, and the checks that follow
  // still run.
  RunResult Play(const std::string& input, int end, const std::vector<std::string>& extra = {}) {
    RunResult r = game_.Play(input + At(end, "quit"), extra);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
  }
  Json D(const std::string& name) { return ReadDump(game_.File(name + ".json")); }
  Picture S(const std::string& name) { return ReadScreenshot(game_.File(name + ".png")); }

 private:
  Game game_;
};

// The rightmost column of the band of backlog row i (x 150..689) that is
// not the backdrop; -1 for an empty row.
int InkRight(const Picture& shot, int row) {
  // Row i covers y 10 + 19·i to 28 + 19·i, so row 27 starts at y 523. The columns stop at 689 to
  // keep out the bar, which the tests sample at x 700 and which would otherwise count as ink.
  int right = -1;
  for (int y = 10 + 19 * row; y < 10 + 19 * row + 19; ++y)
    for (int x = 150; x < 690; ++x)
      if (shot.PixelAt(x, y) != kBackdrop) right = std::max(right, x);
  return right;
}

std::string Lines(int count, const std::string& prefix, bool numbered) {
  // Numbered lines read prefix0, prefix1 and so on. Otherwise `prefix` is ignored and line i is i
  // + 1 letters H, which lets a screenshot tell the lines apart by width alone.
  std::string out;
  for (int i = 0; i < count; ++i)
    out += numbered ? prefix + std::to_string(i) + "\n" : std::string(size_t(i) + 1, 'H') + "\n";
  return out;
}

TEST(Backlog, TwelveLinesShowFromTheTopAndNeitherArrowsNorWheelMoveThem) {
  // Typed, so that the screen shows the whole page before the backlog opens.
  Viewer v("*gra S444\n" + Lines(12, "", false) + "=\n");
  // The first wheel step gets a shot of its own, since a later wheel -1 could undo it. The "moved"
  // shot then covers both arrows, the wheel the other way and a click on the middle of the bar.
  v.Play(v.Shot(5000, "before") + At(5010, "key Backspace") + v.Dump(5020, "open") +
             v.Shot(5020, "open") + At(5030, "wheel 1") + v.Shot(5040, "wheel") +
             At(5050, "click " + Xy(700, 20)) + At(5060, "click " + Xy(700, 570)) +
             At(5070, "wheel -1") + At(5080, "click " + Xy(700, 300)) + v.Shot(5090, "moved") +
             At(5100, "key Backspace") + v.Dump(5110, "closed") + v.Shot(5110, "closed"),
         5200);

  Json open = v.D("open");
  EXPECT_TRUE(open["BacklogOpen"].boolean);
  EXPECT_TRUE(open["MenuLocked"].boolean);
  ASSERT_EQ(open["backlog"].array.size(), 12u);

  Picture shot = v.S("open");
  EXPECT_EQ(shot.PixelAt(100, 300), kBackdrop);
  EXPECT_EQ(shot.PixelAt(700, 300), Through(kBar));
  // Under 30 lines there is no cursor on the bar.
  EXPECT_EQ(shot.PixelAt(700, 540), Through(kBar));
  // Line i (i + 1 letters long) on row i: the rows widen down to row 11,
  // and the rest stay empty.
  int previous = 150;
  // Starting from the band's left edge, each row must reach strictly further right than the one
  // above. A missing, repeated or swapped line would break the rise.
  for (int row = 0; row < 12; ++row) {
    const int right = InkRight(shot, row);
    EXPECT_GT(right, previous) << "row " << row;
    previous = right;
  }
  // 29 rows fit on the screen, so 12 to 28 are the ones left over.
  for (int row = 12; row < 29; ++row) EXPECT_EQ(InkRight(shot, row), -1) << "row " << row;

  EXPECT_TRUE(SamePicture(v.S("wheel"), shot));
  EXPECT_TRUE(SamePicture(v.S("moved"), shot));

  Json closed = v.D("closed");
  EXPECT_FALSE(closed["BacklogOpen"].boolean);
  EXPECT_FALSE(closed["MenuLocked"].boolean);
  // Closing has to bring back the very page that was there before, text included, and not just the
  // scene.
  EXPECT_TRUE(SamePicture(v.S("closed"), v.S("before")));
}

TEST(Backlog, KeepsTheNewest200LinesAndScrollsByWheelArrowAndBar) {
  Viewer v("*gra S444\n" + Lines(250, "L", true) + "=\n", kWholeLines);
  // The steps build on one another: the offset goes from 0 to 4 by the wheel, 6 by the upper
  // arrow, 169 by the press on the bar, 171 by the drag, 169 by the lower arrow and 165 by the
  // wheel back. Moving one step changes the numbers expected after it.
  v.Play(v.Dump(12000, "log") + At(12040, "key Backspace") + v.Shot(12080, "newest") +
             At(12120, "wheel 1") + v.Dump(12160, "wheel") + v.Shot(12160, "wheel") +
             At(12200, "click " + Xy(700, 20)) + v.Dump(12240, "up") +
             At(12280, "press " + Xy(700, 45)) + v.Dump(12320, "pressed") +
             At(12360, "move " + Xy(700, 0)) + At(12400, "release " + Xy(700, 0)) +
             v.Dump(12440, "dragged") + v.Shot(12440, "oldest") +
             At(12480, "click " + Xy(700, 570)) + v.Dump(12520, "down") + At(12560, "wheel -1") +
             v.Dump(12600, "forward"),
         12700);

  const Json log = v.D("log")["backlog"];
  // Of L0 to L249 the oldest 50 are dropped, which leaves L50 first. With 29 rows on screen the
  // largest offset is 200 − 29 = 171.
  ASSERT_EQ(log.array.size(), 200u);
  EXPECT_EQ(log[0].string, "L50");
  EXPECT_EQ(log[199].string, "L249");

  // The cursor's top at 530 − offset × 500 ÷ 171.
  struct Expect {
    const char* shot;
    int cursorTop;
  };
  // Worked through with whole-number division: offset 0 gives 530, offset 4 gives 530 − 2000 / 171
  // = 530 − 11 = 519, and offset 171 gives 530 − 500 = 30.
  for (Expect e : {Expect{"newest", 530}, Expect{"wheel", 519}, Expect{"oldest", 30}}) {
    SCOPED_TRACE(e.shot);
    Picture shot = v.S(e.shot);
    // The cursor is 30 rows high, so its first and last rows are sampled together with the bar
    // pixel just outside each end. A cursor one row off fails.
    EXPECT_EQ(shot.PixelAt(700, e.cursorTop), Through(kCursor));
    EXPECT_EQ(shot.PixelAt(700, e.cursorTop + 29), Through(kCursor));
    EXPECT_EQ(shot.PixelAt(700, e.cursorTop - 1), Through(kBar));
    EXPECT_EQ(shot.PixelAt(700, e.cursorTop + 30), Through(kBar));
  }
  const std::pair<const char*, int> offsets[] = {{"wheel", 4},     {"up", 6},     {"pressed", 169},
                                                 {"dragged", 171}, {"down", 169}, {"forward", 165}};
  for (auto [name, offset] : offsets)
    EXPECT_EQ(v.D(name)["viewing"]["scroll"].Int(), offset) << name;
  // The drag state is nonzero while the button is held on the bar and has to be back at 0 after
  // the release, or later pointer moves would go on scrolling.
  EXPECT_EQ(v.D("pressed")["viewing"]["drag"].Int(), 3);
  EXPECT_EQ(v.D("dragged")["viewing"]["drag"].Int(), 0);
}

TEST(Backlog, VoiceRowsShowAnIconThatLightsAndReplaysButNotOnTheTopRow) {
  vellum::PcmClip clip{44100, 1, {}};
  // One second of sound: long enough to be still playing in a dump 40 ms after the click, and
  // short enough to have ended before the backlog opens.
  for (int i = 0; i < 44100; ++i) clip.samples.push_back(int16_t(8000 * std::cos(i * 0.05)));
  // 30 lines: "H", "@VA", 26 × "H", "@VB", "H". Rows show lines 1..29, so
  // VA falls on row 0 and VB on row 27 (y 523).
  std::string main = "*gra S444\nH\n*cv VA\n";
  for (int i = 0; i < 26; ++i) main += "H\n";
  main += "*cv VB\nH\n=\n";
  Viewer game(main, kWholeLines);
  game.G().AddEntries("vg_wav1.vlm",
                      {{"VA", vellum::EncodeWaveFile(clip)}, {"VB", vellum::EncodeWaveFile(clip)}});
  game.Play(At(3000, "key Backspace") + game.Dump(3040, "open") + game.Shot(3040, "open") +
                At(3080, "move " + Xy(160, 15)) + game.Shot(3120, "row0") +
                At(3160, "click " + Xy(160, 15)) + game.Dump(3200, "row0click") +
                At(3240, "move " + Xy(160, 530)) + game.Shot(3280, "lit") +
                At(3320, "click " + Xy(160, 530)) + game.Dump(3360, "replayed") +
                At(3400, "move " + Xy(400, 300)) + game.Shot(3440, "unlit"),
            3500);

  ASSERT_EQ(game.D("open")["backlog"][1].string, "@VA");
  ASSERT_EQ(game.D("open")["backlog"][28].string, "@VB");
  // The script itself plays the voices, so the channel must be idle here. Otherwise the "playing"
  // seen after the click on VB would prove nothing.
  EXPECT_FALSE(game.D("open")["channels"][0]["playing"].boolean);
  Picture open = game.S("open");
  EXPECT_EQ(open.PixelAt(160, 15), kBackdrop);
  EXPECT_EQ(InkRight(open, 0), -1);
  EXPECT_EQ(open.PixelAt(160, 530), Through(kIcon));
  // The icon is 80 wide from x 150, so 229 is its last column and 230 is backdrop again. y 523 is
  // the top of row 27.
  EXPECT_EQ(open.PixelAt(229, 523), Through(kIcon));
  EXPECT_EQ(open.PixelAt(230, 523), kBackdrop);

  EXPECT_TRUE(SamePicture(game.S("row0"), open));
  EXPECT_FALSE(game.D("row0click")["channels"][0]["playing"].boolean);
  EXPECT_EQ(game.S("lit").PixelAt(160, 530), Through(kIconLit));
  const Json replayed = game.D("replayed");
  EXPECT_EQ(replayed["channels"][0]["name"].string, "VB");
  EXPECT_TRUE(replayed["channels"][0]["playing"].boolean);
  // With the pointer moved off the row, the icon has to return to its unlit picture although the
  // voice was just replayed.
  EXPECT_TRUE(SamePicture(game.S("unlit"), open));
}

// A pixel of the history's yellow text somewhere in the window's rows.
bool HasYellowText(const Picture& shot) {
  // Red is the low byte, then green, then blue, as kRed and kBlue show in the test below. The
  // limits ask for bright red and green with little blue, which the backgrounds, at 0x80 in one
  // byte, cannot meet.
  for (int y = 480; y < 600; ++y)
    for (int x = 16; x < 656; ++x) {
      const Colour c = shot.PixelAt(x, y);
      if ((c & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c >> 16) < 0x40) return true;
    }
  return false;
}

TEST(PageHistory, StepsThroughTheRingWithEachPagesPicturesAndLeavesFromTheNewest) {
  // S800, S080, S008: blue, green, red backgrounds (digits blue, green, red).
  constexpr Colour kBlue = 0x800000, kGreen = 0x008000, kRed = 0x000080;
  Viewer v("*gra S800\nONE\n\\\n*gra S080\nTWO\n\\\n*gra S008\nTHREE\n\\\n", kWholeLines);
  // Step 2 is the page before the newest, so two snapshots stop at 2 and three stop at 3. The long
  // pauses after the left clicks give the next page time to arrive before the history is opened
  // again.
  v.Play(
      // One snapshot: nothing to go back to.
      At(2000, "wheel 1") + v.Dump(2040, "one") +
          // Two: the first page, and no further back.
          At(2130, "click " + Xy(400, 300)) + At(4030, "wheel 1") + v.Dump(4070, "two") +
          v.Shot(4070, "two") + At(4110, "key Left") + v.Dump(4150, "refused") +
          v.Shot(4150, "refused") + At(4190, "key Right") + v.Dump(4230, "left") +
          v.Shot(4230, "left") +
          // Three: two steps back, one forward by click, out by right click.
          At(4280, "click " + Xy(400, 300)) + At(6180, "key Left") + v.Shot(6220, "back1") +
          At(6260, "wheel 1") + v.Dump(6300, "back2") + v.Shot(6300, "back2") +
          At(6340, "key Left") + v.Dump(6380, "oldest") + At(6420, "click " + Xy(400, 300)) +
          v.Shot(6460, "forward") + At(6500, "click " + Xy(400, 300) + " right") +
          v.Dump(6540, "closed") + v.Shot(6540, "closed"),
      6700);

  EXPECT_EQ(v.D("one")["EngineMode"].Int(), 0);

  Json two = v.D("two");
  EXPECT_EQ(two["EngineMode"].Int(), 9);
  EXPECT_EQ(two["viewing"]["history_step"].Int(), 2);
  EXPECT_EQ(v.S("two").PixelAt(400, 100), kBlue);
  EXPECT_TRUE(HasYellowText(v.S("two")));
  EXPECT_EQ(v.D("refused")["viewing"]["history_step"].Int(), 2);
  EXPECT_TRUE(SamePicture(v.S("refused"), v.S("two")));
  // Going forward from step 2 leaves the history: the mode is 0 again and the live page shows
  // without yellow text.
  Json left = v.D("left");
  EXPECT_EQ(left["EngineMode"].Int(), 0);
  EXPECT_EQ(left["background"].string, "S080");
  EXPECT_EQ(v.S("left").PixelAt(400, 100), kGreen);
  EXPECT_FALSE(HasYellowText(v.S("left")));

  EXPECT_EQ(v.S("back1").PixelAt(400, 100), kGreen);
  EXPECT_EQ(v.D("back2")["viewing"]["history_step"].Int(), 3);
  EXPECT_EQ(v.S("back2").PixelAt(400, 100), kBlue);
  EXPECT_EQ(v.D("oldest")["viewing"]["history_step"].Int(), 3);
  EXPECT_EQ(v.S("forward").PixelAt(400, 100), kGreen);
  Json closed = v.D("closed");
  EXPECT_EQ(closed["EngineMode"].Int(), 0);
  // The right click came at step 2, on the green page, yet it leads straight to the live red one.
  EXPECT_EQ(v.S("closed").PixelAt(400, 100), kRed);
}

TEST(HiddenWindow, ShowsTheSceneAloneAndHoldsTheInterpreterAndTimer) {
  Viewer v("*gra S444\nBEFORE%100AFTER\n=\n");
  // Steps that share a time run in the order written: at 9000 the state is dumped while still
  // hidden, then the key restores the window, then the shot is taken. W hides and w restores, so
  // both letter cases are tried.
  v.Play(v.Shot(1990, "before") + At(2000, "key W") + v.Dump(2010, "hidden") +
             v.Shot(2010, "hidden") + v.Dump(9000, "held") + At(9000, "key w") +
             v.Shot(9000, "restored") + v.Dump(9010, "restored") + v.Dump(16000, "later"),
         16100);

  Json hidden = v.D("hidden");
  EXPECT_EQ(hidden["EngineMode"].Int(), 1);
  EXPECT_TRUE(hidden["MenuLocked"].boolean);
  // The wait must still be running when the window is hidden. With a count of 0, the equality
  // checked below would hold even if the timer were not stopped.
  ASSERT_GT(hidden["WaitTicks"].Int(), 0);
  const Picture before = v.S("before"), shot = v.S("hidden");
  EXPECT_NE(before, shot);
  // Every third pixel each way, over the whole picture, has to be the bare scene, so text or
  // window left behind in a larger patch is caught.
  for (int y = 0; y < 600; y += 3)
    for (int x = 0; x < 800; x += 3) ASSERT_EQ(shot.PixelAt(x, y), kScene) << x << "," << y;

  Json held = v.D("held");
  EXPECT_EQ(held["WaitTicks"].Int(), hidden["WaitTicks"].Int());
  EXPECT_EQ(held["page"][1].string.find("AFTER"), std::string::npos);
  EXPECT_TRUE(SamePicture(v.S("restored"), before));
  EXPECT_EQ(v.D("restored")["EngineMode"].Int(), 0);
  EXPECT_FALSE(v.D("restored")["MenuLocked"].boolean);
  EXPECT_NE(v.D("later")["page"][1].string.find("BEFOREAFTER"), std::string::npos);
}

// A rising sweep: no stretch of it repeats, so a restart and a resume
// sound different.
vellum::PcmClip Sweep(int ms) {
  vellum::PcmClip clip{44100, 2, {}};
  // The phase is summed step by step so that the pitch rises without jumps, from 200 Hz to about
  // 3700 Hz over 8 seconds. A cosine starts near its peak, so the sound is nonzero from the first
  // frame, which firstSound needs to find the start.
  double phase = 0;
  for (int i = 0; i < 44100 * ms / 1000; ++i) {
    phase += 2 * M_PI * (200 + i * 0.01) / 44100;
    const auto s = int16_t(std::lround(10000 * std::cos(phase)));
    clip.samples.push_back(s);
    clip.samples.push_back(s);
  }
  return clip;
}

TEST(Cover, HoldsTheGameSilentAndRestartsTheMusicFromItsStart) {
  Viewer v("*music 1\n*gra S444\nBEFORE%100AFTER\n=\n", "RightClickMode=5\n");
  vellum::StreamEncodeOptions options;
  options.loopStartFrame = 0;
  // 8 seconds outlast both stretches of play, about 2 before the cover and 7 after it, so a loop
  // back to frame 0 cannot be mistaken for the restart.
  v.G().AddEntries("vg_bgm.vlm", {{"M01", *vellum::EncodeWadyStreamEntry(Sweep(8000), options)}});
  // A cover smaller than the picture area: the rest is black.
  constexpr Colour kCover = 0x3060A0;
  Picture cover(400, 300);
  cover.Fill(kCover);
  ASSERT_TRUE(vellum::WriteFileAtomic(v.G().File("panic.bmp"), vellum::EncodeBmp(cover)));

  const auto mixPath = v.G().File("mix.wav");
  // Backspace and W would open the backlog and hide the window in normal play; here they are
  // pressed under the cover to show that they do nothing.
  v.Play(v.Shot(1990, "before") + At(2000, "click " + Xy(400, 300) + " right") +
             v.Dump(2010, "cover") + v.Shot(2010, "cover") + At(2020, "key Backspace") +
             At(2030, "key W") + v.Dump(5000, "held") + At(5000, "click " + Xy(400, 300)) +
             v.Shot(5040, "removed") + v.Dump(5040, "removed") + v.Dump(12000, "later"),
         12100, {"--audio-out", mixPath.string()});

  Json covered = v.D("cover");
  EXPECT_TRUE(covered["viewing"]["cover"].boolean);
  EXPECT_TRUE(covered["Busy"].boolean);
  EXPECT_TRUE(covered["MenuLocked"].boolean);
  EXPECT_EQ(covered["music"]["asked"].Int(), 0);
  EXPECT_FALSE(covered["channels"][3]["playing"].boolean);
  Picture shot = v.S("cover");
  // The 400 × 300 cover sits unscaled in the top left corner, so (399, 299) is its last pixel and
  // (400, 299) is already black.
  EXPECT_EQ(shot.PixelAt(0, 0), kCover);
  EXPECT_EQ(shot.PixelAt(399, 299), kCover);
  EXPECT_EQ(shot.PixelAt(400, 299), 0u);
  EXPECT_EQ(shot.PixelAt(799, 599), 0u);

  // Keys did nothing under the cover; the wait did not run down.
  Json held = v.D("held");
  EXPECT_EQ(held["EngineMode"].Int(), 0);
  EXPECT_EQ(held["WaitTicks"].Int(), covered["WaitTicks"].Int());
  EXPECT_EQ(held["music"]["asked"].Int(), 0);
  EXPECT_TRUE(SamePicture(v.S("removed"), v.S("before")));
  Json removed = v.D("removed");
  EXPECT_FALSE(removed["viewing"]["cover"].boolean);
  EXPECT_FALSE(removed["Busy"].boolean);
  EXPECT_FALSE(removed["MenuLocked"].boolean);
  EXPECT_EQ(removed["music"]["asked"].Int(), 1);
  EXPECT_EQ(removed["music"]["playing"].Int(), 1);
  EXPECT_NE(v.D("later")["page"][1].string.find("BEFOREAFTER"), std::string::npos);

  // The music's first second sounds again, sample for sample, after the
  // silence of the cover.
  auto bytes = vellum::ReadWholeFile(mixPath);
  ASSERT_TRUE(bytes);
  auto mix = vellum::DecodeWaveEntry(*bytes);
  ASSERT_TRUE(mix);
  const std::vector<int16_t>& s = mix->samples;
  // Samples alternate left and right, so frame f is at 2·f and 2·f + 1. The result is the first
  // frame from `from` on with sound in either channel, or the frame count when there is none.
  auto firstSound = [&](size_t from) {
    while (from < s.size() / 2 && s[2 * from] == 0 && s[2 * from + 1] == 0) ++from;
    return from;
  };
  const size_t start = firstSound(0);
  size_t gapStart = start, quiet = 0;
  // Looks for 4410 silent frames in a row, a tenth of a second, so that a lone zero crossing of
  // the wave is not taken for the gap. A sounding frame resets the count, and gapStart keeps where
  // the current run began.
  for (size_t f = start; f < s.size() / 2 && quiet < 4410; ++f) {
    if (s[2 * f] == 0 && s[2 * f + 1] == 0) {
      if (quiet++ == 0) gapStart = f;
    } else {
      quiet = 0;
    }
  }
  ASSERT_EQ(quiet, 4410u) << "no silence under the cover";
  const size_t restart = firstSound(gapStart + quiet);
  // Keeps the comparison below inside the mix: a full second has to follow the restart.
  ASSERT_LT(restart + 44100, s.size() / 2);
  // The first sound lies before the cover and the restart after it, so they are at least its 3
  // seconds apart; 2.9 leaves a little slack.
  EXPECT_GT(restart - start, size_t(44100 * 2.9));
  // The mix is compared with itself and not with the sweep, so what encoding and volume do to the
  // samples does not matter. The bound counts samples, two for each of 44100 frames.
  for (size_t i = 0; i < 2 * 44100; ++i)
    ASSERT_EQ(s[2 * restart + i], s[2 * start + i]) << "frame " << i / 2;
}

TEST(Cover, WithoutThePictureFileIsBlackAndSaysWhy) {
  Viewer v("*gra S444\nTEXT\n=\n", std::string(kWholeLines) + "RightClickMode=5\n");
  // The missing file must not end the game: Play expects exit code 0, the black cover still goes
  // up, and a click still takes it off.
  RunResult r = v.Play(At(2000, "click " + Xy(400, 300) + " right") + v.Shot(2010, "cover") +
                           At(2020, "click " + Xy(400, 300)) + v.Dump(2060, "removed"),
                       2100);
  const Picture shot = v.S("cover");
  EXPECT_EQ(shot.PixelAt(0, 0), 0u);
  EXPECT_EQ(shot.PixelAt(400, 300), 0u);
  EXPECT_NE(r.err.find("panic.bmp"), std::string::npos) << r.err;
  EXPECT_FALSE(v.D("removed")["viewing"]["cover"].boolean);
}

}  // namespace
}  // namespace e2e
