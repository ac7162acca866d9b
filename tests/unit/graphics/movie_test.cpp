#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "graphics/movie_entry.h"
#include "graphics/movie_player.h"
#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"
#include "graphics/scene.h"
#include "platform/headless/input_script.h"
#include "sound/sound.h"
#include "sound/wady_decoder.h"
#include "sound/wady_encoder.h"
#include "support/engine_fixture.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;

constexpr int kSide = 16;  // frames of the timing tests

Picture Solid(int w, int h, Colour c) {
  Picture p(w, h);
  p.Fill(c);
  return p;
}

// Grey level of frame k: far enough apart that JPEG noise cannot blur them.
Colour FrameColour(int k) {
  const uint32_t g = uint32_t(20 + 12 * k) & 0xFF;
  return g << 16 | g << 8 | g;
}
// The frame whose grey the pixel shows, or -1.
int FrameOf(Colour c) {
  const int g = int(c & 0xFF);
  for (int k = 0; k < 19; ++k)
    if (std::abs(g - int(FrameColour(k) & 0xFF)) <= 3) return k;
  return -1;
}

StoredMovieFrame Key(Colour c, int w = kSide, int h = kSide) {
  return {MovieFrameKind::Key, 0, 0, EncodeJpegPicture(Solid(w, h, c))};
}
StoredMovieFrame Patch(Colour c, int x, int y, int w, int h) {
  return {MovieFrameKind::Patch, int16_t(x), int16_t(y), EncodeJpegPicture(Solid(w, h, c))};
}
StoredMovieFrame Resync() { return {MovieFrameKind::Resync, 0, 0, {}}; }

std::vector<StoredMovieFrame> KeyFrames(int count) {
  std::vector<StoredMovieFrame> frames;
  for (int k = 0; k < count; ++k) frames.push_back(Key(FrameColour(k)));
  return frames;
}

Bytes Movie(uint32_t period, const std::vector<StoredMovieFrame>& frames, ByteSpan sound = {},
            int side = kSide) {
  std::string error;
  Bytes entry = BuildMovieEntry(period, uint32_t(side), uint32_t(side), frames, sound, &error);
  EXPECT_FALSE(entry.empty()) << error;
  return entry;
}

// --- The entry format ---------------------------------------------------------

void Put32(Bytes& b, size_t at, uint32_t v) { StoreLE32(b.data() + at, v); }

TEST(MovieEntryTest, ReadsTheHeaderAndTablesItWrote) {
  const Bytes sound(100, 7);
  const Bytes entry = Movie(40, {Key(0x808080), Patch(0x101010, -3, 5, 4, 4), Resync()}, sound);
  MovieEntry movie;
  std::string why;
  ASSERT_TRUE(ParseMovieEntry(entry, entry.size(), movie, &why)) << why;
  EXPECT_EQ(movie.header.frameCount, 3u);
  EXPECT_EQ(movie.header.periodMs, 40u);
  EXPECT_EQ(movie.header.width, uint32_t(kSide));
  EXPECT_EQ(movie.header.soundSize, 100u);
  EXPECT_EQ(movie.header.soundOffset, entry.size() - 100);
  ASSERT_EQ(movie.frames.size(), 3u);
  EXPECT_TRUE(movie.frames[0].Is(MovieFrameKind::Key));
  EXPECT_EQ(movie.frames[0].offset, MovieTablesEnd(3));
  EXPECT_TRUE(movie.frames[1].Is(MovieFrameKind::Patch));
  EXPECT_EQ(movie.frames[1].x, -3);
  EXPECT_EQ(movie.frames[1].y, 5);
  EXPECT_EQ(movie.frames[1].offset, movie.frames[0].offset + movie.frames[0].size);
  EXPECT_TRUE(movie.frames[2].Is(MovieFrameKind::Resync));
  EXPECT_EQ(movie.frames[2].size, 0u);
  // Offsets count from the entry's start: padding around it changes nothing.
  EXPECT_TRUE(LooksLikeJpeg(ByteSpan(entry).subspan(movie.frames[1].offset)));
}

TEST(MovieEntryTest, RefusesWhatDoesNotFitTheEntry) {
  // Two key frames and a 10-byte sound track, then damaged one field at a
  // time. Fields: 0 count, 4 period, 8 width, 12 height, 16 sound size,
  // 20 sound offset; frame offsets at 24 + 6N, sizes at 24 + 10N.
  const Bytes good = Movie(33, {Key(0x808080), Key(0x404040)}, Bytes(10, 1));
  const uint32_t size = uint32_t(good.size());
  const size_t offsets = 24 + 6 * 2, sizes = 24 + 10 * 2;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"no frames", [](Bytes& b) { Put32(b, 0, 0); }},
      {"a count whose tables run past the entry", [&](Bytes& b) { Put32(b, 0, size / 14); }},
      {"a count that would overflow 32 bits of tables", [](Bytes& b) { Put32(b, 0, 0xFFFFFFFF); }},
      {"a period of 0", [](Bytes& b) { Put32(b, 4, 0); }},
      {"a width of 0", [](Bytes& b) { Put32(b, 8, 0); }},
      {"a height of 0", [](Bytes& b) { Put32(b, 12, 0); }},
      {"a frame too big to double", [](Bytes& b) { Put32(b, 8, 60000), Put32(b, 12, 60000); }},
      {"a sound track past the end", [&](Bytes& b) { Put32(b, 20, size - 9); }},
      {"a sound track whose end wraps", [](Bytes& b) { Put32(b, 16, 0xFFFFFFF8); }},
      {"a frame offset past the end", [&](Bytes& b) { Put32(b, offsets + 4, size + 1); }},
      {"a frame running one byte past",
       [&](Bytes& b) { Put32(b, sizes + 4, size - LoadLE32(b.data() + offsets + 4) + 1); }},
      {"a frame size whose end wraps", [&](Bytes& b) { Put32(b, sizes, 0xFFFFFFF0); }},
  };
  MovieEntry movie;
  ASSERT_TRUE(ParseMovieEntry(good, good.size(), movie));
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    std::string why;
    EXPECT_FALSE(ParseMovieEntry(bad, bad.size(), movie, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // Shorter than a header, and a span cut inside the tables.
  EXPECT_FALSE(ParseMovieEntry(ByteSpan(good).first(23), 23, movie));
  EXPECT_FALSE(ParseMovieEntry(ByteSpan(good).first(30), good.size(), movie));
  // The last frame ending on the entry's last byte (no sound) fits.
  const Bytes exact = Movie(33, {Key(0x808080), Key(0x404040)});
  EXPECT_TRUE(ParseMovieEntry(exact, exact.size(), movie));
  EXPECT_FALSE(ParseMovieEntry(exact, exact.size() - 1, movie));
}

TEST(MovieEntryTest, EncoderPicksKeyFramesPatchesAndHeldFrames) {
  // 0 whole; 1 a small change; 2 the same as 1; 3 most of the picture
  // changed; 4 a small change again, but a resynchronisation frame.
  std::vector<Picture> frames(5, Solid(40, 30, 0x203040));
  frames[1].FillRect({10, 5, 8, 6}, 0xF0F0F0);
  frames[2] = frames[1];
  frames[3].Fill(0x605040);
  frames[4] = frames[3];
  frames[4].FillRect({0, 0, 4, 4}, 0x0000FF);
  MovieEncodeOptions options;
  options.periodMs = 50;
  options.resyncEvery = 4;
  auto entry = EncodeMovie(frames, {}, options);
  ASSERT_TRUE(entry);
  MovieEntry movie;
  ASSERT_TRUE(ParseMovieEntry(*entry, entry->size(), movie));
  const uint16_t expected[] = {0, 1, 2, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(movie.frames[size_t(i)].kind, expected[i]) << i;
  EXPECT_EQ(movie.frames[1].x, 10);
  EXPECT_EQ(movie.frames[1].y, 5);
  // Without resynchronisation frames, frame 4 is a patch.
  options.resyncEvery = 0;
  entry = EncodeMovie(frames, {}, options);
  ASSERT_TRUE(ParseMovieEntry(*entry, entry->size(), movie));
  EXPECT_EQ(movie.frames[4].kind, 1);

  // Frames of another size are refused.
  frames.push_back(Solid(41, 30, 0));
  std::string error;
  EXPECT_FALSE(EncodeMovie(frames, {}, options, &error));
  EXPECT_NE(error.find("frame 5"), std::string::npos) << error;
}

// --- Doubling -----------------------------------------------------------------

TEST(DoubleFrameTest, FollowsTheRowAndColumnArithmetic) {
  // Grey frames, one byte value per pixel on all three channels.
  const int f[3][3] = {{10, 20, 41}, {100, 200, 255}, {0, 0, 255}};
  Picture frame(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) frame.SetPixel(x, y, Colour(f[y][x]) * 0x010101);
  // Within a row: F(x), the halves' sum, F(x + 1), and the last pair
  // repeats the sum before it. Odd rows: the halves of the rows around.
  // The last row pair repeats the pair before it, so the frame's last row
  // is never seen.
  const int expected[6][6] = {
      {10, 15, 20, 30, 30, 30},     {55, 82, 110, 128, 128, 128},   {100, 150, 200, 227, 227, 227},
      {50, 75, 100, 176, 176, 176}, {100, 150, 200, 227, 227, 227}, {50, 75, 100, 176, 176, 176},
  };
  Picture doubled;
  DoubleFrame(frame, doubled);
  ASSERT_EQ(doubled.Width(), 6);
  ASSERT_EQ(doubled.Height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(doubled.PixelAt(x, y), Colour(expected[y][x]) * 0x010101) << x << "," << y;

  // The channels never mix: a blue-only frame stays blue-only.
  Picture blue(2, 2);
  blue.Fill(0xFF0000);
  DoubleFrame(blue, doubled);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(doubled.PixelAt(x, y) & 0x00FFFF, 0u);
}

// --- Playing ------------------------------------------------------------------

// A headless platform that lets a test act at every message pump, and stall
// there as a slow machine would.
class WatchingPlatform : public HeadlessPlatform {
 public:
  explicit WatchingPlatform(InputScript input = {}) : HeadlessPlatform(Options(std::move(input))) {}
  void PumpMessages() override {
    if (onPump) onPump();
    HeadlessPlatform::PumpMessages();
  }
  void Stall(uint64_t ms) { HeadlessPlatform::SleepUntil(NowMs() + ms); }
  std::function<void()> onPump;

 private:
  static HeadlessOptions Options(InputScript input) {
    HeadlessOptions options;
    options.input = std::move(input);
    options.maxMs = 1'000'000'000;
    return options;
  }
};

class MoviePlayerTest : public ::testing::Test {
 protected:
  MoviePlayerTest()
      : watch(new WatchingPlatform()),
        fixture(testing_support::FixtureOptions{}, std::unique_ptr<HeadlessPlatform>(watch)) {}

  Engine& engine() { return fixture.Engine(); }
  Picture& box() { return watch->PaintBox(); }

  // Puts movies into vg_anim.vlm (or another animation archive).
  void AddMovies(const std::vector<ArchiveEntry>& movies,
                 const std::string& archive = "vg_anim.vlm") {
    ASSERT_TRUE(WriteFileAtomic(fixture.Dir() / archive, BuildDataArchive(movies)));
    engine().Archives().OpenDataArchives(fixture.Dir(), "", false);
  }

  // What the paint box showed at (x, y) at each pump while the movie played,
  // with the virtual time of the pump.
  struct Seen {
    int frame;
    uint64_t ms;
  };
  std::vector<Seen> Play(const std::string& args, bool doubled = false, int x = 1, int y = 1,
                         uint64_t stallMs = 0) {
    std::vector<Seen> seen;
    watch->onPump = [&] {
      if (!engine().Movies().Playing()) return;
      seen.push_back({FrameOf(box().PixelAt(x, y)), watch->NowMs()});
      if (stallMs) watch->Stall(stallMs);
    };
    if (doubled)
      engine().Movies().PlayMovieDoubled(args);
    else
      engine().Movies().PlayMovie(args);
    watch->onPump = nullptr;
    return seen;
  }
  static std::vector<int> Frames(const std::vector<Seen>& seen) {
    std::vector<int> frames;
    for (const Seen& s : seen) frames.push_back(s.frame);
    return frames;
  }

  WatchingPlatform* watch;  // owned by the fixture
  EngineFixture fixture;
};

TEST_F(MoviePlayerTest, TwoPeriodsLateShowsEveryThirdFrameAndEndsOnTime) {
  AddMovies({{"LATE", Movie(20, KeyFrames(12))}});
  const uint64_t start = watch->NowMs();
  const auto seen = Play("LATE,0,0,0", false, 1, 1, /*stallMs=*/40);
  EXPECT_EQ(Frames(seen), (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(watch->NowMs() - start, 12u * 20);
  // On time, every frame in its own period.
  AddMovies({{"LATE", Movie(20, KeyFrames(5))}});
  const uint64_t start2 = watch->NowMs();
  const auto onTime = Play("LATE,0,0,0");
  EXPECT_EQ(Frames(onTime), (std::vector<int>{0, 1, 2, 3, 4}));
  for (size_t k = 0; k < onTime.size(); ++k) EXPECT_EQ(onTime[k].ms - start2, 20 * k);
}

TEST_F(MoviePlayerTest, PatchesAfterSkippedFramesWaitForAKeyFrameOrAResyncPoint) {
  // Frame 0 runs 30 ms late, so frame 1 is skipped and play lands on frame
  // 2. A patch landed on is left out (its rectangle belongs over frame 1);
  // a resynchronisation point draws the key frame that was skipped.
  const Colour bg = FrameColour(0);
  struct Case {
    const char* what;
    std::vector<StoredMovieFrame> frames;
    std::vector<int> seen;  // at (1, 1), by pump
  } cases[] = {
      {"patch landed on",
       {Key(bg), Key(FrameColour(1)), Patch(FrameColour(2), 0, 0, 4, 4),
        Patch(FrameColour(3), 0, 0, 4, 4)},
       {0, 0, 3}},
      {"resync point landed on", {Key(bg), Key(FrameColour(1)), Resync(), Resync()}, {0, 1, 1}},
      {"resync after a skipped patch",
       {Key(bg), Patch(FrameColour(1), 0, 0, 4, 4), Resync(), Resync()},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    AddMovies({{"SKIP", Movie(20, c.frames)}});
    bool first = true;
    std::vector<int> seen;
    watch->onPump = [&] {
      if (!engine().Movies().Playing()) return;
      seen.push_back(FrameOf(box().PixelAt(1, 1)));
      if (first) watch->Stall(30);
      first = false;
    };
    engine().Movies().PlayMovie("SKIP,0,0,0");
    watch->onPump = nullptr;
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

TEST_F(MoviePlayerTest, DoubledPeriodsOf15And33RunAtTheirExactRates) {
  struct Case {
    uint32_t stored;
    double exact;
    bool doubled;
  } cases[] = {{15, 66.666, true}, {33, 33.333, true}, {33, 33.0, false}, {20, 20.0, true}};
  for (const Case& c : cases) {
    AddMovies({{"RATE", Movie(c.stored, KeyFrames(16))}});
    const uint64_t start = watch->NowMs();
    const auto seen = Play("RATE,0,0,0", c.doubled);
    ASSERT_EQ(seen.size(), 16u) << c.stored;
    // Frame 0 at once; the sleeps use the stored period, so frame 1 comes
    // early by the difference, and from there every frame keeps the exact
    // pace (to the millisecond the sleeps are counted in).
    EXPECT_EQ(seen[0].ms, start);
    for (size_t k = 1; k < seen.size(); ++k) {
      const double due = double(k) * c.exact - (c.exact - c.stored);
      EXPECT_NEAR(double(seen[k].ms - start), due, 1.01) << c.stored << " frame " << k;
      EXPECT_EQ(seen[k].frame, int(k));
    }
  }
}

TEST_F(MoviePlayerTest, DrawsAtItsPlaceAndKeepsTheLastFrameInTheComposedPicture) {
  // Key, patch, held: the movie ends on a held frame, and what stays is the
  // key frame with the patch over it.
  AddMovies(
      {{"KEEP", Movie(20, {Key(FrameColour(1)), Patch(FrameColour(2), 4, 2, 3, 3), Resync()})}});
  Picture& composed = engine().Scene().Composed();
  composed.Fill(0x000000);
  box().Fill(0x000000);
  engine().Movies().PlayMovie("KEEP,100,50,0");
  for (Picture* p : {&composed, &box()}) {
    EXPECT_EQ(FrameOf(p->PixelAt(100, 50)), 1);
    EXPECT_EQ(FrameOf(p->PixelAt(105, 53)), 2);
    EXPECT_EQ(FrameOf(p->PixelAt(100 + kSide - 1, 50 + kSide - 1)), 1);
    EXPECT_EQ(p->PixelAt(99, 50), 0u);
    EXPECT_EQ(p->PixelAt(100 + kSide, 50), 0u);
  }
  // animq doubles onto the paint box and leaves the composed picture white.
  engine().Movies().PlayMovieDoubled("KEEP,0,0,0");
  EXPECT_EQ(composed.PixelAt(400, 300), 0xFFFFFFu);
  EXPECT_EQ(FrameOf(box().PixelAt(2 * kSide - 1, 2 * kSide - 1)), 1);
  EXPECT_EQ(FrameOf(box().PixelAt(2 * 5, 2 * 3)), 2);
  EXPECT_EQ(box().PixelAt(2 * kSide, 0), 0u);  // outside the movie: as it was
}

TEST_F(MoviePlayerTest, HoldsTheEngineAndTheMenuWhileItPlays) {
  AddMovies({{"HOLD", Movie(20, KeyFrames(3))}});
  RunState& run = engine().Run();
  run.EffectInterrupt = 1;
  int pumps = 0;
  watch->onPump = [&] {
    ++pumps;
    EXPECT_TRUE(run.Busy);
    EXPECT_TRUE(run.EffectRunning);
    EXPECT_TRUE(run.MenuLocked);
    EXPECT_EQ(run.EffectInterrupt, 0);  // cleared at the start
    EXPECT_TRUE(engine().Movies().Playing());
  };
  engine().Movies().PlayMovie("HOLD,0,0,0");
  watch->onPump = nullptr;
  EXPECT_EQ(pumps, 3);
  EXPECT_FALSE(run.Busy);
  EXPECT_FALSE(run.EffectRunning);
  EXPECT_FALSE(run.MenuLocked);
  EXPECT_FALSE(engine().Movies().Playing());
}

TEST_F(MoviePlayerTest, ASecondArchiveIsSearchedAndUnknownOrDamagedMoviesDoNothing) {
  AddMovies({{"SECOND", Movie(20, KeyFrames(2))}}, "vg_anim2.vlm");
  EXPECT_EQ(Frames(Play("second,0,0,0")), (std::vector<int>{0, 1}));
  const uint64_t before = watch->NowMs();
  Bytes damaged = Movie(20, KeyFrames(2));
  StoreLE32(damaged.data(), 1000);  // a count the entry cannot hold
  AddMovies({{"BAD", damaged}});
  EXPECT_TRUE(Play("BAD,0,0,1").empty());
  EXPECT_TRUE(Play("NOWHERE,0,0,1").empty());
  // animq refuses frames too small to double.
  AddMovies({{"TINY", Movie(20, KeyFrames(2), {}, 1)}});
  EXPECT_TRUE(Play("TINY,0,0,0", true).empty());
  EXPECT_EQ(Frames(Play("TINY,0,0,0", false, 0, 0)), (std::vector<int>{0, 1}));
  EXPECT_EQ(watch->NowMs() - before, 40u);  // only the tiny one played
  EXPECT_FALSE(engine().Run().Busy);
  EXPECT_FALSE(engine().Run().MenuLocked);
}

TEST_F(MoviePlayerTest, ASoundTrackUnder4000000BytesPlaysWholeAndALargerOneStreams) {
  ASSERT_TRUE(engine().Sound().OpenSoundDevice());
  for (uint32_t trackBytes : {3'999'999u, 4'000'000u}) {
    // A mono stream-coded track takes 48 header bytes and one per sample;
    // code 0 adds nothing, so a short coded silence stretched with zeros
    // is a long silence.
    PcmClip clip;
    clip.rate = 22050;
    clip.channels = 1;
    clip.samples.assign(1000, 0);
    auto track = EncodeWadyStreamEntry(clip);
    ASSERT_TRUE(track);
    WadyHeader header = *WadyHeader::Parse(*track);
    header.codedLength = header.frameCount = trackBytes - uint32_t(kWadyHeaderSize);
    header.decodedSize = header.frameCount * 2;
    track->assign(trackBytes, 0);
    header.Store(track->data());
    AddMovies({{"SOUND", Movie(20, KeyFrames(2), *track)}});
    std::vector<std::array<ChannelInfo, Mixer::kChannelCount>> during;
    watch->onPump = [&] { during.push_back(engine().Sound().Mixer().Channels()); };
    engine().Movies().PlayMovie("SOUND,0,0,0");
    watch->onPump = nullptr;
    ASSERT_FALSE(during.empty());
    const bool whole = trackBytes < kWholeSoundTrackLimit;
    const auto& on = during.front()[whole ? Sound::kAnimationChannel : Sound::kMusicChannel];
    const auto& off = during.front()[whole ? Sound::kMusicChannel : Sound::kAnimationChannel];
    EXPECT_EQ(on.name, "ANIMATION") << trackBytes;
    EXPECT_TRUE(on.playing) << trackBytes;
    EXPECT_FALSE(off.playing) << trackBytes;
    // Stopped with the movie.
    const auto after = engine().Sound().Mixer().Channels();
    EXPECT_FALSE(after[Sound::kAnimationChannel].playing);
    EXPECT_FALSE(after[Sound::kMusicChannel].playing);
  }
}

}  // namespace
}  // namespace vellum
