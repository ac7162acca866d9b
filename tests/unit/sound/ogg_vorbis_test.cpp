#include "sound/ogg_vorbis.h"

#include <gtest/gtest.h>

#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

TEST(OggVorbis, RoundTripsMonoAndStereo) {
  for (int channels : {1, 2}) {
    PcmClip clip = test::Sine(channels, 22050, 11025, 440, 12000);
    auto ogg = EncodeOggVorbis(clip, 0.6f);
    ASSERT_TRUE(ogg);
    auto back = DecodeOggEntry(*ogg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rate, 22050);
    EXPECT_EQ(back->channels, channels);
    // Every frame comes back (frames × channels × 2 bytes of PCM).
    EXPECT_EQ(back->Frames(), clip.Frames());
    EXPECT_LT(test::RmsError(back->samples, clip.samples), 400) << channels << " channels";
  }
}

TEST(OggVorbis, TrimsTrailingSilenceToNoLessThanHalf) {
  // Silence, then a short tone, then silence again: the tail is trimmed.
  PcmClip clip = test::Clip(1, 8000, std::vector<int16_t>(8000, 0));
  PcmClip tone = test::Sine(1, 8000, 800, 500, 8000);
  std::copy(tone.samples.begin(), tone.samples.end(), clip.samples.begin() + 4000);
  auto back = DecodeOggEntry(*EncodeOggVorbis(clip));
  ASSERT_TRUE(back);
  EXPECT_LT(back->Frames(), 8000u);
  EXPECT_GE(back->Frames(), 4800u);
  // Trimmed four bytes at a time: the last two samples are not both zero.
  EXPECT_TRUE(back->samples.end()[-1] != 0 || back->samples.end()[-2] != 0);

  // All silence stops at half the length (4000 stereo frames, 16000 bytes).
  auto silent =
      DecodeOggEntry(*EncodeOggVorbis(test::Clip(2, 8000, std::vector<int16_t>(8000, 0))));
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->samples.size(), 4000u);
}

TEST(OggVorbis, RefusesWhatDoesNotOpen) {
  EXPECT_FALSE(DecodeOggEntry(Bytes{}));
  EXPECT_FALSE(DecodeOggEntry(Bytes(200, 'x')));
  auto ogg = *EncodeOggVorbis(test::Sine(1, 8000, 800, 500, 8000));
  Bytes headOnly(ogg.begin(), ogg.begin() + 40);
  EXPECT_FALSE(DecodeOggEntry(headOnly));
}

}  // namespace
}  // namespace vellum
