/*
 * Converts between Ogg Vorbis data and 16-bit PCM clips, entirely in memory. For decoding, the
 * callbacks let libvorbisfile treat a byte span as a seekable file, and the result is collected as
 * little-endian bytes, trimmed and then turned into samples. For encoding, samples pass through
 * the analysis stage into packets, the packets into Ogg pages, and the pages into the output
 * bytes. The library states must be cleared on each way out once they are set up.
 */
#include "sound/ogg_vorbis.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vellum {

namespace {

// The memory stream libvorbisfile reads through.
struct MemoryStream {
  ByteSpan data;
  int64_t pos = 0;
};

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  auto* s = static_cast<MemoryStream*>(source);
  // Guards the multiplication below against overflow; a zero size would also divide by zero.
  if (size == 0 || count > std::numeric_limits<size_t>::max() / size) return 0;
  int64_t size64 = int64_t(s->data.size());
  // A seek may have left the position past the end, which reads as end of data.
  if (s->pos >= size64) return 0;
  size_t n = std::min(size * count, size_t(size64 - s->pos));
  std::memcpy(buffer, s->data.data() + s->pos, n);
  s->pos += int64_t(n);
  return n;  // with the size of 1 libvorbisfile asks for, bytes are items
}

int SeekCallback(void* source, ogg_int64_t offset, int origin) {
  auto* s = static_cast<MemoryStream*>(source);
  int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? s->pos : int64_t(s->data.size());
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
  // The base is never negative, so only a large positive offset could overflow the sum.
  if (offset > std::numeric_limits<int64_t>::max() - base) return -1;
  int64_t target = base + offset;
  if (target < 0) return -1;
  s->pos = target;
  // The new position, as the game's callbacks answered; it only has to
  // differ from -1.
  return int(std::min<int64_t>(target, std::numeric_limits<int>::max()));
}

// The bytes belong to the caller of DecodeOggEntry, so there is nothing to close.
int CloseCallback(void*) { return 0; }

long TellCallback(void* source) { return long(static_cast<MemoryStream*>(source)->pos); }

}  // namespace

std::optional<PcmClip> DecodeOggEntry(ByteSpan entry) {
  // The decoder keeps a pointer to this object, so it must outlive `vf` until ov_clear.
  MemoryStream stream{entry, 0};
  ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
  OggVorbis_File vf;
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) return std::nullopt;
  ogg_int64_t frames = ov_pcm_total(&vf, -1);
  vorbis_info* info = ov_info(&vf, -1);
  if (frames <= 0 || !info || info->channels < 1 || info->rate <= 0) {
    ov_clear(&vf);
    return std::nullopt;
  }
  PcmClip clip;
  // `info` points into the decoder's state, so its values are copied before ov_clear.
  clip.channels = info->channels;
  clip.rate = int(std::min<long>(info->rate, std::numeric_limits<int>::max()));
  // The length the stream claims bounds the decoding, but the buffer grows
  // only with what really decodes: a damaged claim cannot make it huge.
  const uint64_t claimed = uint64_t(frames) * uint64_t(info->channels) * 2;
  Bytes pcm;
  uint64_t filled = 0;
  while (filled < claimed) {
    // ov_read may return less than asked for, so progress is counted in `filled`; the size of
    // `pcm` can run ahead of it.
    size_t chunk = size_t(std::min<uint64_t>(claimed - filled, 65536));
    if (pcm.size() < filled + chunk) pcm.resize(size_t(filled + chunk));
    int bitstream = 0;
    long got =
        ov_read(&vf, reinterpret_cast<char*>(pcm.data() + filled), int(chunk), 0, 2, 1, &bitstream);
    // Zero means the end and a negative value an error; either way, what was decoded so far is
    // kept.
    if (got <= 0) break;
    filled += uint64_t(got);
  }
  ov_clear(&vf);
  // Trailing zero bytes go in steps of four, but never below half.
  size_t length = size_t(filled);
  const size_t half = length / 2;
  // With 100 bytes of which the last 60 are zero, the length falls to 52 and stops, as 48 would be
  // below half. The test for at least 4 keeps the subtraction from wrapping.
  while (length >= 4 && length - 4 >= half &&
         std::all_of(pcm.begin() + ptrdiff_t(length - 4), pcm.begin() + ptrdiff_t(length),
                     [](uint8_t b) { return b == 0; }))
    length -= 4;
  // Halving turns bytes into 16-bit samples and drops an odd last byte.
  clip.samples.resize(length / 2);
  for (size_t i = 0; i < clip.samples.size(); ++i)
    clip.samples[i] = int16_t(LoadLE16(pcm.data() + 2 * i));
  if (clip.samples.empty()) return std::nullopt;
  return clip;
}

std::optional<Bytes> EncodeOggVorbis(const PcmClip& clip, float quality) {
  if ((clip.channels != 1 && clip.channels != 2) || clip.rate <= 0) return std::nullopt;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, clip.channels, clip.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return std::nullopt;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);  // a fixed serial number keeps the output repeatable

  Bytes out;
  // Copies the page at once, because its pointers lead into storage the Ogg stream reuses.
  auto writePage = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comment, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  // The three header packets must come first and in this order. The flush below then ends their
  // last page, so audio starts on a fresh one, as the Vorbis format requires.
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) writePage(page);

  // Moves all finished blocks through the encoder. Only pages that are already full are written
  // here; the rest waits in the stream for later packets or the final flush.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) writePage(page);
      }
    }
  };
  const size_t frames = clip.Frames();
  constexpr size_t kChunk = 4096;
  for (size_t done = 0; done < frames; done += kChunk) {
    size_t n = std::min(kChunk, frames - done);
    // The encoder wants one float array per channel, so the samples are deinterleaved: frame 10 of
    // the right channel is sample 21. Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5.
    float** buffer = vorbis_analysis_buffer(&vd, int(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < clip.channels; ++c)
        buffer[c][i] = clip.samples[(done + i) * size_t(clip.channels) + size_t(c)] / 32768.0f;
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  // Writing zero frames marks the end of the input, so the encoder releases its last blocks to the
  // drain that follows.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) writePage(page);

  // Cleared in reverse order of setup, with `vi` last because the analysis state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace vellum
