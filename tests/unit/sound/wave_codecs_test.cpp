/*
 * Feeds the GSM and MP3 wave decoders seeded random or hand-built bytes and checks how much they
 * decode and what they refuse. The GSM blocks are decoded directly and again from inside a RIFF
 * file built in memory, and both ways must give the same samples.
 */
#include "sound/wave_codecs.h"

#include <gtest/gtest.h>

#include <random>

#include "sound/riff_wave.h"

namespace vellum {
namespace {

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = uint8_t(random());
  return out;
}

PcmFormat GsmFormat() {
  PcmFormat f;
  f.formatTag = kWaveFormatGsm610;
  f.channels = 1;
  f.samplesPerSec = 8000;
  // 8000 / 320 = 25 blocks a second, each of 65 bytes, make 1625.
  f.avgBytesPerSec = 1625;
  f.blockAlign = 65;
  f.bitsPerSample = 0;
  return f;
}

TEST(WaveCodecs, GsmDecodesWholeBlocksOnly) {
  // Any 65 bytes are a block; a cut block at the end is dropped.
  const Bytes blocks = RandomBytes(2 * 65 + 20, 7);
  // The 150 bytes hold two whole blocks and 20 bytes over, hence 2 · 320 = 640 samples.
  auto clip = DecodeGsmWave(GsmFormat(), blocks);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->rate, 8000);
  EXPECT_EQ(clip->channels, 1);
  ASSERT_EQ(clip->samples.size(), 640u);
  auto whole = DecodeGsmWave(GsmFormat(), ByteSpan(blocks).first(130));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->samples, clip->samples);

  // The same through a WAVE entry: format tag 0x31 reaches the decoder.
  Bytes file = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                'V', 'E', 'f', 'm', 't', ' ', 20, 0, 0,   0};
  file.resize(file.size() + PcmFormat::kSize);
  // The format fields start at 20, after the 12-byte RIFF header and the 8-byte chunk header.
  GsmFormat().Store(file.data() + 20);
  // The two size bytes and two bytes of extra data bring the chunk to the 20 bytes declared above.
  file.insert(file.end(), {2, 0, 0x40, 0x01, 'd', 'a', 't', 'a'});  // 320 samples a block
  AppendLE32(file, 130);
  file.insert(file.end(), blocks.begin(), blocks.begin() + 130);
  // The RIFF size leaves out its own first 8 bytes and can only be filled in once the file is
  // complete: 178 - 8 = 170.
  StoreLE32(file.data() + 4, uint32_t(file.size() - 8));
  auto fromEntry = DecodeWaveEntry(file);
  ASSERT_TRUE(fromEntry);
  EXPECT_EQ(fromEntry->samples, whole->samples);
}

TEST(WaveCodecs, GsmRefusesWhatIsNotMicrosoftsFraming) {
  struct Case {
    const char* what;
    uint16_t channels, blockAlign;
    uint32_t rate;
    size_t bytes;
  };
  // The first three cases supply enough bytes for whole blocks, so the refusal must come from the
  // format field that was changed.
  const Case cases[] = {
      {"stereo", 2, 65, 8000, 130},
      {"plain 33-byte frames", 1, 33, 8000, 132},
      {"no rate", 1, 65, 0, 130},
      {"no whole block", 1, 65, 8000, 64},
  };
  for (const Case& c : cases) {
    PcmFormat f = GsmFormat();
    f.channels = c.channels;
    f.blockAlign = c.blockAlign;
    f.samplesPerSec = c.rate;
    EXPECT_FALSE(DecodeGsmWave(f, RandomBytes(c.bytes, 3))) << c.what;
  }
}

TEST(WaveCodecs, Mp3WithoutFramesDecodesToNothing) {
  // MPEG-1 Layer-3 frame header, 128 kbit/s at 44.1 kHz, with its frame cut short.
  const Bytes cutFrame = {0xFF, 0xFB, 0x90, 0x64, 0x00, 0x00, 0x00};
  // By its header the cut frame would take 144 · 128000 / 44100 = 417 bytes, but only 7 are there.
  for (const Bytes& data : {Bytes{}, RandomBytes(4000, 11), Bytes(4000, 0), cutFrame})
    EXPECT_FALSE(DecodeMp3Wave(data)) << data.size() << " bytes";
}

}  // namespace
}  // namespace vellum
