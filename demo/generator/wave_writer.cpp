/*
 * Packs mono samples into a WAVE file of IMA ADPCM blocks. EncodeWaveImaAdpcm builds the fmt, fact
 * and data bodies, and Riff joins them once their sizes are known. EncodeNibble carries the
 * predictor and step index from one sample to the next, so samples must go through it in order.
 * Each block restarts the predictor from its header, while the index runs on.
 */
#include "wave_writer.h"

#include <algorithm>
#include <cstring>

namespace demo {

namespace {

using vellum::AppendLE16;
using vellum::AppendLE32;
using vellum::Bytes;

void AppendTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// "RIFF" size "WAVE" and the chunks. Every chunk here has an even size, so
// no pad bytes are needed between them.
Bytes Riff(const Bytes& fmt, const Bytes* fact, const Bytes& data) {
  Bytes out;
  AppendTag(out, "RIFF");
  // Counts what follows this field: the WAVE tag, then 8 header bytes and a body for each chunk.
  // One block gives 4 + 28 + 12 + 520 = 564, in a file of 572 bytes.
  AppendLE32(out, uint32_t(4 + 8 + fmt.size() + (fact ? 8 + fact->size() : 0) + 8 + data.size()));
  AppendTag(out, "WAVE");
  AppendTag(out, "fmt ");
  AppendLE32(out, uint32_t(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  if (fact) {
    AppendTag(out, "fact");
    AppendLE32(out, uint32_t(fact->size()));
    out.insert(out.end(), fact->begin(), fact->end());
  }
  AppendTag(out, "data");
  AppendLE32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// One IMA ADPCM nibble for `sample`, updating the predictor as the decoder will.
uint8_t EncodeNibble(int sample, int& predictor, int& index) {
  const int step = kStepTable[index];
  int diff = sample - predictor;
  uint8_t code = 0;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  int delta = step >> 3;
  if (diff >= step) {
    code |= 4;
    diff -= step;
    delta += step;
  }
  if (diff >= step >> 1) {
    code |= 2;
    diff -= step >> 1;
    delta += step >> 1;
  }
  if (diff >= step >> 2) {
    code |= 1;
    delta += step >> 2;
  }
  predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
  index = std::clamp(index + kIndexTable[code], 0, 88);
  return code;
}

}  // namespace

Bytes EncodeWaveImaAdpcm(const Pcm& pcm) {
  const size_t frames = pcm.samples.size();  // mono
  // Rounds up: 1017 samples fill one block, 1018 need two, and none give an empty data chunk.
  const size_t blocks = (frames + kAdpcmSamplesPerBlock - 1) / kAdpcmSamplesPerBlock;
  Bytes fmt;
  AppendLE16(fmt, 0x11);
  AppendLE16(fmt, 1);
  AppendLE32(fmt, uint32_t(pcm.rate));
  AppendLE32(fmt, uint32_t(uint64_t(pcm.rate) * kAdpcmBlockAlign / kAdpcmSamplesPerBlock));
  AppendLE16(fmt, kAdpcmBlockAlign);
  AppendLE16(fmt, 4);
  AppendLE16(fmt, 2);  // extra bytes: the samples per block
  AppendLE16(fmt, kAdpcmSamplesPerBlock);
  Bytes fact;
  // The true length, without the padding of the last block.
  AppendLE32(fact, uint32_t(frames));
  Bytes data;
  int index = 0;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t first = b * kAdpcmSamplesPerBlock;
    auto sampleAt = [&](size_t i) { return i < frames ? int(pcm.samples[i]) : 0; };
    // The header stores this sample whole, so coding error does not build up across blocks.
    int predictor = sampleAt(first);
    AppendLE16(data, uint16_t(int16_t(predictor)));
    data.push_back(uint8_t(index));
    data.push_back(0);
    // The last block is padded with silence to the full block size.
    for (size_t i = 1; i < kAdpcmSamplesPerBlock; i += 2) {
      // The earlier sample takes the low half. The two calls cannot be swapped, since each changes
      // the predictor and index the next one starts from.
      const uint8_t lo = EncodeNibble(sampleAt(first + i), predictor, index);
      const uint8_t hi = EncodeNibble(sampleAt(first + i + 1), predictor, index);
      data.push_back(uint8_t(lo | hi << 4));
    }
  }
  return Riff(fmt, &fact, data);
}

}  // namespace demo
