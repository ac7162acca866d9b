/*
 * Encodes interleaved PCM into a complete Ogg Vorbis stream held in memory. Samples go through the
 * Vorbis analysis state and come out as packets, which an Ogg stream gathers into pages that are
 * copied to the result. The library states build on one another, so they are cleared in reverse
 * order of their setup.
 */
#include "ogg_writer.h"

#include <algorithm>

#include <vorbis/vorbisenc.h>

namespace demo {

namespace {

void AppendPage(vellum::Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

vellum::Bytes EncodeOggVorbis(const Pcm& pcm, int serial, float quality) {
  vellum::Bytes out;
  vorbis_info info;
  vorbis_info_init(&info);
  // On refusal only info has been set up, so it alone is cleared and the result stays empty.
  if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "vellum demo");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Vorbis audio must begin on a fresh page, so the headers are flushed out rather than left to
  // share a page with it.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Feeds the samples a chunk at a time, then the end of the stream, and
  // writes out every packet the encoder makes.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
      }
    }
  };
  const size_t frames = pcm.Frames();
  constexpr size_t kChunk = 1024;
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kChunk, frames - done);
    float** buffer = vorbis_analysis_buffer(&dsp, int(n));
    for (size_t i = 0; i < n; ++i) {
      for (int c = 0; c < pcm.channels; ++c) {
        // The encoder takes one float array per channel: in stereo, frame 5 of channel 1 is sample
        // 11. Dividing by 32768 maps -32768 to -1.
        buffer[c][i] = pcm.samples[(done + i) * size_t(pcm.channels) + size_t(c)] / 32768.f;
      }
    }
    vorbis_analysis_wrote(&dsp, int(n));
    done += n;
    drain();
  }
  // Zero samples mark the end of input. The drain then collects the last blocks, and the flush
  // writes out a page that is only part filled.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace demo
