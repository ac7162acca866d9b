// The game's own sound format, WADY: a 48-byte header followed by coded
// data in one of two codings. Music and animation sounds use the stream
// coding (one byte per sample, deltas scaled from a table); sound effects
// use the block coding (one- and two-byte codes with interpolated runs).
// Which coding an entry uses follows from the archive it came from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vellum {

inline constexpr size_t kWadyHeaderSize = 48;

// The header fields, at the offsets the format gives them.
struct WadyHeader {
  uint8_t scale = 0;           // 5: multiplier of the stream delta table
  uint16_t channels = 0;       // 6: channels of the stream coding
  uint32_t segmentFrames = 0;  // 8: frames per streaming segment
  uint32_t codedLength = 0;    // 12: bytes of coded data after the header
  uint32_t frameCount = 0;     // 16: frames of an in-memory stream entry
  uint32_t decodedSize = 0;    // 20: bytes of decoded PCM
  uint32_t loopStart = 0;      // 24: byte offset into the coded data
  int16_t loopPredictor1 = 0;  // 28: left (or mono) predictor at the loop start
  int16_t loopPredictor2 = 0;  // 30: right predictor at the loop start
  PcmFormat format;            // 32: format of the decoded data

  static std::optional<WadyHeader> Parse(ByteSpan entry);  // nothing without "WADY"
  void Store(uint8_t* p) const;                            // writes all 48 bytes
};

namespace wady_detail {
constexpr std::array<int16_t, 64> kStreamBase = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
    49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
    160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
    380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};
constexpr std::array<int16_t, 32> kBlockBase = {
    0,   4,   8,   12,  19,  24,  30,   38,   47,   59,   74,   92,   115,  144,  180,  225,
    281, 352, 440, 550, 687, 859, 1073, 1342, 1678, 2097, 2621, 3277, 4096, 5120, 6400, 8000};
constexpr std::array<int16_t, 128> ExtendStream() {
  std::array<int16_t, 128> t{};
  for (int k = 0; k < 64; ++k) t[k] = kStreamBase[k];
  t[64] = 0;
  for (int k = 1; k < 64; ++k) t[64 + k] = int16_t(-kStreamBase[k]);
  return t;
}
constexpr std::array<int16_t, 64> ExtendBlock() {
  std::array<int16_t, 64> t{};
  for (int k = 0; k < 32; ++k) {
    t[k] = kBlockBase[k];
    t[32 + k] = int16_t(-kBlockBase[k]);
  }
  return t;
}
}  // namespace wady_detail

// Stream coding: bytes 0..63 add scale × the entry, 64..127 subtract it.
inline constexpr std::array<int16_t, 128> kStreamDeltas = wady_detail::ExtendStream();
// Block coding: 0..31 add the entry, 32..63 subtract it.
inline constexpr std::array<int16_t, 64> kBlockDeltas = wady_detail::ExtendBlock();
// Lengths of the interpolated runs of two-byte block codes.
inline constexpr std::array<int, 8> kBlockRunLengths = {3, 4, 5, 6, 8, 16, 32, 256};
// The block decoder sets the sample to 0 this many codes before the end.
inline constexpr int64_t kBlockResetDistance = 300;

// Decodes `frames` frames of stream-coded bytes (interleaved left, right
// for stereo, each channel with its own predictor). The predictors carry
// over to the next call. Stops early when `coded` or `out` is too short;
// returns the frames written.
size_t DecodeStreamCoded(ByteSpan coded, std::span<int16_t> out, int scale, int16_t& predictor1,
                         int16_t& predictor2, int channels, size_t frames);

// Decodes one block-coded channel block into out[0], out[stride], ...
// Writing stops at the end of `out`. Returns false when the block is
// shorter than its header or its codes run past its bytes.
bool DecodeBlockCoded(ByteSpan block, std::span<int16_t> out, int stride);

// A whole block-coded entry (sound effects). Nothing when the magic is
// missing, the format is not 1 or 2 channels, the blocks do not fit in the
// entry, or the decoded size is more than its codes could ever give. Samples the codes do not reach
// stay 0; codes beyond the decoded size in the header are dropped.
std::optional<PcmClip> DecodeWadyBlockEntry(ByteSpan entry);

// A whole stream-coded entry decoded in memory (animation sounds): the
// frame count at offset 16 from offset 48 into a buffer of the decoded
// size at offset 20 (decoding stops at its end). Nothing when the magic is
// missing, the coding's channel count is not 1 or 2 or differs from the
// format's, or the frame count or the decoded size asks for more coded bytes
// than the entry holds.
std::optional<PcmClip> DecodeWadyStreamEntry(ByteSpan entry);

}  // namespace vellum
