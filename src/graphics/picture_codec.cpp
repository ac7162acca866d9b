#include "graphics/picture_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace vellum {
namespace {

// Every stage's output buffer is this much longer than its nominal length:
// the last item of a stage may run past the end, and a well-formed stream
// never writes further than this.
constexpr size_t kStageSlack = 256;

// The most a stage can expand its input, used to refuse headers whose sizes
// the entry cannot possibly fill before anything is allocated. An LZ item
// turns at best 3 bytes into 4096; a run token at best 6 bytes into 32768.
constexpr uint64_t MaxLzOutput(uint64_t lzLength) { return (lzLength / 3 + 1) * 4096; }
constexpr uint64_t MaxRunLengthOutput(uint64_t input) { return (input / 6 + 1) * 32768; }

using Buffer = std::unique_ptr<uint8_t[]>;

// Copies `length` bytes from `distance` back, front to back, so that a match
// overlapping its own output repeats the pattern.
inline void CopyMatch(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= length) {
    std::memcpy(dst, src, length);
    return;
  }
  for (size_t i = 0; i < length; ++i) dst[i] = src[i];
}

// The LZ stage: groups of a control byte (most significant bit first, set =
// coded item, clear = one literal byte) and up to eight items. Stops once
// `nominal` bytes are out, even mid-group. Returns the bytes written (which
// may pass `nominal` by the last item's overshoot), or 0 with ok = false.
size_t InflateLz(ByteSpan in, uint8_t* out, size_t nominal, size_t capacity, bool& ok) {
  const uint8_t* src = in.data();
  const size_t inSize = in.size();
  size_t ip = 0, op = 0;
  unsigned control = 0;
  int itemsLeft = 0;
  ok = false;
  while (op < nominal) {
    if (itemsLeft == 0) {
      if (ip >= inSize) return 0;
      control = src[ip++];
      itemsLeft = 8;
    }
    const bool coded = (control & 0x80) != 0;
    control <<= 1;
    --itemsLeft;
    if (ip >= inSize) return 0;
    const uint8_t f = src[ip++];
    if (!coded) {
      out[op++] = f;  // op < nominal < capacity
      continue;
    }
    size_t distance, length;
    if (f < 0x80) {
      if ((f & 3) == 3) {
        length = (f >> 2) + 9;
        if (length > inSize - ip || length > capacity - op) return 0;
        std::memcpy(out + op, src + ip, length);
        ip += length;
        op += length;
        continue;
      }
      distance = (f >> 2) + 1;
      length = (f & 3) + 2;
    } else if ((f & 0xC0) == 0x80) {
      if (ip >= inSize) return 0;
      const uint8_t g = src[ip++];
      distance = ((f & 0x3F) << 4) + (g >> 4) + 1;
      length = (g & 0x0F) + 3;
    } else {
      if (inSize - ip < 2) return 0;
      const uint8_t g = src[ip], h = src[ip + 1];
      ip += 2;
      distance = ((f & 0x3F) << 8) + g + 1;
      length = h == 0xFF ? 4096 : h == 0xFE ? 1024 : h == 0xFD ? 256 : size_t(h) + 3;
    }
    if (distance > op || length > capacity - op) return 0;
    CopyMatch(out + op, distance, length);
    op += length;
  }
  ok = true;
  return op;
}

// Writes `count` copies of a unit of `width` bytes.
inline void WriteRun(uint8_t* dst, const uint8_t* unit, size_t width, size_t count) {
  if (width == 1) {
    std::memset(dst, unit[0], count);
    return;
  }
  const size_t total = width * count;
  std::memcpy(dst, unit, width);
  // Double the filled part: each copy reads only bytes already written.
  size_t filled = width;
  while (filled < total) {
    const size_t chunk = std::min(filled, total - filled);
    std::memcpy(dst + filled, dst, chunk);
    filled += chunk;
  }
}

// The run-length stage: tokens until `raw` bytes are out.
bool ExpandRuns(ByteSpan in, uint8_t* out, size_t raw, size_t capacity) {
  const uint8_t* src = in.data();
  const size_t inSize = in.size();
  size_t ip = 0, op = 0;
  while (op < raw) {
    if (ip >= inSize) return false;
    const uint8_t k = src[ip++];
    if (k < 0x80) {
      const size_t length = size_t(k) + 1;
      if (length > inSize - ip || length > capacity - op) return false;
      std::memcpy(out + op, src + ip, length);
      ip += length;
      op += length;
      continue;
    }
    if (ip >= inSize) return false;
    size_t count = (size_t(k & 0x1F) << 8) + src[ip++] + 1;
    const size_t width = ((k >> 5) & 3) + 1;
    if (width > inSize - ip) return false;
    const uint8_t* unit = src + ip;
    ip += width;
    // A run never passes the raw size: it is cut to the whole units that fit.
    if (count * width > raw - op) count = (raw - op) / width;
    if (count > 0) WriteRun(out + op, unit, width, count);
    op += count * width;
  }
  return true;
}

// The delta stage: each channel is a running sum over every pixel of the
// picture, across row ends. Adding the byte three places back is the same
// walk done for the three channels at once.
void UndoDelta(uint8_t* data, size_t size) {
  for (size_t i = 3; i < size; ++i) data[i] = uint8_t(data[i] + data[i - 3]);
}

}  // namespace

bool ReadPackedPictureHeader(ByteSpan entry, PackedPictureHeader& header) {
  if (entry.size() < PackedPictureHeader::kSize) return false;
  const uint8_t* p = entry.data();
  header.flags = p[2];
  header.bytesPerPixel = p[3];
  header.lzLength = LoadLE32(p + 4);
  header.runLengthLength = LoadLE32(p + 8);
  header.width = LoadLE16(p + 12);
  header.height = LoadLE16(p + 14);
  return true;
}

bool DecodePackedPicture(ByteSpan entry, Picture& out) {
  PackedPictureHeader header;
  if (!ReadPackedPictureHeader(entry, header)) return false;
  if (header.lzLength > entry.size() - PackedPictureHeader::kSize) return false;
  // Rows are always taken as width × 3 bytes; the byte count per pixel only
  // sizes the raw picture, so a smaller one would leave rows unfilled.
  if (header.bytesPerPixel < 3) return false;

  const uint64_t pictureBytes = uint64_t(header.width) * header.height * 3;
  const uint64_t raw = uint64_t(header.width) * header.height * header.bytesPerPixel;
  const bool runLength = (header.flags & PackedPictureHeader::kFlagRunLength) != 0;
  const uint64_t lzNominal = runLength ? header.runLengthLength : raw;
  if (raw > kMaxPictureBytes || lzNominal > kMaxPictureBytes) return false;
  if (lzNominal > MaxLzOutput(header.lzLength)) return false;
  if (runLength && raw > MaxRunLengthOutput(lzNominal + kStageSlack)) return false;

  ByteSpan lzData = entry.subspan(PackedPictureHeader::kSize, header.lzLength);
  const size_t lzCapacity = size_t(lzNominal) + kStageSlack;
  // Left uninitialised: each stage writes every byte it later reads (the
  // browser's C++ library has no make_unique_for_overwrite).
  Buffer lzOut = Buffer(new uint8_t[lzCapacity]);
  bool ok = false;
  const size_t lzProduced = InflateLz(lzData, lzOut.get(), size_t(lzNominal), lzCapacity, ok);
  if (!ok) return false;

  Buffer rawOut;
  uint8_t* pixels = lzOut.get();
  if (runLength) {
    const size_t rawCapacity = size_t(raw) + kStageSlack;
    rawOut = Buffer(new uint8_t[rawCapacity]);
    // The runs may read what the LZ stage wrote past its nominal length,
    // never bytes it did not write.
    if (!ExpandRuns(ByteSpan(lzOut.get(), lzProduced), rawOut.get(), size_t(raw), rawCapacity))
      return false;
    lzOut.reset();
    pixels = rawOut.get();
  }
  // The delta sums over the whole raw picture; only the bytes that reach the
  // rows matter, and those depend on nothing after them.
  if (header.flags & PackedPictureHeader::kFlagDelta) UndoDelta(pixels, size_t(pictureBytes));

  Picture decoded(header.width, header.height);
  if (pictureBytes > 0) std::memcpy(decoded.Data(), pixels, size_t(pictureBytes));
  out = std::move(decoded);
  return true;
}

namespace {

struct JpegErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's default reaction to a fatal error is exit(); jump back instead.
[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// The player has no console to print libjpeg's messages on.
void IgnoreJpegMessage(j_common_ptr) {}

// libjpeg only warns when the data ends early, and fills the rest of the
// picture with grey. A picture cut short is a failed decode like any other:
// the caller keeps the picture it had. Other warnings (an unknown JFIF
// revision, stray bytes before a marker) leave a whole picture and pass.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  info->err->num_warnings++;
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) OnJpegError(info);
}

// A Huffman-coded JPEG spends at least one bit on every 8 × 8 block of its
// first component, so a header claiming more pixels than this is hostile.
constexpr uint64_t kMaxJpegPixelsPerByte = 512;

// Decodes into `picture`, which lives in the caller's frame so that nothing
// this function touches after setjmp is one of its own locals.
bool DecodeJpegInto(ByteSpan entry, jpeg_decompress_struct& info, JpegErrorManager& errors,
                    Picture& picture) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.output_message = IgnoreJpegMessage;
  errors.manager.emit_message = OnJpegMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, entry.data(), static_cast<unsigned long>(entry.size()));
  jpeg_read_header(&info, TRUE);
  const uint64_t pixels = uint64_t(info.image_width) * info.image_height;
  if (pixels > kMaxJpegPixelsPerByte * uint64_t(entry.size()) || pixels * 3 > kMaxPictureBytes) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width > 65535 || info.output_height > 65535) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  picture.Resize(int(info.output_width), int(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.Row(int(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpegPicture(ByteSpan entry, Picture& out) {
  if (entry.empty()) return false;
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  Picture decoded;
  if (!DecodeJpegInto(entry, info, errors, decoded)) return false;
  out = std::move(decoded);
  return true;
}

bool DecodePictureEntry(ByteSpan entry, bool fromJpegSet, Picture& out) {
  return fromJpegSet ? DecodeJpegPicture(entry, out) : DecodePackedPicture(entry, out);
}

bool LooksLikeJpeg(ByteSpan data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace vellum
