// Ogg Vorbis streams of the demo's voices, through libvorbisenc.
#pragma once

#include "common/bytes.h"
#include "synth.h"

namespace demo {

// `serial` names the logical stream; fixed, so that builds repeat exactly.
// Empty when the encoder refuses the format.
vellum::Bytes EncodeOggVorbis(const Pcm& pcm, int serial, float quality = 0.4f);

}  // namespace demo
