/*
 * Checks two encoders by sending clips through them and back through the matching decoders. Clips
 * that were themselves decoded from random codes must return sample for sample, while sines, noise
 * and square waves need only stay under an RMS error limit. The stream test also plays an entry
 * through MusicStream and compares the looped output with the in-memory decoding.
 */
#include "sound/wady_encoder.h"

#include <gtest/gtest.h>

#include "common/random.h"
#include "sound/music_stream.h"
#include "sound/wady_decoder.h"
#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

// A signal the block coding can hold exactly: the decoding of random
// one-byte codes (which also carries the decoder's reset near the end).
std::vector<int16_t> RepresentableBlockSignal(size_t codes, uint32_t seed) {
  RandomSource random(seed);
  Bytes bytes;
  for (size_t i = 0; i < codes; ++i) bytes.push_back(test::OneByteCode(unsigned(random.Next(128))));
  // One sample more than there are codes, so even a count of 0 gives a clip that is not empty,
  // which the encoder would refuse.
  std::vector<int16_t> out(codes + 1);
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(DecodeBlockCoded(test::ChannelBlock(uint32_t(codes), 1234, bytes), out, 1));
  return out;
}

TEST(WadyBlockEncoder, ReproducesRepresentableSignalsExactly) {
  // 299, 300 and 301 sit on either side of the 300 codes where the coding changes, so an error of
  // one there would show.
  for (size_t codes : {0, 5, 299, 300, 301, 1500}) {
    PcmClip clip = test::Clip(1, 22050, RepresentableBlockSignal(codes, uint32_t(codes)));
    auto entry = EncodeWadyBlockEntry(clip);
    ASSERT_TRUE(entry);
    auto back = DecodeWadyBlockEntry(*entry);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, clip.samples) << codes << " codes";
  }
}

TEST(WadyBlockEncoder, ApproximatesOtherSignalsClosely) {
  RandomSource random(7);
  PcmClip noisy = test::Sine(1, 22050, 3000, 300, 9000);
  for (auto& s : noisy.samples) s = int16_t(s + random.Next(2001) - 1000);
  PcmClip steps = test::Clip(1, 8000, {});
  // Runs of 100 equal samples: 0 to 99 at -20000, 100 to 199 at 20000. Each jump is 40000, more
  // than an int16_t difference can hold.
  for (int i = 0; i < 2000; ++i) steps.samples.push_back(int16_t((i / 100 % 2) ? 20000 : -20000));

  struct Case {
    const char* what;
    PcmClip clip;
    double maxRms;
  };
  const Case cases[] = {
      {"mono sine", test::Sine(1, 22050, 5000, 440, 12000), 70},
      {"stereo sine", test::Sine(2, 44100, 5000, 1000, 20000), 90},
      {"noisy sine", noisy, 90},
      {"square wave", steps, 80},
  };
  for (const Case& c : cases) {
    auto back = DecodeWadyBlockEntry(*EncodeWadyBlockEntry(c.clip));
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(back->channels, c.clip.channels);
    ASSERT_EQ(back->samples.size(), c.clip.samples.size()) << c.what;
    EXPECT_LT(test::RmsError(back->samples, c.clip.samples), c.maxRms) << c.what;
  }
}

TEST(WadyBlockEncoder, SilenceTakesLongRuns) {
  PcmClip silence = test::Clip(2, 22050, std::vector<int16_t>(2 * 20000, 0));
  auto entry = EncodeWadyBlockEntry(silence);
  ASSERT_TRUE(entry);
  // Each channel has 20000 samples: 300 single codes, then 19700 / 256, rounded up to 77 two-byte
  // codes, make 454 bytes. Two channels take 908, which leaves room for headers.
  EXPECT_LT(entry->size(), 1100u);  // 256 samples per two-byte code, 300 single codes
  EXPECT_EQ(DecodeWadyBlockEntry(*entry)->samples, silence.samples);
  EXPECT_FALSE(EncodeWadyBlockEntry(test::Clip(1, 22050, {})));
  EXPECT_FALSE(EncodeWadyBlockEntry(test::Clip(3, 22050, {1, 2, 3})));
}

TEST(WadyStreamEncoder, ReproducesRepresentableSignalsExactly) {
  for (int scale : {1, 6, 40}) {
    RandomSource random{uint32_t(scale)};
    Bytes coded;
    for (int i = 0; i < 4000; ++i) coded.push_back(uint8_t(random.Next(256)));
    PcmClip clip = test::Clip(2, 22050, std::vector<int16_t>(coded.size()));
    int16_t p1 = 0, p2 = 0;
    DecodeStreamCoded(coded, clip.samples, scale, p1, p2, 2, 2000);
    StreamEncodeOptions options;
    // The scale must be the one the signal was decoded with, or an exact match could not be
    // expected.
    options.scale = scale;
    auto back = DecodeWadyStreamEntry(*EncodeWadyStreamEntry(clip, options));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, clip.samples) << "scale " << scale;
  }
}

TEST(WadyStreamEncoder, PicksAScaleAndLoopsSeamlessly) {
  PcmClip clip = test::Sine(2, 22050, 6000, 220, 16000);
  StreamEncodeOptions options;
  options.loopStartFrame = 1000;
  options.segmentFrames = 700;
  auto entry = EncodeWadyStreamEntry(clip, options);
  ASSERT_TRUE(entry);
  auto header = WadyHeader::Parse(*entry);
  // The option counts frames but the header counts samples over both channels, so 1000 becomes
  // 2000. The segment length stays in frames.
  EXPECT_EQ(header->loopStart, 2000u);
  EXPECT_EQ(header->segmentFrames, 700u);
  auto inMemory = DecodeWadyStreamEntry(*entry);
  ASSERT_TRUE(inMemory);
  EXPECT_LT(test::RmsError(inMemory->samples, clip.samples), 150);

  // Streamed: the whole sound, then from frame 1000 on, sample for sample
  // what the in-memory decoding gives there.
  auto stream = MusicStream::Open(std::make_unique<MemoryCodedSource>(*entry));
  ASSERT_TRUE(stream);
  std::vector<int16_t> streamed;
  // Full segments would give 30 · 700 = 21000 frames, well past the 6000 of the clip, so the loop
  // is taken repeatedly. 700 divides neither 6000 nor the 5000 looped frames.
  for (int i = 0; i < 30; ++i) {
    auto segment = stream->DecodeSegment();
    streamed.insert(streamed.end(), segment.begin(), segment.end());
  }
  std::vector<int16_t> expected = inMemory->samples;
  while (expected.size() < streamed.size())
    expected.insert(expected.end(), inMemory->samples.begin() + 2000, inMemory->samples.end());
  expected.resize(streamed.size());
  EXPECT_EQ(streamed, expected);

  // The clip has frames 0 to 5999, so a loop from 6000 would have nothing to play and is refused.
  options.loopStartFrame = 6000;
  EXPECT_FALSE(EncodeWadyStreamEntry(clip, options));
}

}  // namespace
}  // namespace vellum
