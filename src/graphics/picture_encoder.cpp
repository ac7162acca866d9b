#include "graphics/picture_encoder.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/picture_codec.h"

namespace vellum {
namespace {

// LZ item limits of the format.
constexpr size_t kWindow = 16384;       // farthest distance of a long match
constexpr size_t kMediumReach = 1024;   // farthest distance of a medium match
constexpr size_t kShortReach = 32;      // farthest distance of a short match
constexpr size_t kLongestMatch = 4096;  // the longest single item
constexpr size_t kMinLiteralRun = 9, kMaxLiteralRun = 40;

// Match search: a hash of three bytes heads a chain through earlier
// positions; the chain is walked this deep at most.
constexpr int kHashBits = 15;
constexpr size_t kChainRing = 32768;  // > kWindow, so live links are never overwritten
constexpr int kMaxChainDepth = 48;

// Costs in bits: every item takes one control bit besides its bytes.
constexpr int kLiteralBits = 9;
constexpr int kShortBits = 9, kMediumBits = 17, kLongBits = 25;

// The length one item should take out of a match of `length` bytes at
// `distance`, chosen so that what is left can still be a match (never 1 or
// 2 bytes once a long item has been used).
size_t ItemLength(size_t distance, size_t length) {
  if (distance <= kShortReach && length <= 4) return length;
  if (distance <= kMediumReach && length <= 18) return length;
  if (length <= 256) return length;
  if (length >= 4096) return length - 4096 < 3 ? 1024 : 4096;
  if (length >= 1024) return length - 1024 < 3 ? 256 : 1024;
  return length - 256 < 3 ? length - 3 : 256;
}

int ItemBits(size_t distance, size_t length) {
  if (distance <= kShortReach && length <= 4) return kShortBits;
  if (distance <= kMediumReach && length <= 18) return kMediumBits;
  return kLongBits;
}

// Bits saved by coding `length` bytes at `distance` as matches instead of
// single literals. Negative when the match does not pay.
int MatchGain(size_t distance, size_t length) {
  int bits = 0;
  size_t left = length;
  while (left >= 3 || (left == 2 && distance <= kShortReach)) {
    size_t take = ItemLength(distance, left);
    bits += ItemBits(distance, take);
    left -= take;
  }
  bits += int(left) * kLiteralBits;
  return int(length) * kLiteralBits - bits;
}

struct Match {
  size_t distance = 0;
  size_t length = 0;
  int gain = 0;
};

class LzCompressor {
 public:
  explicit LzCompressor(ByteSpan data)
      : data_(data), head_(size_t(1) << kHashBits, -1), prev_(kChainRing, -1) {}

  Bytes Run() {
    const size_t n = data_.size();
    size_t pos = 0;
    while (pos < n) {
      InsertBefore(pos);
      Match m = FindMatch(pos);
      if (m.gain <= 0) {
        literalCount_++;
        pos++;
        continue;
      }
      // One step of lazy matching: a better match starting at the next byte
      // is worth a literal first.
      if (m.length < kLongestMatch && pos + 1 < n) {
        InsertBefore(pos + 1);
        Match next = FindMatch(pos + 1);
        if (next.gain > m.gain) {
          literalCount_++;
          pos++;
          m = next;
        }
      }
      FlushLiterals(pos);
      EmitMatch(m);
      pos += m.length;
    }
    FlushLiterals(pos);
    return std::move(out_);
  }

 private:
  uint32_t HashAt(size_t pos) const {
    const uint8_t* p = data_.data() + pos;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  // Adds every position before `pos` to the hash chains.
  void InsertBefore(size_t pos) {
    const size_t limit = std::min(pos, data_.size() >= 3 ? data_.size() - 2 : 0);
    for (; inserted_ < limit; ++inserted_) {
      uint32_t h = HashAt(inserted_);
      prev_[inserted_ % kChainRing] = head_[h];
      head_[h] = int64_t(inserted_);
    }
    if (inserted_ < pos) inserted_ = pos;
  }

  size_t MatchLength(size_t candidate, size_t pos, size_t maxLength) const {
    const uint8_t* a = data_.data() + candidate;
    const uint8_t* b = data_.data() + pos;
    size_t len = 0;
    while (len < maxLength && a[len] == b[len]) ++len;
    return len;
  }

  void Consider(Match& best, size_t distance, size_t length) const {
    if (length < 2) return;
    int gain = MatchGain(distance, length);
    if (gain > best.gain || (gain == best.gain && gain > 0 && length > best.length))
      best = {distance, length, gain};
  }

  Match FindMatch(size_t pos) const {
    Match best;
    const size_t maxLength = std::min(kLongestMatch, data_.size() - pos);
    if (maxLength < 2) return best;
    if (maxLength >= 3) {
      int64_t candidate = head_[HashAt(pos)];
      for (int depth = 0; candidate >= 0 && depth < kMaxChainDepth; ++depth) {
        const size_t distance = pos - size_t(candidate);
        if (distance > kWindow) break;
        // Only a candidate that could beat the best length is measured.
        const size_t probe = std::min(best.length, maxLength - 1);
        if (data_[size_t(candidate) + probe] == data_[pos + probe]) {
          Consider(best, distance, MatchLength(size_t(candidate), pos, maxLength));
          if (best.length == maxLength) return best;
        }
        candidate = prev_[size_t(candidate) % kChainRing];
      }
    }
    // Two-byte matches, and near matches the hash may have missed, fit a
    // one-byte short item; they are cheap to look for directly.
    if (best.gain < 3 * kLiteralBits) {
      const size_t reach = std::min(kShortReach, pos);
      for (size_t distance = 1; distance <= reach; ++distance)
        Consider(best, distance, MatchLength(pos - distance, pos, std::min<size_t>(4, maxLength)));
    }
    return best;
  }

  void BeginItem(bool coded) {
    if (itemsInGroup_ == 8) {
      controlPos_ = out_.size();
      out_.push_back(0);
      itemsInGroup_ = 0;
    }
    if (coded) out_[controlPos_] |= uint8_t(0x80 >> itemsInGroup_);
    ++itemsInGroup_;
  }

  // Writes the literals that end at `end`: runs of 9 to 40 bytes where they
  // pay, single bytes for the rest.
  void FlushLiterals(size_t end) {
    size_t start = end - literalCount_;
    while (literalCount_ >= kMinLiteralRun) {
      size_t take = std::min(literalCount_, kMaxLiteralRun);
      BeginItem(true);
      out_.push_back(uint8_t(((take - 9) << 2) | 3));
      out_.insert(out_.end(), data_.begin() + start, data_.begin() + start + take);
      start += take;
      literalCount_ -= take;
    }
    for (; literalCount_ > 0; --literalCount_) {
      BeginItem(false);
      out_.push_back(data_[start++]);
    }
  }

  // Matches are only taken when MatchGain finds them worth it, so every
  // piece ItemLength cuts fits an item.
  void EmitMatch(const Match& m) {
    size_t left = m.length;
    while (left > 0) {
      const size_t take = ItemLength(m.distance, left);
      const size_t d = m.distance - 1;
      BeginItem(true);
      if (m.distance <= kShortReach && take <= 4) {
        out_.push_back(uint8_t((d << 2) | (take - 2)));
      } else if (m.distance <= kMediumReach && take <= 18) {
        out_.push_back(uint8_t(0x80 | (d >> 4)));
        out_.push_back(uint8_t(((d & 0x0F) << 4) | (take - 3)));
      } else {
        const uint8_t lengthByte = take == 4096   ? 0xFF
                                   : take == 1024 ? 0xFE
                                   : take == 256  ? 0xFD
                                                  : uint8_t(take - 3);
        out_.push_back(uint8_t(0xC0 | (d >> 8)));
        out_.push_back(uint8_t(d & 0xFF));
        out_.push_back(lengthByte);
      }
      left -= take;
    }
  }

  ByteSpan data_;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
  size_t inserted_ = 0;
  size_t literalCount_ = 0;
  Bytes out_;
  size_t controlPos_ = 0;
  int itemsInGroup_ = 8;
};

}  // namespace

Bytes CompressLz(ByteSpan data) { return LzCompressor(data).Run(); }

Bytes EncodeRuns(ByteSpan data) {
  constexpr size_t kMaxCount = 8192, kMaxLiteral = 128;
  Bytes out;
  const size_t n = data.size();
  size_t literalStart = 0, pos = 0;
  auto flushLiterals = [&](size_t end) {
    while (literalStart < end) {
      size_t take = std::min(end - literalStart, kMaxLiteral);
      out.push_back(uint8_t(take - 1));
      out.insert(out.end(), data.begin() + literalStart, data.begin() + literalStart + take);
      literalStart += take;
    }
  };
  while (pos < n) {
    // The unit width (1 to 4 bytes) whose run saves the most here.
    size_t bestWidth = 0, bestCount = 0;
    long bestSaving = 0;
    for (size_t width = 1; width <= 4 && pos + 2 * width <= n; ++width) {
      size_t i = pos + width;
      const size_t limit = std::min(n, pos + kMaxCount * width);
      while (i < limit && data[i] == data[i - width]) ++i;
      const size_t count = (i - pos) / width;
      // A run token costs 2 bytes and its unit, and may split a literal run.
      const long saving = long(count * width) - long(2 + width) - 2;
      if (count >= 2 && saving > bestSaving) {
        bestSaving = saving;
        bestWidth = width;
        bestCount = count;
      }
    }
    if (bestWidth == 0) {
      ++pos;
      continue;
    }
    flushLiterals(pos);
    const size_t c = bestCount - 1;
    out.push_back(uint8_t(0x80 | ((bestWidth - 1) << 5) | (c >> 8)));
    out.push_back(uint8_t(c & 0xFF));
    out.insert(out.end(), data.begin() + pos, data.begin() + pos + bestWidth);
    pos += bestCount * bestWidth;
    literalStart = pos;
  }
  flushLiterals(n);
  return out;
}

Bytes EncodePackedPictureWithFlags(const Picture& picture, uint8_t flags) {
  if (picture.Width() > 65535 || picture.Height() > 65535) return {};
  flags &= PackedPictureHeader::kFlagRunLength | PackedPictureHeader::kFlagDelta;
  Bytes stage(picture.Data(), picture.Data() + picture.ByteSize());
  if (flags & PackedPictureHeader::kFlagDelta) {
    // Each byte becomes its difference from the same channel of the pixel
    // before it, running on across row ends.
    for (size_t i = stage.size(); i-- > 3;) stage[i] = uint8_t(stage[i] - stage[i - 3]);
  }
  uint32_t runLengthLength = 0;
  if (flags & PackedPictureHeader::kFlagRunLength) {
    stage = EncodeRuns(stage);
    runLengthLength = uint32_t(stage.size());
  }
  Bytes lz = CompressLz(stage);

  Bytes out(PackedPictureHeader::kSize, 0);
  out[2] = flags;
  out[3] = 3;
  StoreLE32(&out[4], uint32_t(lz.size()));
  StoreLE32(&out[8], runLengthLength);
  StoreLE16(&out[12], uint16_t(picture.Width()));
  StoreLE16(&out[14], uint16_t(picture.Height()));
  out.insert(out.end(), lz.begin(), lz.end());
  return out;
}

Bytes EncodePackedPicture(const Picture& picture) {
  Bytes best;
  for (uint8_t flags :
       {uint8_t(0), PackedPictureHeader::kFlagDelta, PackedPictureHeader::kFlagRunLength,
        uint8_t(PackedPictureHeader::kFlagRunLength | PackedPictureHeader::kFlagDelta)}) {
    Bytes candidate = EncodePackedPictureWithFlags(picture, flags);
    if (candidate.empty()) return {};
    if (best.empty() || candidate.size() < best.size()) best = std::move(candidate);
  }
  return best;
}

Bytes EncodeJpegPicture(const Picture& picture, int quality) {
  if (picture.Empty()) return {};
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // Compressing from memory into memory cannot meet bad data; the standard
  // handler's exit is left for a failure of the library itself.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(picture.Width());
  info.image_height = JDIMENSION(picture.Height());
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;  // the picture's own byte order
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < picture.Height(); ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.Row(y));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes EncodeBmp(const Picture& picture) {
  const uint32_t rowBytes = (uint32_t(picture.Stride()) + 3u) & ~3u;  // rows padded to 4 bytes
  const uint32_t dataSize = rowBytes * uint32_t(picture.Height());
  const uint32_t headerSize = 14 + 40;
  Bytes out;
  out.reserve(headerSize + dataSize);
  auto u16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  u32(headerSize + dataSize);
  u32(0);
  u32(headerSize);
  u32(40);  // BITMAPINFOHEADER
  u32(uint32_t(picture.Width()));
  u32(uint32_t(picture.Height()));
  u16(1);   // planes
  u16(24);  // bits per pixel
  u32(0);   // no compression
  u32(dataSize);
  u32(2835);  // 72 dpi
  u32(2835);
  u32(0);
  u32(0);
  for (int y = picture.Height() - 1; y >= 0; --y) {
    const uint8_t* row = picture.Row(y);
    out.insert(out.end(), row, row + picture.Stride());
    out.insert(out.end(), rowBytes - uint32_t(picture.Stride()), uint8_t(0));
  }
  return out;
}

}  // namespace vellum
