// Encoders from 16-bit PCM to WADY entries, for the tools and the demo
// game: block-coded entries for sound effects and stream-coded entries for
// music (with a loop start). Codes are chosen so that the game's decoder
// reproduces the input as closely as each coding allows.
#pragma once

#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vellum {

// A block-coded entry. Each code is the one nearest the input; a run of
// interpolated samples is taken where it is as close as a one-byte code
// (silence and straight lines); the last 300 codes of a channel are
// one-byte codes, so that the decoder's reset to 0 at that point is
// accounted for. Nothing for an empty clip or one not of 1 or 2 channels.
std::optional<Bytes> EncodeWadyBlockEntry(const PcmClip& clip);

struct StreamEncodeOptions {
  // The frame the music loops back to at the end of the coded data.
  uint32_t loopStartFrame = 0;
  // Multiplier of the delta table, 1..255; 0 picks the one that gives the
  // smallest error.
  int scale = 0;
  // Frames per streaming segment; 0 picks half a second (capped so that a
  // segment holds at most MusicStream::kMaxSegmentSamples samples).
  uint32_t segmentFrames = 0;
};

// A stream-coded entry, playable in memory and streamed. Nothing for an
// empty clip, one not of 1 or 2 channels, a loop start past the last frame
// or options out of range.
std::optional<Bytes> EncodeWadyStreamEntry(const PcmClip& clip,
                                           const StreamEncodeOptions& options = {});

}  // namespace vellum
