/*
 * Drives a mixer by hand, a few frames at a time, and compares the interleaved stereo samples it
 * returns, with no sound device involved. Clips go in whole through Play(), while music goes
 * through PlayStream() and needs RefillStreams() between mixes, or old segments are heard again.
 */
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/wady_encoder.h"
#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

constexpr int kRate = 44100;

std::shared_ptr<const PcmClip> Shared(PcmClip clip) {
  return std::make_shared<const PcmClip>(std::move(clip));
}

// Mixes `frames` frames and returns the interleaved stereo output.
std::vector<int16_t> MixFrames(Mixer& mixer, int frames) {
  // The buffer starts with a nonzero pattern, so an expected 0 proves that the mixer wrote silence
  // there.
  std::vector<int16_t> out(size_t(frames) * 2, 0x5555);
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(Mixer, VolumesAreHundredthsOfADecibel) {
  struct Case {
    int master;
    int volume;
    double expected;  // of a 10000 sample
  };
  // Master and channel volumes add up, and 2000 hundredths make a factor of ten: -600 gives 10000
  // × 10^(-0.3), about 5011.87, and -1000 with -1000 gives 1000. A volume above 0 brings no gain.
  const Case cases[] = {
      {0, 0, 10000},        {0, -600, 5011.87}, {0, -2000, 1000}, {-2000, 0, 1000},
      {-1000, -1000, 1000}, {0, -10000, 0.1},   {0, 500, 10000},  {0, -20000, 0.1},
  };
  for (const Case& c : cases) {
    Mixer mixer(kRate);
    mixer.SetMasterVolume(c.master);
    ASSERT_TRUE(mixer.Play(1, "A", Shared(test::Clip(1, kRate, {10000, 10000})), false, c.volume));
    auto out = MixFrames(mixer, 1);
    EXPECT_NEAR(out[0], c.expected, 1.5) << c.master << " / " << c.volume;
    EXPECT_EQ(out[1], out[0]);  // mono goes to both sides
  }
}

TEST(Mixer, AddsChannelsAndClips) {
  Mixer mixer(kRate);
  mixer.Play(0, "A", Shared(test::Clip(2, kRate, {30000, -30000, 100, 200})), false, 0);
  mixer.Play(1, "B", Shared(test::Clip(2, kRate, {30000, -30000, 5, 7})), false, 0);
  auto out = MixFrames(mixer, 3);
  // 30000 + 30000 is held at 32767 instead of wrapping round, 100 + 5 gives 105, and the third
  // frame lies past both clips.
  EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 105, 207, 0, 0}));
}

TEST(Mixer, ANewSoundCutsTheOldOne) {
  Mixer mixer(kRate);
  mixer.Play(0, "VOICE1", Shared(test::Clip(1, kRate, std::vector<int16_t>(100, 1000))), false,
             -300);
  MixFrames(mixer, 10);
  mixer.Play(0, "VOICE2", Shared(test::Clip(1, kRate, {7, 8})), false, 0);
  EXPECT_EQ(MixFrames(mixer, 3), (std::vector<int16_t>{7, 7, 8, 8, 0, 0}));
  ChannelInfo info = mixer.Info(0);
  EXPECT_EQ(info.name, "VOICE2");
  EXPECT_FALSE(info.playing);  // it played to its end
  EXPECT_FALSE(info.looping);
  EXPECT_EQ(info.volume, 0);

  // A sound that cannot play still stops the channel, which stays empty.
  mixer.Play(2, "LOOP", Shared(test::Clip(1, kRate, {1})), true, 0);
  // The rate of 50, the three channels and the empty clip are each refused. LOOP is put on the
  // channel before the loop, so the first pass also shows that a refused sound cuts a playing one.
  for (PcmClip bad :
       {test::Clip(1, 50, {1}), test::Clip(3, kRate, {1, 2, 3}), test::Clip(1, kRate, {})}) {
    EXPECT_FALSE(mixer.Play(2, "BAD", Shared(bad), false, 0));
    EXPECT_FALSE(mixer.HasSound(2));
    EXPECT_EQ(mixer.Info(2).name, "");
  }
}

TEST(Mixer, LoopsOrStopsAtTheEnd) {
  Mixer mixer(kRate);
  mixer.Play(2, "LOOP", Shared(test::Clip(1, kRate, {1, 2, 3})), true, 0);
  mixer.Play(1, "ONCE", Shared(test::Clip(1, kRate, {10, 20, 30})), false, 0);
  auto out = MixFrames(mixer, 7);
  EXPECT_EQ(out, (std::vector<int16_t>{11, 11, 22, 22, 33, 33, 1, 1, 2, 2, 3, 3, 1, 1}));
  EXPECT_TRUE(mixer.IsPlaying(2));
  EXPECT_TRUE(mixer.Info(2).looping);
  EXPECT_FALSE(mixer.IsPlaying(1));
  // A sound that has ended stays on its channel, still known but not playing.
  EXPECT_TRUE(mixer.HasSound(1));
  mixer.Release(2);
  EXPECT_FALSE(mixer.IsPlaying(2));
  EXPECT_EQ(mixer.Info(2).name, "");
}

TEST(Mixer, ConvertsRatesByInterpolation) {
  struct Case {
    int rate;
    int frames;  // output frames a 1000-frame sound lasts
  };
  // A sound lasts 1000 × 44100 / rate output frames, rounded up: at 48000 that is 918.75, so 919.
  // Mixing one frame less must leave it playing, and the next frame must end it.
  for (Case c : {Case{22050, 2000}, Case{11025, 4000}, Case{kRate, 1000}, Case{48000, 919}}) {
    Mixer mixer(kRate);
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i) ramp[size_t(i)] = int16_t(i * 16);
    mixer.Play(0, "V", Shared(test::Clip(1, c.rate, ramp)), false, 0);
    auto out = MixFrames(mixer, c.frames - 1);
    EXPECT_TRUE(mixer.IsPlaying(0)) << c.rate;
    MixFrames(mixer, 1);
    EXPECT_FALSE(mixer.IsPlaying(0)) << c.rate;
    if (c.rate == 22050) {
      EXPECT_EQ(out[2 * 1], 8);  // halfway between 0 and 16
      // Output frame 1001 falls at source position 500.5, halfway between 8000 and 8016.
      EXPECT_EQ(out[2 * 1001], 8008);
    }
    if (c.rate == kRate) {  // same rate: the samples themselves
      EXPECT_EQ(out[2 * 998], ramp[998]);
    }
  }
}

TEST(Mixer, MusicRingIsRefilledBehindThePlayCursor) {
  // A mono sound at the device rate: 350 frames, looping from frame 50, in
  // segments of 100 frames.
  PcmClip music = test::Sine(1, kRate, 350, 300, 10000);
  StreamEncodeOptions options;
  options.loopStartFrame = 50;
  options.segmentFrames = 100;
  Bytes entry = *EncodeWadyStreamEntry(music, options);
  std::vector<int16_t> once = DecodeWadyStreamEntry(entry)->samples;
  // The expected sound is all 350 frames once, then frames 50 to 349 repeated.
  std::vector<int16_t> expected = once;
  while (expected.size() < 3000) expected.insert(expected.end(), once.begin() + 50, once.end());

  auto open = [&] { return MusicStream::Open(std::make_unique<MemoryCodedSource>(entry)); };
  Mixer mixer(kRate);
  ASSERT_TRUE(mixer.PlayStream(3, "M01", open(), 0));
  EXPECT_TRUE(mixer.Info(3).looping);
  std::vector<int16_t> heard;
  // That is 2220 frames, more than five times round the ring of 400. As 37 does not divide 100,
  // mixes often straddle two segments.
  for (int tick = 0; tick < 60; ++tick) {  // 60 × 37 frames, refilled after each
    auto out = MixFrames(mixer, 37);
    for (size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
    mixer.RefillStreams();
  }
  expected.resize(heard.size());
  EXPECT_EQ(heard, expected);

  // Without refills the ring plays its four segments over and over.
  ASSERT_TRUE(mixer.PlayStream(3, "M01", open(), 0));
  auto out = MixFrames(mixer, 800);
  // Four segments of 100 frames make a ring of 400, so the second 400 frames must equal the first.
  for (int i = 0; i < 400; ++i) ASSERT_EQ(out[size_t(2 * (400 + i))], out[size_t(2 * i)]);
  EXPECT_EQ(out[2 * 399], expected[399]);
}

}  // namespace
}  // namespace vellum
