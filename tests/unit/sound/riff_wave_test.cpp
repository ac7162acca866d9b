#include "sound/riff_wave.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

void AppendChunk(Bytes& out, const char* id, const Bytes& body, uint32_t size) {
  out.insert(out.end(), id, id + 4);
  AppendLE32(out, size);
  out.insert(out.end(), body.begin(), body.end());
}
void AppendChunk(Bytes& out, const char* id, const Bytes& body) {
  AppendChunk(out, id, body, uint32_t(body.size()));
}

Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
  Bytes b(std::max<size_t>(size, 16), 0);
  PcmFormat f = PcmFormat::Pcm16(channels, rate);
  f.formatTag = tag;
  f.bitsPerSample = bits;
  f.blockAlign = uint16_t(channels * ((bits + 7) / 8));
  f.Store(b.data());
  b.resize(size);
  return b;
}

// RIFF header with the size of what follows (or `riffSize`).
Bytes Riff(const Bytes& chunks, int64_t riffSize = -1) {
  Bytes out = {'R', 'I', 'F', 'F'};
  AppendLE32(out, uint32_t(riffSize >= 0 ? riffSize : int64_t(chunks.size()) + 4));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

const Bytes kSamples = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F};  // 1, -1, -32768, 32767

TEST(RiffWave, WalksChunksWithoutPadBytes) {
  // An odd-sized chunk is followed directly by the next one.
  Bytes chunks;
  AppendChunk(chunks, "LIST", Bytes(5, 'x'));
  AppendChunk(chunks, "fmt ", FormatBody(1, 2, 44100, 16, 18));
  AppendChunk(chunks, "data", kSamples);
  Bytes file = Riff(chunks);  // the parse result points into it
  auto wave = ParseRiffWave(file);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->formatChunk.size(), 18u);
  EXPECT_EQ(wave->format.channels, 2);
  EXPECT_EQ(wave->format.samplesPerSec, 44100u);
  EXPECT_EQ(Bytes(wave->data.begin(), wave->data.end()), kSamples);

  auto clip = ConvertToPcm(*wave);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -1, -32768, 32767}));
}

TEST(RiffWave, DataBeforeFormatIsWalkedInside) {
  // The walk does not skip the data's body: a chunk header inside it is
  // read as the next chunk, here a JUNK chunk that leads to the format.
  Bytes inner;
  AppendChunk(inner, "JUNK", Bytes(4, 0));
  Bytes chunks;
  AppendChunk(chunks, "data", inner);
  AppendChunk(chunks, "fmt ", FormatBody(1, 1, 8000, 16));
  Bytes file = Riff(chunks);
  auto wave = ParseRiffWave(file);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->data.size(), inner.size());
  EXPECT_EQ(wave->format.samplesPerSec, 8000u);

  // Plain samples in the data read as a chunk of absurd size: refused.
  Bytes samplesFirst;
  AppendChunk(samplesFirst, "data", Bytes{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0x7F});
  AppendChunk(samplesFirst, "fmt ", FormatBody(1, 1, 8000, 16));
  EXPECT_FALSE(ParseRiffWave(Riff(samplesFirst)));
}

TEST(RiffWave, RefusesIncompleteOrInconsistentFiles) {
  Bytes fmt, data, emptyData;
  AppendChunk(fmt, "fmt ", FormatBody(1, 1, 8000, 16));
  AppendChunk(data, "data", kSamples);
  AppendChunk(emptyData, "data", {});
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  Bytes shortFmt;
  AppendChunk(shortFmt, "fmt ", FormatBody(1, 1, 8000, 16, 12));
  Bytes dataPastEnd = fmt;
  AppendChunk(dataPastEnd, "data", kSamples, 100);
  Bytes notWave = Riff(join({fmt, data}));
  notWave[8] = 'X';

  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"no format", Riff(data)},
      {"no data", Riff(fmt)},
      {"only empty data", Riff(join({fmt, emptyData}))},
      {"format shorter than 14", Riff(join({shortFmt, data}))},
      {"data beyond the RIFF size", Riff(join({fmt, data}), 4 + int64_t(fmt.size()))},
      {"RIFF size beyond the entry", Riff(fmt, 1000)},
      {"data size beyond the entry", Riff(dataPastEnd)},
      {"not WAVE", notWave},
      {"too short", Bytes{'R', 'I', 'F', 'F'}},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseRiffWave(c.file)) << c.what;

  // An empty data chunk is passed over for a later one.
  EXPECT_TRUE(ParseRiffWave(Riff(join({fmt, emptyData, data}))));
}

TEST(RiffWave, ConvertsOtherFormatsTo16BitPcm) {
  struct Case {
    const char* what;
    Bytes format;
    Bytes data;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {"8-bit PCM", FormatBody(1, 1, 11025, 8), {0x80, 0xFF, 0x00}, {0, 32512, -32768}},
      // G.711: mu-law 0xFF and A-law 0xD5 are the codes nearest zero.
      {"mu-law", FormatBody(7, 1, 8000, 8, 18), {0xFF, 0x00}, {0, -32124}},
      {"A-law", FormatBody(6, 1, 8000, 8, 18), {0xD5, 0x55}, {8, -8}},
  };
  for (const Case& c : cases) {
    Bytes chunks;
    AppendChunk(chunks, "fmt ", c.format);
    AppendChunk(chunks, "data", c.data);
    auto clip = DecodeWaveEntry(Riff(chunks));
    ASSERT_TRUE(clip) << c.what;
    EXPECT_EQ(clip->channels, 1) << c.what;
    EXPECT_EQ(clip->samples, c.expected) << c.what;
  }
  // More than two channels are mixed down to two.
  Bytes quad;
  AppendChunk(quad, "fmt ", FormatBody(1, 4, 8000, 16));
  AppendChunk(quad, "data", Bytes(4 * 2 * 3, 0));
  auto down = DecodeWaveEntry(Riff(quad));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->channels, 2);
  EXPECT_EQ(down->Frames(), 3u);

  // A format nothing knows plays nothing.
  Bytes chunks;
  AppendChunk(chunks, "fmt ", FormatBody(0x1234, 1, 8000, 4));
  AppendChunk(chunks, "data", kSamples);
  EXPECT_FALSE(DecodeWaveEntry(Riff(chunks)));
}

TEST(RiffWave, WrittenFilesReadBack) {
  PcmClip clip = test::Clip(2, 32000, {5, -5, 300, -300, 32767, -32768});
  auto back = DecodeWaveEntry(EncodeWaveFile(clip));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rate, 32000);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, clip.samples);
}

}  // namespace
}  // namespace vellum
