/*
 * Builds tiny stream entries in memory and checks the segments decoded from them. A StreamShape
 * becomes header and coded bytes in StreamEntry(), Open() makes a stream of it, and each Segment()
 * call decodes the next stretch, carrying on from the last. A coded byte of 1 raises the running
 * sample by 2, so the expected values can be counted by hand.
 */
#include "sound/music_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

// The defaults describe an entry that opens, so a test changes only what it is about. The two
// channel counts are separate so that they can be made to disagree.
struct StreamShape {
  uint16_t channels = 1;
  uint16_t formatChannels = 1;
  uint32_t segmentFrames = 4;
  uint32_t codedLength = 5;
  uint32_t loopStart = 0;
  Bytes coded = Bytes(5, 1);  // +2 each at scale 1
};

Bytes StreamEntry(const StreamShape& shape) {
  WadyHeader h;
  h.scale = 1;
  h.channels = shape.channels;
  h.segmentFrames = shape.segmentFrames;
  h.codedLength = shape.codedLength;
  h.loopStart = shape.loopStart;
  // Values far from the small running samples make a jump to the loop start visible: the first
  // sample after it is 102 or -102.
  h.loopPredictor1 = 100;
  h.loopPredictor2 = -100;
  h.format = PcmFormat::Pcm16(shape.formatChannels, 22050);
  const Bytes header = test::WadyHeaderBytes(h);
  Bytes e = shape.coded;
  e.insert(e.begin(), header.begin(), header.end());
  return e;
}

std::unique_ptr<MusicStream> Open(const StreamShape& shape, StreamKind kind = StreamKind::Music) {
  return MusicStream::Open(std::make_unique<MemoryCodedSource>(StreamEntry(shape)), kind);
}

std::vector<int16_t> Segment(MusicStream& s) {
  auto pcm = s.DecodeSegment();
  return {pcm.begin(), pcm.end()};
}

TEST(MusicStream, WrapsToTheLoopStartWithTheLoopPredictors) {
  StreamShape shape;
  shape.loopStart = 2;
  auto s = Open(shape);
  ASSERT_TRUE(s);
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{2, 4, 6, 8}));
  // One byte left: 10, then from byte 2 starting at the loop predictor 100.
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{10, 102, 104, 106}));
  // A loop part shorter than the rest of a segment wraps again.
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{102, 104, 106, 102}));

  StreamShape stereo;
  stereo.channels = stereo.formatChannels = 2;
  stereo.segmentFrames = 2;
  stereo.codedLength = 6;
  stereo.coded = {1, 65, 1, 65, 1, 65};  // left +2, right -2
  stereo.loopStart = 4;
  auto st = Open(stereo);
  ASSERT_TRUE(st);
  EXPECT_EQ(Segment(*st), (std::vector<int16_t>{2, -2, 4, -4}));
  // Positions count bytes, not frames: four of the six bytes are used up, the last two give 6 and
  // -6, and the loop resumes at byte 4 from 100 and -100.
  EXPECT_EQ(Segment(*st), (std::vector<int16_t>{6, -6, 102, -102}));
}

TEST(MusicStream, AnimationStreamsDecodeWrappedPiecesAsHalfTheBytes) {
  // Mono: the tail (1 byte) is 0 frames, the loop part (3 bytes) 1 frame;
  // the rest of the segment keeps what the previous segment left there.
  auto s = Open(StreamShape{}, StreamKind::Animation);
  ASSERT_TRUE(s);
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{2, 4, 6, 8}));
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{102, 4, 6, 8}));
  // Two bytes are left, which count as one frame: 102 + 2 = 104. The two bytes after the wrap give
  // one more, 102, and 6 and 8 remain from the first segment.
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{104, 102, 6, 8}));
}

TEST(MusicStream, RefusesHeadersItCannotStream) {
  struct Case {
    const char* what;
    StreamShape shape;
  };
  StreamShape base;
  std::vector<Case> cases;
  // Each case starts from a fresh copy of the valid shape, so its own change is the only reason
  // for the refusal.
  auto add = [&](const char* what, auto change) {
    StreamShape s = base;
    change(s);
    cases.push_back({what, s});
  };
  add("loop start at the end", [](StreamShape& s) { s.loopStart = 5; });
  // The header claims six coded bytes where the entry holds five.
  add("coded data past the entry", [](StreamShape& s) { s.codedLength = 6; });
  add("no coded data", [](StreamShape& s) { s.codedLength = 0; });
  add("empty segment", [](StreamShape& s) { s.segmentFrames = 0; });
  add("segment beyond the sample buffer", [](StreamShape& s) { s.segmentFrames = 88201; });
  // The limit counts samples across both channels: 44101 stereo frames are 88202 samples.
  add("stereo segment beyond it", [](StreamShape& s) {
    s.channels = s.formatChannels = 2;
    s.segmentFrames = 44101;
  });
  add("channels disagree", [](StreamShape& s) { s.formatChannels = 2; });
  add("three channels", [](StreamShape& s) { s.channels = s.formatChannels = 3; });
  for (const Case& c : cases) EXPECT_FALSE(Open(c.shape)) << c.what;

  Bytes noMagic = StreamEntry(base);
  noMagic[1] = 'X';
  EXPECT_FALSE(MusicStream::Open(std::make_unique<MemoryCodedSource>(noMagic)));
  EXPECT_FALSE(MusicStream::Open(std::make_unique<MemoryCodedSource>(Bytes(20, 0))));
}

TEST(MusicStream, ReadsAnEntryInsideAFile) {
  auto path = std::filesystem::temp_directory_path() / "vellum_music_stream_test.bin";
  // Filler on both sides of the entry would spoil the header or the samples if the offset of 100
  // were not applied.
  Bytes file(100, 0xAA);
  Bytes entry = StreamEntry(StreamShape{});
  file.insert(file.end(), entry.begin(), entry.end());
  file.insert(file.end(), 50, 0xAA);
  {
    // The inner scope closes the file, so its bytes are written out before the stream opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  auto s = MusicStream::Open(OpenFileCodedSource(path, 100, entry.size()));
  ASSERT_TRUE(s);
  EXPECT_EQ(Segment(*s), (std::vector<int16_t>{2, 4, 6, 8}));
  EXPECT_TRUE(s->Ok());
  std::filesystem::remove(path);
  EXPECT_FALSE(OpenFileCodedSource(path, 0, 10));
}

}  // namespace
}  // namespace vellum
