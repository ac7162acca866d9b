// Movies end to end: entries built by `vlmtool movie` from PNG frames and a
// WAVE track, read back by `vlmtool movie-frames`, packed by `vlmtool pack`
// into vg_anim.vlm and played headless by `anim`.
//
// Timing in the played games: the script's step at t = 30 starts the movie;
// frame k is drawn at 30 + 100k and the pump after it delivers what is due.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "graphics/movie_entry.h"
#include "graphics/png_io.h"
#include "sound/pcm.h"
#include "sound/riff_wave.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;
using vellum::Bytes;
using vellum::Colour;
using vellum::Picture;

// A smooth picture (JPEG keeps it closely) with a bright box at (bx, by).
Picture Scene(int w, int h, int shade, int bx, int by) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.SetPixel(x, y, Colour(shade) << 16 | Colour(2 * y) << 8 | Colour(3 * x));
  p.FillRect({bx, by, 8, 8}, 0xF0F0F0);
  return p;
}

// The largest and the mean difference of any byte.
std::pair<int, double> Difference(const Picture& a, const Picture& b) {
  int worst = 0;
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int i = 0; i < a.Stride(); ++i) {
      const int d = std::abs(a.Row(y)[i] - b.Row(y)[i]);
      worst = std::max(worst, d);
      sum += d;
    }
  return {worst, sum / double(a.ByteSize())};
}

vellum::PcmClip Tone(int ms) {
  vellum::PcmClip clip{22050, 1, {}};
  for (int i = 0; i < 22050 * ms / 1000; ++i)
    clip.samples.push_back(int16_t(std::lround(8000 * std::sin(2 * M_PI * 330 * i / 22050.0))));
  return clip;
}

TEST(Movie, VlmtoolBuildsAnEntryAndGivesBackItsFramesAndSound) {
  TempDir dir;
  // 0 whole; 1 the box moved a little; 2 held; 3 a new scene; 4 a small
  // change again; 5 a small change, but the resynchronisation frame.
  std::vector<Picture> frames = {Scene(64, 48, 40, 4, 4),    Scene(64, 48, 40, 8, 6),
                                 Scene(64, 48, 40, 8, 6),    Scene(64, 48, 160, 30, 20),
                                 Scene(64, 48, 160, 34, 20), Scene(64, 48, 160, 38, 22)};
  std::vector<std::string> args = {
      "movie", (dir / "mov.entry").string(), "--period", "40", "--resync", "5"};
  for (size_t i = 0; i < frames.size(); ++i) {
    const fs::path png = dir / ("in" + std::to_string(i) + ".png");
    ASSERT_TRUE(vellum::WritePng(png, frames[i]));
    args.push_back(png.string());
  }
  const vellum::PcmClip tone = Tone(500);
  ASSERT_TRUE(vellum::WriteFileAtomic(dir / "tone.wav", vellum::EncodeWaveFile(tone)));
  args.insert(args.end(), {"--sound", (dir / "tone.wav").string()});
  RunResult r = RunVlmtool(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto entry = vellum::ReadWholeFile(dir / "mov.entry");
  ASSERT_TRUE(entry);
  vellum::MovieEntry movie;
  ASSERT_TRUE(vellum::ParseMovieEntry(*entry, entry->size(), movie));
  EXPECT_EQ(movie.header.periodMs, 40u);
  EXPECT_EQ(movie.header.width, 64u);
  EXPECT_EQ(movie.header.height, 48u);
  std::vector<int> kinds;
  for (const auto& f : movie.frames) kinds.push_back(f.kind);
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 0, 1, 0}));
  EXPECT_NE(movie.header.soundSize, 0u);

  r = RunVlmtool({"movie-frames", (dir / "mov.entry").string(), (dir / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%04zu.png", i);
    Picture back;
    ASSERT_TRUE(vellum::ReadPng(dir / "out" / name, back)) << name;
    ASSERT_EQ(back.Bounds(), frames[i].Bounds()) << name;
    // JPEG's loss, around the box's sharp edges most.
    const auto [worst, mean] = Difference(back, frames[i]);
    EXPECT_LE(worst, 48) << name;
    EXPECT_LT(mean, 3.0) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "frame0006.png"));
  auto wav = vellum::ReadWholeFile(dir / "out" / "sound.wav");
  ASSERT_TRUE(wav);
  auto sound = vellum::DecodeWaveEntry(*wav);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->rate, tone.rate);
  EXPECT_EQ(sound->channels, 1);
  ASSERT_EQ(sound->samples.size(), tone.samples.size());
  int worst = 0;
  for (size_t i = 0; i < tone.samples.size(); ++i)
    worst = std::max(worst, std::abs(sound->samples[i] - tone.samples[i]));
  EXPECT_LT(worst, 1200);

  // Frames of different sizes, and an entry that is not a movie.
  ASSERT_TRUE(vellum::WritePng(dir / "odd.png", Scene(32, 48, 0, 0, 0)));
  r = RunVlmtool({"movie", (dir / "bad.entry").string(), "--period", "40",
                  (dir / "in0.png").string(), (dir / "odd.png").string()});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("frame 1 is 32 x 48"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "bad.entry"));
  r = RunVlmtool({"movie-frames", (dir / "tone.wav").string(), (dir / "out2").string()});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("not a movie entry"), std::string::npos) << r.err;
}

// Ten key frames of 200 x 150, frame k in its own grey, 100 ms each, with
// a one-second sound track; built by vlmtool and packed into vg_anim.vlm.
constexpr int kFrames = 10;
Colour Grey(int k) { return Colour(20 + 22 * k) * 0x010101; }
int FrameShown(const Picture& shot, int x, int y) {
  const int g = int(shot.PixelAt(x, y) & 0xFF);
  for (int k = 0; k < kFrames; ++k)
    if (std::abs(g - int(Grey(k) & 0xFF)) <= 4) return k;
  return -1;
}

void AddMovie(Game& game) {
  std::vector<std::string> args = {"movie", game.File("MOV.entry").string(), "--period", "100"};
  for (int k = 0; k < kFrames; ++k) {
    const fs::path png = game.File("f" + std::to_string(k) + ".png");
    ASSERT_TRUE(vellum::WritePng(png, SolidPicture(200, 150, Grey(k))));
    args.push_back(png.string());
  }
  ASSERT_TRUE(vellum::WriteFileAtomic(game.File("tone.wav"), vellum::EncodeWaveFile(Tone(1000))));
  args.insert(args.end(), {"--sound", game.File("tone.wav").string()});
  RunResult r = RunVlmtool(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunVlmtool({"pack", game.File("vg_anim.vlm").string(), game.File("MOV.entry").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

TEST(Movie, PlaysHoldingTheGameAndEndsOnItsLastFrame) {
  for (int skippable : {0, 1}) {
    SCOPED_TRACE(skippable);
    Game game(
        {{"main", "*gra S000\n*anim MOV,100,80," + std::to_string(skippable) + "\n!V001=1\n"}});
    AddMovie(game);
    RunResult r = game.Play(DumpLine(game, 400, "mid") + At(500, "click 10 10") +
                            DumpLine(game, 900, "late") + DumpLine(game, 1500, "end") +
                            ShotLine(game, 1500, "end") + At(1600, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Json mid = Dump(game, "mid");
    EXPECT_EQ(mid["time_ms"].Int(), 400);  // taken at its own time, between two frames
    EXPECT_EQ(mid["movie"]["name"].string, "MOV");
    EXPECT_EQ(mid["movie"]["frame"].Int(), 4);
    EXPECT_TRUE(mid["Busy"].boolean);
    EXPECT_TRUE(mid["EffectRunning"].boolean);
    EXPECT_TRUE(mid["MenuLocked"].boolean);
    for (const auto& [caption, enabled] : mid["menu_bar"].object)
      EXPECT_FALSE(enabled.boolean) << caption;
    EXPECT_EQ(mid["channels"][5]["name"].string, "ANIMATION");
    EXPECT_TRUE(mid["channels"][5]["playing"].boolean);
    EXPECT_EQ(V(mid, 1), 0);

    // The click at 500 ends a skippable movie after frame 5; otherwise the
    // movie plays on.
    const Json late = Dump(game, "late");
    if (skippable) {
      EXPECT_TRUE(late["movie"].type == Json::Type::Null);
      EXPECT_FALSE(late["Busy"].boolean);
      EXPECT_EQ(V(late, 1), 1);
    } else {
      EXPECT_EQ(late["movie"]["frame"].Int(), 9);
      EXPECT_TRUE(late["Busy"].boolean);
    }

    const Json end = Dump(game, "end");
    EXPECT_TRUE(end["movie"].type == Json::Type::Null);
    EXPECT_FALSE(end["Busy"].boolean);
    EXPECT_FALSE(end["EffectRunning"].boolean);
    EXPECT_FALSE(end["MenuLocked"].boolean);
    EXPECT_FALSE(end["channels"][5]["playing"].boolean);
    EXPECT_EQ(V(end, 1), 1);
    EXPECT_EQ(end["S"].Has("40"), skippable == 1);
    // Skipped or not, the movie leaves its last frame where it played.
    const Picture shot = ReadScreenshot(game.File("end.png"));
    EXPECT_EQ(FrameShown(shot, 100, 80), kFrames - 1);
    EXPECT_EQ(FrameShown(shot, 299, 229), kFrames - 1);
    EXPECT_EQ(shot.PixelAt(99, 80), 0u);
    EXPECT_EQ(shot.PixelAt(300, 229), 0u);
  }
}

// Positions far off the screen (up to the 32-bit limits) play the movie
// unseen and go on, as objects placed there do.
TEST(Movie, PositionsFarOffTheScreenPlayUnseen) {
  for (const std::string place : {"2147483647,2147483647", "-2147483648,-2147483648"}) {
    SCOPED_TRACE(place);
    Game game({{"main", "*gra S000\n*anim MOV," + place + ",0\n!V001=1\n"}});
    AddMovie(game);
    RunResult r =
        game.Play(DumpLine(game, 1500, "end") + ShotLine(game, 1500, "end") + At(1600, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(V(Dump(game, "end"), 1), 1);
    const Picture shot = ReadScreenshot(game.File("end.png"));
    int drawn = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) drawn += shot.PixelAt(x, y) != 0;
    EXPECT_EQ(drawn, 0);
  }
}

TEST(Movie, AMalformedEntryIsRefusedWithANoteUnderVerbose) {
  Game game(Scripts{{"main", "*anim BAD,0,0,1\n!V001=1\n"}});
  Bytes bad =
      vellum::BuildMovieEntry(100, 8, 8, {{vellum::MovieFrameKind::Key, 0, 0, Bytes(4, 1)}}, {});
  vellum::StoreLE32(bad.data() + 24 + 6, uint32_t(bad.size()));  // frame 0's data past the end
  game.AddEntries("vg_anim.vlm", {{"BAD", bad}});
  const std::string input = DumpLine(game, 100, "d") + At(200, "quit");
  RunResult quiet = game.Play(input);
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("movie"), std::string::npos) << quiet.err;
  RunResult verbose = game.Play(input, {"--verbose"});
  ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("movie BAD: refused: frame 0"), std::string::npos) << verbose.err;
  // Nothing played: the script went straight on.
  const Json d = Dump(game, "d");
  EXPECT_EQ(V(d, 1), 1);
  EXPECT_FALSE(d["Busy"].boolean);
}

}  // namespace
}  // namespace e2e
