// The compressed voice codings of RIFF WAVE that the game's era decoded
// through the system's own codecs and SDL's WAVE loader does not know:
// GSM 6.10 (format tag 0x31) and MPEG Layer-3 (0x55). Both are turned into
// 16-bit PCM in memory, like every other voice.
#pragma once

#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vellum {

inline constexpr uint16_t kWaveFormatGsm610 = 0x31;
inline constexpr uint16_t kWaveFormatMpegLayer3 = 0x55;

// GSM 6.10 in Microsoft's framing: blocks of 65 bytes, each two GSM frames
// packed together, 320 samples a block, mono. Only whole blocks decode (a
// cut last block is dropped). Nothing unless the format is mono with a
// block align of 65 and a rate, or when no whole block is there.
std::optional<PcmClip> DecodeGsmWave(const PcmFormat& format, ByteSpan data);

// MPEG audio frames (Layer-3 as the format tag says; the decoder takes
// layers 1 and 2 as well). The rate and channels are the stream's own: the
// frames say how they decode, whatever the header claims. Decoding ends at
// the end of the data, at damage it cannot pass, or where the stream
// changes its rate or channels. Nothing when no sample decodes.
std::optional<PcmClip> DecodeMp3Wave(ByteSpan data);

}  // namespace vellum
