/*
 * Encodes PCM clips into the two WADY codings by following the decoder step by step. Each code is
 * chosen against the value the decoder will hold at that point, not against the previous input
 * sample, so rounding errors do not pile up. EncodeWadyBlockEntry runs EncodeBlock once per
 * channel; EncodeWadyStreamEntry runs EncodeStream on the interleaved samples, once for a given
 * scale or once per candidate. The tables are shared with the decoder, but its arithmetic is
 * repeated here, so a change to either side has to be made in both.
 */
#include "sound/wady_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "sound/music_stream.h"
#include "sound/wady_decoder.h"

namespace vellum {

namespace {

// EncodeBlock reads its first sample unconditionally, so an empty clip has to be turned away here.
bool ValidClip(const PcmClip& clip) {
  return (clip.channels == 1 || clip.channels == 2) && clip.Frames() > 0 && clip.rate > 0;
}

// Keeps the low 16 bits as the decoder does: 32768 becomes -32768.
int16_t Wrap16(int v) { return int16_t(uint16_t(v)); }

// ---- stream coding ----

struct StreamChoice {
  uint8_t code;
  // What the decoder's predictor becomes after this code.
  int16_t value;
};

// The byte that brings `predictor` nearest to `target`.
StreamChoice ChooseStreamCode(int target, int16_t predictor, int scale) {
  // An absolute code: q × 512 for q in -64..63.
  int q = std::clamp(int(std::lround(target / 512.0)), -64, 63);
  // For q = -3 the byte is 0xFD, and the decoder's 253 × 512 cut to 16 bits is -1536, which is -3
  // × 512.
  StreamChoice best{uint8_t(0x80 | (q & 0x7F)), int16_t(q * 512)};
  int bestError = std::abs(best.value - target);
  // A scaled delta: the nearest table entries to the difference, taken as
  // it is and wrapped around 16 bits (the decoder's sum wraps).
  const auto& base = wady_detail::kStreamBase;
  int diff = target - predictor;
  // From 30000 to -30000 the plain difference is -60000, but adding 5536 wraps to the same value,
  // so the shorter way round is tried too.
  for (int d : {diff, diff - 65536, diff + 65536}) {
    int magnitude = std::abs(d);
    // Needs the table in ascending order. With scale 4 and magnitude 50 it stops at entry 15 (60),
    // so 12 (48) and 15 are tried; past the largest entry k is 64 and only the last one is.
    auto it = std::lower_bound(base.begin(), base.end(), magnitude,
                               [scale](int16_t entry, int m) { return entry * scale < m; });
    int k = int(it - base.begin());
    for (int c = std::max(k - 1, 0); c <= std::min(k, 63); ++c) {
      int code = d >= 0 || c == 0 ? c : 64 + c;
      int16_t value = Wrap16(predictor + scale * kStreamDeltas[size_t(code)]);
      int error = std::abs(value - target);
      // Strictly less, so the absolute code wins a tie.
      if (error < bestError) {
        bestError = error;
        best = {uint8_t(code), value};
      }
    }
  }
  return best;
}

struct StreamCoding {
  Bytes codes;
  int16_t loopPredictors[2] = {0, 0};
  double squaredError = 0;
};

StreamCoding EncodeStream(const PcmClip& clip, int scale, uint32_t loopFrame) {
  StreamCoding out;
  const size_t ch = size_t(clip.channels);
  // Samples short of a full frame at the end are dropped.
  out.codes.resize(clip.samples.size() - clip.samples.size() % ch);
  int16_t predictors[2] = {0, 0};
  for (size_t i = 0; i < out.codes.size(); ++i) {
    // Taken before the loop frame is coded, so these are the values a decoder needs to start right
    // at that frame. Loop frame 0 gives zeros.
    if (i == size_t(loopFrame) * ch) {
      out.loopPredictors[0] = predictors[0];
      out.loopPredictors[1] = predictors[1];
    }
    int target = clip.samples[i];
    StreamChoice c = ChooseStreamCode(target, predictors[i % ch], scale);
    // The decoded value is carried on, not the target.
    predictors[i % ch] = c.value;
    out.codes[i] = c.code;
    double e = double(c.value - target);
    out.squaredError += e * e;
  }
  return out;
}

// ---- block coding ----

struct BlockChoice {
  uint8_t code;
  int16_t value;
  int error;
};

BlockChoice ChooseBlockByte(int target, int16_t s) {
  // An absolute code: q × 1024 for q in -32..31, v = 0x40 | (q & 0x3F).
  int q = std::clamp(int(std::lround(target / 1024.0)), -32, 31);
  // The low bit set marks a one-byte code. For q = 5 the byte is 0x8B: v is 0x45, and 69 × 1024
  // cut to 16 bits is 5120.
  BlockChoice best{uint8_t(((0x40 | (q & 0x3F)) << 1) | 1), int16_t(q * 1024), 0};
  best.error = std::abs(best.value - target);
  for (int v = 0; v < 64; ++v) {
    int16_t value = Wrap16(s + kBlockDeltas[size_t(v)]);
    int error = std::abs(value - target);
    if (error < best.error) best = {uint8_t((v << 1) | 1), value, error};
  }
  return best;
}

// The largest error of a run from `s` to `target` over n input samples, as
// the decoder interpolates it (same single-precision steps).
int RunError(const int16_t* in, size_t stride, int16_t s, int16_t target, int n, int giveUpAbove) {
  float step = float(int(target) - int(s)) / float(n);
  float x = float(s);
  int worst = 0;
  for (int k = 0; k < n; ++k) {
    x = x + step;
    int error = std::abs(int(int16_t(int32_t(x))) - int(in[size_t(k) * stride]));
    worst = std::max(worst, error);
    // Past the limit the result only tells that the run is too far off; it is no longer the true
    // worst error.
    if (worst > giveUpAbove) break;
  }
  return worst;
}

Bytes EncodeBlock(const int16_t* in, size_t count, size_t stride) {
  // Ten header bytes: the block size at 0, the code count at 4 and the first sample at 8. The
  // first two are filled in at the end.
  Bytes block(10, 0);
  uint32_t codeCount = 0;
  int16_t s = in[0];
  StoreLE16(block.data() + 8, uint16_t(s));
  // Samples from `tailStart` on get exactly one one-byte code each, so the
  // decoder's reset 300 codes before the end falls on the first of them.
  const size_t tailStart =
      count - 1 >= size_t(kBlockResetDistance) ? count - size_t(kBlockResetDistance) : count;
  // Sample 0 is in the header. With 1000 samples the tail starts at 700 and takes 300 codes; with
  // 300 samples or fewer there is no tail and the decoder never resets.
  size_t i = 1;
  while (i < count) {
    // Mirrors the decoder's reset, so the first tail code is chosen from 0.
    if (i == tailStart) s = 0;
    BlockChoice one = ChooseBlockByte(in[i * stride], s);
    bool ran = false;
    if (i < tailStart) {
      // Longest run first, since it saves the most bytes.
      for (int r = int(kBlockRunLengths.size()) - 1; r >= 0 && !ran; --r) {
        int n = kBlockRunLengths[size_t(r)];
        // A run may end at the tail but not cross it, or i would step over tailStart and miss the
        // reset.
        if (i + size_t(n) > tailStart) continue;
        int last = in[(i + size_t(n) - 1) * stride];
        // The low four bits of the code hold the run index and the marker, so the target is a
        // multiple of 16: 100 becomes 96, and 32752 is the highest that fits.
        int rounded = std::clamp(int(std::lround(last / 16.0)) * 16, -32768, 32752);
        int16_t target = int16_t(rounded);
        // A run is taken only when it strays no further from the input than
        // the best one-byte code would on its first sample.
        int allowed = one.error;
        if (RunError(in + i * stride, stride, s, target, n, allowed) <= allowed) {
          // The low bit stays 0 to mark a two-byte code. Target 96 with run index 7 gives 0x006E,
          // which decodes as 256 samples towards 96.
          AppendLE16(block, uint16_t((uint16_t(target) & 0xFFF0) | (r << 1)));
          s = target;
          i += size_t(n);
          ran = true;
        }
      }
    }
    if (!ran) {
      block.push_back(one.code);
      s = one.value;
      ++i;
    }
    // Counts codes, not samples, because the decoder measures its reset distance in codes.
    ++codeCount;
  }
  StoreLE32(block.data(), uint32_t(block.size()));
  StoreLE32(block.data() + 4, codeCount);
  return block;
}

}  // namespace

std::optional<Bytes> EncodeWadyBlockEntry(const PcmClip& clip) {
  if (!ValidClip(clip)) return std::nullopt;
  const size_t frames = clip.Frames();
  const size_t ch = size_t(clip.channels);
  if (frames * ch * 2 > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  WadyHeader header;
  header.channels = uint16_t(ch);
  header.frameCount = uint32_t(frames);
  header.decodedSize = uint32_t(frames * ch * 2);
  header.format = PcmFormat::Pcm16(clip.channels, clip.rate);
  Bytes entry(kWadyHeaderSize);
  if (ch == 1) {
    Bytes block = EncodeBlock(clip.samples.data(), frames, 1);
    entry.insert(entry.end(), block.begin(), block.end());
  } else {
    // Each channel is its own block, read with a stride of 2. With a left block of 500 bytes, its
    // length is at 48, its data at 52, the right length at 552 and the right block at 556.
    Bytes left = EncodeBlock(clip.samples.data(), frames, 2);
    Bytes right = EncodeBlock(clip.samples.data() + 1, frames, 2);
    AppendLE32(entry, uint32_t(left.size()));
    entry.insert(entry.end(), left.begin(), left.end());
    AppendLE32(entry, uint32_t(right.size()));
    entry.insert(entry.end(), right.begin(), right.end());
  }
  header.Store(entry.data());
  return entry;
}

std::optional<Bytes> EncodeWadyStreamEntry(const PcmClip& clip,
                                           const StreamEncodeOptions& options) {
  if (!ValidClip(clip)) return std::nullopt;
  const size_t frames = clip.Frames();
  const size_t ch = size_t(clip.channels);
  if (frames * ch * 2 > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // A loop frame outside the clip would never be met by EncodeStream, and its predictors would
  // stay 0.
  if (options.loopStartFrame >= frames) return std::nullopt;
  if (options.scale < 0 || options.scale > 255) return std::nullopt;
  uint32_t segmentFrames = options.segmentFrames;
  // The default is half a second, 22050 frames at 44100 Hz, kept to at least one frame and to what
  // the music stream accepts.
  if (segmentFrames == 0)
    segmentFrames = std::clamp<uint32_t>(uint32_t(clip.rate / 2), 1,
                                         MusicStream::kMaxSegmentSamples / uint32_t(ch));
  if (uint64_t(segmentFrames) * ch > MusicStream::kMaxSegmentSamples) return std::nullopt;

  StreamCoding coding;
  int scale = options.scale;
  if (scale != 0) {
    coding = EncodeStream(clip, scale, options.loopStartFrame);
  } else {
    // A scale of 0 asks for a search: the whole clip is encoded with each candidate and the
    // smallest squared error wins, the earlier candidate on a tie.
    for (int candidate : {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32}) {
      StreamCoding trial = EncodeStream(clip, candidate, options.loopStartFrame);
      if (scale == 0 || trial.squaredError < coding.squaredError) {
        coding = std::move(trial);
        scale = candidate;
      }
    }
  }
  WadyHeader header;
  header.scale = uint8_t(scale);
  header.channels = uint16_t(ch);
  header.segmentFrames = segmentFrames;
  header.codedLength = uint32_t(coding.codes.size());
  header.frameCount = uint32_t(frames);
  header.decodedSize = uint32_t(frames * ch * 2);
  // A byte offset into the codes, one byte per sample: frame 1000 in stereo is 2000.
  header.loopStart = uint32_t(options.loopStartFrame * ch);
  header.loopPredictor1 = coding.loopPredictors[0];
  header.loopPredictor2 = coding.loopPredictors[1];
  header.format = PcmFormat::Pcm16(clip.channels, clip.rate);
  Bytes entry(kWadyHeaderSize);
  header.Store(entry.data());
  entry.insert(entry.end(), coding.codes.begin(), coding.codes.end());
  return entry;
}

}  // namespace vellum
