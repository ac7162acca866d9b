// Sound synthesis for the demo: a float mixing track, a few instruments
// built from sine partials and envelopes, noise, and a small formant voice.
// All of it is deterministic.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/pcm.h"

namespace demo {

// 16-bit PCM, frames interleaved when stereo.
using Pcm = vellum::PcmClip;

class Track {
 public:
  Track(int rate, int channels, double seconds);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  size_t Frames() const { return data_.size() / size_t(channels_); }
  // Adds to one channel; frames past the end are dropped.
  void Add(int channel, size_t frame, float v) {
    if (frame < Frames()) data_[frame * size_t(channels_) + size_t(channel)] += v;
  }
  // Adds a mono value to every channel, panned (-1 left .. 1 right).
  void AddPanned(size_t frame, float v, float pan);
  // For a looping track: whatever rings on past `end` is added back in from
  // `loopStart`, and the track is cut at `end`, so that the loop is seamless.
  void FoldTail(size_t loopStart, size_t end);
  // Scales so that the loudest sample reaches `peak` (of full scale).
  Pcm ToPcm(float peak) const;

 private:
  int rate_;
  int channels_;
  std::vector<float> data_;
};

float MidiToHz(float note);

enum class Instrument {
  Piano,  // struck: a few harmonics with a quick decay
  Pad,    // soft chords: slow attack, gentle beating
  Bass,   // round low notes
  Bell,   // inharmonic partials, long ring
  Pluck,  // short and bright
};

// One note of `lengthSec` seconds starting at `startSec` (the release rings
// on after it).
void PlayNote(Track& track, Instrument instrument, double startSec, double lengthSec, float midi,
              float velocity, float pan = 0);

// A sweep of a sine from f0 to f1 Hz with an exponential decay.
void PlaySweep(Track& track, double startSec, double lengthSec, float f0, float f1, float velocity,
               float decayPerSec);

// White noise from a fixed seed, through a one-pole low-pass; amplitude
// shaped by `gain(t)` (t in seconds from the start).
template <class Gain>
void PlayNoise(Track& track, double startSec, double lengthSec, float cutoffHz, uint32_t seed,
               Gain gain);

// A spoken-sounding line: syllables of vowel formants over a pitched
// source, with consonant bursts, rising at the end for a question.
struct VoiceSpec {
  float pitchHz;       // the speaker's base pitch
  float formantScale;  // 1 for a grown woman's voice, more for a younger one
  int syllables;
  bool question;
  uint32_t seed;
};
Pcm SpeakLine(const VoiceSpec& spec, int rate = 22050);

// ---- template definitions ----

class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(int32_t(state_)) / 2147483648.f;
  }

 private:
  uint32_t state_;
};

template <class Gain>
void PlayNoise(Track& track, double startSec, double lengthSec, float cutoffHz, uint32_t seed,
               Gain gain) {
  NoiseSource noise(seed);
  const float a = 1 - std::exp(-2 * 3.14159265f * cutoffHz / float(track.Rate()));
  float low = 0;
  const size_t start = size_t(startSec * track.Rate());
  const size_t count = size_t(lengthSec * track.Rate());
  for (size_t i = 0; i < count; ++i) {
    low += a * (noise.Next() - low);
    track.AddPanned(start + i, low * gain(double(i) / track.Rate()), 0);
  }
}

}  // namespace demo
