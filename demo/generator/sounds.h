// The demo's sounds, one function per family, synthesised with synth.h.
#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace demo {

struct NamedSound {
  std::string name;
  Pcm pcm;
};

// Music: the stream plays to its end and goes on from `loopStartFrame`.
struct MusicTrack {
  std::string name;  // M01, M02, ...
  Pcm pcm;
  size_t loopStartFrame;
};

enum class VoiceFormat { Ogg, WavePcm, WaveAdpcm };

struct VoiceClip {
  std::string name;
  VoiceFormat format;
  Pcm pcm;
};

// SSE01 (choice taken), SSE02 (choices shown), SSE05, SSE06, SSE07, SSE09.
std::vector<NamedSound> InterfaceSounds();
// Effects for the story: E_BELL, E_STAR, E_DOOR; E_WAVES loops seamlessly.
std::vector<NamedSound> StoryEffects();
// M01 (the town by day), M02 (the night sky), M03 (the ending).
std::vector<MusicTrack> MusicTracks();
// The spoken lines: Koharu and Akari as Ogg Vorbis, the director as WAVE
// (one of them IMA ADPCM).
std::vector<VoiceClip> VoiceClips();

}  // namespace demo
