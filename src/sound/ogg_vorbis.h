// Ogg Vorbis voices, decoded from memory through libvorbisfile; and the
// encoder the tools use to make them, through libvorbisenc.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vellum {

// Decodes a whole Ogg Vorbis entry to 16-bit PCM. Trailing silence is
// trimmed in steps of four bytes, never below half the length. Nothing
// when libvorbisfile cannot open the data or it holds no samples.
std::optional<PcmClip> DecodeOggEntry(ByteSpan entry);

// Encodes a clip of one or two channels at the given VBR quality
// (-0.1 .. 1.0). Nothing when the encoder refuses the parameters.
std::optional<Bytes> EncodeOggVorbis(const PcmClip& clip, float quality = 0.4f);

}  // namespace vellum
