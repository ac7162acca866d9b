/*
 * Turns a coded entry, held in memory or in an open file, into an endless series of equally long
 * PCM segments. Open checks the header once, and the decoding code relies on those checks instead
 * of repeating them. DecodeSegment then cuts each segment into pieces at the loop boundary, and
 * DecodePiece reads and decodes each piece. The read position and the two predictors carry over
 * between calls, so segments must be taken in order.
 */
#include "sound/music_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vellum {

bool MemoryCodedSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  // The offset is tested first so that the subtraction cannot wrap; adding offset and length
  // instead could overflow.
  if (offset > data_.size() || out.size() > data_.size() - offset) return false;
  if (!out.empty()) std::memcpy(out.data(), data_.data() + offset, out.size());
  return true;
}

namespace {

// Owns the FILE and closes it on destruction, so copying is deleted to prevent a second close.
class FileCodedSource : public CodedSource {
 public:
  FileCodedSource(std::FILE* file, uint64_t offset, uint64_t size)
      : file_(file), offset_(offset), size_(size) {}
  ~FileCodedSource() override { std::fclose(file_); }
  FileCodedSource(const FileCodedSource&) = delete;
  FileCodedSource& operator=(const FileCodedSource&) = delete;

  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
    if (offset > size_ || out.size() > size_ - offset) return false;
    if (out.empty()) return true;
    if (::fseeko(file_, off_t(offset_ + offset), SEEK_SET) != 0) return false;
    return std::fread(out.data(), 1, out.size(), file_) == out.size();
  }

 private:
  std::FILE* file_;
  uint64_t offset_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<CodedSource> OpenFileCodedSource(const std::filesystem::path& path, uint64_t offset,
                                                 uint64_t size) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  // The range is not compared with the real file length here; a file that is too short shows up
  // later as a failed ReadAt.
  return std::make_unique<FileCodedSource>(f, offset, size);
}

std::unique_ptr<MusicStream> MusicStream::Open(std::unique_ptr<CodedSource> source,
                                               StreamKind kind) {
  if (!source) return nullptr;
  uint8_t raw[kWadyHeaderSize];
  if (!source->ReadAt(0, raw)) return nullptr;
  auto header = WadyHeader::Parse(raw);
  if (!header) return nullptr;
  const WadyHeader& h = *header;
  if ((h.channels != 1 && h.channels != 2) || h.format.channels != h.channels) return nullptr;
  uint64_t segmentSamples = uint64_t(h.segmentFrames) * h.channels;
  if (segmentSamples == 0 || segmentSamples > kMaxSegmentSamples) return nullptr;
  // The header read succeeded, so the source is at least that long and the subtraction cannot
  // wrap.
  if (h.codedLength == 0 || h.codedLength > source->Size() - kWadyHeaderSize) return nullptr;
  // A loop start before the end leaves at least one byte to take on each wrap, without which
  // DecodeSegment would never finish.
  if (h.loopStart >= h.codedLength) return nullptr;
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(source), h, kind));
}

MusicStream::MusicStream(std::unique_ptr<CodedSource> source, const WadyHeader& header,
                         StreamKind kind)
    : source_(std::move(source)), header_(header), kind_(kind) {
  coded_.resize(SegmentSamples());
  segment_.assign(SegmentSamples(), 0);
}

size_t MusicStream::DecodePiece(uint64_t bytes, size_t frames, size_t outPos) {
  std::span<uint8_t> coded(coded_.data(), size_t(bytes));
  if (ok_ && !source_->ReadAt(kWadyHeaderSize + readPos_, coded)) ok_ = false;
  // Moves on even after a failed read, so the caller's position arithmetic holds while silence is
  // produced.
  readPos_ += bytes;
  std::span<int16_t> out = std::span<int16_t>(segment_).subspan(outPos);
  if (!ok_) {
    size_t n = std::min(out.size(), frames * size_t(Channels()));
    std::fill_n(out.begin(), n, int16_t(0));
    return n;
  }
  size_t done =
      DecodeStreamCoded(coded, out, header_.scale, predictor1_, predictor2_, Channels(), frames);
  return done * size_t(Channels());
}

std::span<const int16_t> MusicStream::DecodeSegment() {
  const uint64_t want = SegmentSamples();  // coded bytes per segment
  const uint64_t end = header_.codedLength;
  // Frames a piece of the wrapping segment is decoded as.
  auto framesOf = [&](uint64_t bytes) {
    // For 1000 mono bytes, music gives 1000 frames and animation 500; for stereo both give 500.
    return size_t(kind_ == StreamKind::Animation ? bytes / 2 : bytes / uint64_t(Channels()));
  };
  if (end - readPos_ >= want) {
    DecodePiece(want, header_.segmentFrames, 0);
    return segment_;
  }
  // The tail of the coded data, then on from the loop start with the loop
  // predictors. A loop part shorter than the rest of the segment wraps as
  // often as it takes, rather than reading past the coded data.
  uint64_t tail = end - readPos_;
  size_t outPos = DecodePiece(tail, framesOf(tail), 0);
  uint64_t rest = want - tail;
  while (rest > 0) {
    readPos_ = header_.loopStart;
    predictor1_ = header_.loopPredictor1;
    predictor2_ = header_.loopPredictor2;
    // With 1000 bytes wanted, 300 left and a loop part of 400, the pieces are 300, 400 and 300,
    // and the next segment resumes 300 bytes into the loop.
    uint64_t take = std::min(rest, end - readPos_);
    outPos += DecodePiece(take, framesOf(take), outPos);
    rest -= take;
  }
  return segment_;
}

}  // namespace vellum
