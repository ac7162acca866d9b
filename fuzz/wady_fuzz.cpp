// WADY entries as the player meets them: block-coded effects, stream-coded
// animation sounds decoded in memory, and music streamed through the ring.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound/mixer.h"
#include "sound/music_stream.h"
#include "sound/wady_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::ByteSpan entry(data, size);
  vellum::DecodeWadyBlockEntry(entry);
  vellum::DecodeWadyStreamEntry(entry);
  for (auto kind : {vellum::StreamKind::Music, vellum::StreamKind::Animation}) {
    auto stream = vellum::MusicStream::Open(
        std::make_unique<vellum::MemoryCodedSource>(vellum::Bytes(data, data + size)), kind);
    if (!stream) continue;
    vellum::Mixer mixer(44100);
    mixer.PlayStream(3, "M01", std::move(stream), 0);
    int16_t out[2 * 1024];
    for (int tick = 0; tick < 6; ++tick) {
      mixer.Mix(out, 1024);
      mixer.RefillStreams();
    }
  }
  return 0;
}
