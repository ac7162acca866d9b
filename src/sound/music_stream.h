// Streamed decoding of a stream-coded WADY entry for the music channel:
// the coded bytes stay in the archive file and are decoded one segment at
// a time as the four-segment ring is refilled, looping forever from the
// loop start with the loop predictors from the header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "common/bytes.h"
#include "sound/wady_decoder.h"

namespace vellum {

// Where the coded bytes come from: an entry of `Size()` bytes, read at
// offsets from its start.
class CodedSource {
 public:
  virtual ~CodedSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads out.size() bytes at `offset`; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

class MemoryCodedSource : public CodedSource {
 public:
  explicit MemoryCodedSource(Bytes data) : data_(std::move(data)) {}
  uint64_t Size() const override { return data_.size(); }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  Bytes data_;
};

// An entry of `size` bytes at `offset` inside a file that stays open for as
// long as the source lives. Nothing when the file cannot be opened.
std::unique_ptr<CodedSource> OpenFileCodedSource(const std::filesystem::path& path, uint64_t offset,
                                                 uint64_t size);

// Music from the music archive, or the sound stream of an animation file.
// For an animation stream the tail and the loop part of a wrapping segment
// are decoded as (coded bytes ÷ 2) frames whatever the channel count, as the
// animation player always did.
enum class StreamKind { Music, Animation };

class MusicStream {
 public:
  // A segment holds at most this many samples: four of them fill the
  // 705,600-byte sample buffer the ring is decoded through.
  static constexpr uint32_t kMaxSegmentSamples = 88200;
  static constexpr int kRingSegments = 4;

  // Reads the 48-byte header at the start of `source`. Nothing when the
  // magic is missing or the header cannot be streamed: a channel count
  // other than 1 or 2 or different from the format's, an empty or
  // oversized segment, coded data that is empty or runs past the source,
  // or a loop start outside the coded data.
  static std::unique_ptr<MusicStream> Open(std::unique_ptr<CodedSource> source,
                                           StreamKind kind = StreamKind::Music);

  const WadyHeader& Header() const { return header_; }
  int Channels() const { return header_.channels; }
  int Rate() const { return int(header_.format.samplesPerSec); }
  uint32_t SegmentFrames() const { return header_.segmentFrames; }
  size_t SegmentSamples() const { return size_t(header_.segmentFrames) * header_.channels; }
  // False once a read from the source failed; the stream then yields silence.
  bool Ok() const { return ok_; }

  // Decodes the next segment and returns it (valid until the next call).
  // At the end of the coded data the stream continues from the loop start
  // with the loop predictors.
  std::span<const int16_t> DecodeSegment();

 private:
  MusicStream(std::unique_ptr<CodedSource> source, const WadyHeader& header, StreamKind kind);
  // Decodes `bytes` coded bytes from the read position as `frames` frames
  // into the segment at sample `outPos`; returns the samples written.
  size_t DecodePiece(uint64_t bytes, size_t frames, size_t outPos);

  std::unique_ptr<CodedSource> source_;
  WadyHeader header_;
  StreamKind kind_;
  uint64_t readPos_ = 0;  // into the coded data
  int16_t predictor1_ = 0;
  int16_t predictor2_ = 0;
  bool ok_ = true;
  std::vector<uint8_t> coded_;
  // Reused from segment to segment: samples a wrapping animation segment
  // does not reach keep what the previous segment left there.
  std::vector<int16_t> segment_;
};

}  // namespace vellum
