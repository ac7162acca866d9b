/*
 * Builds sounds by adding sine partials, sweeps and filtered noise into a float Track, then
 * turning the mix into 16-bit PCM. A caller sizes a Track, lets PlayNote and PlaySweep add to it
 * in whatever order, and calls ToPcm last. Notes simply sum in floats, so nothing is limited until
 * ToPcm scales the whole mix at once. A looping track needs FoldTail after its last note and
 * before ToPcm, which copies the data as it stands. SpeakLine stands apart: it makes its own mono
 * track from a seed and returns finished PCM.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

constexpr float kTwoPi = 6.28318531f;

struct Partial {
  float ratio;
  float level;
  float decay;  // extra decay per second for this partial
};

struct Voice {
  std::vector<Partial> partials;
  float attack;   // seconds
  float decay;    // per second, while held
  float release;  // seconds after the note ends
  float detune;   // cents between two copies (0: one copy)
};

Voice VoiceOf(Instrument instrument) {
  switch (instrument) {
    case Instrument::Piano:
      return {{{1, 1, 0}, {2, 0.45f, 1.5f}, {3, 0.2f, 3}, {4, 0.1f, 4}}, 0.004f, 1.6f, 0.25f, 0};
    case Instrument::Pad:
      return {{{1, 1, 0}, {2, 0.3f, 0}, {3, 0.12f, 0}}, 0.35f, 0.15f, 0.6f, 7};
    case Instrument::Bass:
      return {{{1, 1, 0}, {2, 0.25f, 2}}, 0.01f, 1.2f, 0.12f, 0};
    case Instrument::Bell:
      // The ratios are not whole numbers, which gives the metallic ring: at 440 Hz the second
      // partial lies at 1214.4 Hz rather than 880.
      return {{{1, 1, 0}, {2.76f, 0.5f, 1.5f}, {5.4f, 0.25f, 3}, {8.93f, 0.1f, 5}},
              0.002f,
              1.1f,
              1.2f,
              0};
    case Instrument::Pluck:
      return {{{1, 1, 0}, {2, 0.5f, 4}, {3, 0.3f, 7}}, 0.002f, 5, 0.08f, 0};
  }
  return {};
}

}  // namespace

// The length is fixed here and Add drops what falls past it, so `seconds` must leave room for the
// release of the last note.
Track::Track(int rate, int channels, double seconds)
    : rate_(rate), channels_(channels), data_(size_t(seconds * rate) * size_t(channels), 0.f) {}

void Track::AddPanned(size_t frame, float v, float pan) {
  if (channels_ == 1) {
    Add(0, frame, v);
    return;
  }
  // Equal-power panning.
  const float angle = (pan + 1) * 0.25f * 3.14159265f;
  // The factor of root two keeps a centred sound at its mono level: pan 0 gives both sides v,
  // while pan -1 gives the left 1.414 v and the right nothing.
  Add(0, frame, v * std::cos(angle) * 1.41421356f);
  Add(1, frame, v * std::sin(angle) * 1.41421356f);
}

void Track::FoldTail(size_t loopStart, size_t end) {
  const size_t ch = size_t(channels_);
  // `end` must lie beyond `loopStart`, or the remainder below divides by zero. With loopStart 100
  // and end 300, frame 550 lands on 100 + 250 % 200 = 150, so a tail longer than the loop wraps
  // round again.
  const size_t loopLength = end - loopStart;
  for (size_t f = end; f < Frames(); ++f) {
    size_t target = loopStart + (f - end) % loopLength;
    for (size_t c = 0; c < ch; ++c) data_[target * ch + c] += data_[f * ch + c];
  }
  data_.resize(end * ch);
}

Pcm Track::ToPcm(float peak) const {
  // The tiny floor keeps a silent track from dividing by zero; its samples stay 0.
  float loudest = 1e-9f;
  for (float v : data_) loudest = std::max(loudest, std::abs(v));
  const float gain = peak * 32767 / loudest;
  Pcm pcm;
  pcm.rate = rate_;
  pcm.channels = channels_;
  pcm.samples.reserve(data_.size());
  for (float v : data_) {
    pcm.samples.push_back(int16_t(std::clamp(std::lround(v * gain), -32767l, 32767l)));
  }
  return pcm;
}

float MidiToHz(float note) { return 440.f * std::pow(2.f, (note - 69) / 12); }

void PlayNote(Track& track, Instrument instrument, double startSec, double lengthSec, float midi,
              float velocity, float pan) {
  const Voice v = VoiceOf(instrument);
  const float rate = float(track.Rate());
  const float hz = MidiToHz(midi);
  const size_t start = size_t(startSec * rate);
  const size_t held = size_t(lengthSec * rate);
  // The release is added after the held part, so a note sounds longer than `lengthSec`.
  const size_t total = held + size_t(v.release * rate);
  const int copies = v.detune > 0 ? 2 : 1;
  for (size_t i = 0; i < total; ++i) {
    const float t = float(i) / rate;
    float env = std::min(1.f, t / v.attack) * std::exp(-v.decay * t);
    if (i >= held) {
      const float r = float(i - held) / rate / v.release;
      // The fade is squared: halfway through the release a quarter of the level is left. The decay
      // above goes on meanwhile.
      env *= std::max(0.f, 1 - r) * std::max(0.f, 1 - r);
    }
    if (env <= 0) continue;
    float s = 0;
    for (int k = 0; k < copies; ++k) {
      // One copy goes down by `detune` and the other up, so 7 puts them 14 cents apart, which
      // beats about 3.6 times a second at 440 Hz.
      const float cents = copies == 2 ? (k ? v.detune : -v.detune) : 0;
      const float f = hz * std::pow(2.f, cents / 1200);
      for (const Partial& p : v.partials) {
        if (f * p.ratio > rate * 0.45f) continue;  // keep clear of aliasing
        s += p.level * std::exp(-p.decay * t) * std::sin(kTwoPi * f * p.ratio * t);
      }
    }
    track.AddPanned(start + i, s * env * velocity / float(copies), pan);
  }
}

void PlaySweep(Track& track, double startSec, double lengthSec, float f0, float f1, float velocity,
               float decayPerSec) {
  const float rate = float(track.Rate());
  const size_t start = size_t(startSec * rate);
  const size_t count = size_t(lengthSec * rate);
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = float(i) / rate;
    const float f = f0 + (f1 - f0) * t / float(lengthSec);
    // The phase is summed sample by sample because the frequency keeps moving; sin(2 pi f t) with
    // a changing f would overshoot the intended pitch.
    phase += kTwoPi * f / rate;
    // A 3 ms rise and a 10 ms fall to zero prevent clicks at both ends.
    const float env = std::min(1.f, t / 0.003f) * std::exp(-decayPerSec * t) *
                      std::min(1.f, (float(lengthSec) - t) / 0.01f);
    track.AddPanned(start + i, velocity * env * (std::sin(phase) + 0.2f * std::sin(2 * phase)), 0);
  }
}

Pcm SpeakLine(const VoiceSpec& spec, int rate) {
  // Vowel formants (Hz) of a woman's voice: a, i, u, e, o.
  static constexpr float kFormants[5][3] = {
      {850, 1220, 2810}, {310, 2790, 3310}, {370, 1400, 2650}, {560, 2320, 2950}, {550, 920, 2680}};
  NoiseSource random(spec.seed);
  auto pick = [&](float lo, float hi) { return lo + (hi - lo) * (random.Next() * 0.5f + 0.5f); };

  struct Syllable {
    int vowel;
    bool consonant;
    float length;  // seconds of vowel
  };
  std::vector<Syllable> syllables;
  double seconds = 0.15;
  // All syllables are chosen before rendering, since the track's length must be known first. The
  // order of the random draws decides the line, so an extra draw changes everything after it.
  for (int i = 0; i < spec.syllables; ++i) {
    Syllable s{int(pick(0, 4.99f)), random.Next() > -0.3f, pick(0.09f, 0.16f)};
    if (i == spec.syllables - 1) s.length *= 1.8f;  // the last one is drawn out
    syllables.push_back(s);
    seconds += s.length + (s.consonant ? 0.035 : 0.0) + 0.02;
  }
  Track track(rate, 1, seconds + 0.2);

  // Two-pole resonators, one per formant.
  struct Resonator {
    float y1 = 0, y2 = 0;
    // The radius r comes from the bandwidth and stays below 1 while that is positive, so the
    // ringing dies away. y1 and y2 carry over between syllables.
    float Step(float x, float freq, float bandwidth, float fs) {
      const float r = std::exp(-3.14159265f * bandwidth / fs);
      const float b1 = 2 * r * std::cos(6.28318531f * freq / fs), b2 = -r * r;
      const float y = (1 - r) * x + b1 * y1 + b2 * y2;
      y2 = y1;
      y1 = y;
      return y;
    }
  } res[3];

  const float fs = float(rate);
  float phase = 0;
  size_t frame = size_t(0.1 * rate);
  float prev[3] = {kFormants[0][0], kFormants[0][1], kFormants[0][2]};
  for (size_t k = 0; k < syllables.size(); ++k) {
    const Syllable& s = syllables[k];
    if (s.consonant) {
      // A short breathy burst before the vowel.
      const size_t n = size_t(0.035 * rate);
      for (size_t i = 0; i < n; ++i) {
        const float env = std::sin(3.14159265f * float(i) / float(n));
        track.Add(0, frame + i, random.Next() * 0.12f * env);
      }
      frame += n;
    }
    const size_t n = size_t(s.length * rate);
    for (size_t i = 0; i < n; ++i) {
      const float along = (float(k) + float(i) / float(n)) / float(syllables.size());
      // Intonation: a gentle fall over the line, a rise at the end of a question.
      float pitch = spec.pitchHz * (1.12f - 0.22f * along);
      if (spec.question && along > 0.8f) pitch *= 1 + (along - 0.8f) * 2.2f;
      pitch *= 1 + 0.015f * std::sin(kTwoPi * 5.5f * float(frame + i) / fs);
      // Here the phase counts cycles from 0 to 1, not radians.
      phase += pitch / fs;
      if (phase >= 1) phase -= 1;
      // A soft glottal pulse: a sawtooth with its corner rounded.
      const float source = (phase < 0.7f ? phase / 0.7f : (1 - phase) / 0.3f) * 2 - 1;
      // Formants slide from the previous vowel in 40 ms. The shortest vowel lasts 90 ms, so the
      // target is reached before `prev` takes it over.
      const float glide = std::min(1.f, float(i) / (0.04f * fs));
      float out = 0;
      for (int f = 0; f < 3; ++f) {
        const float target = kFormants[s.vowel][f] * spec.formantScale;
        const float freq = prev[f] + (target - prev[f]) * glide;
        out += res[f].Step(source, freq, 80.f + 40 * f, fs) * (f == 0 ? 1.f : f == 1 ? 0.6f : 0.3f);
      }
      const float env =
          std::min(1.f, float(i) / (0.015f * fs)) * std::min(1.f, float(n - i) / (0.03f * fs));
      track.Add(0, frame + i, out * env);
    }
    for (int f = 0; f < 3; ++f) prev[f] = kFormants[s.vowel][f] * spec.formantScale;
    frame += n + size_t(0.02 * rate);
  }
  return track.ToPcm(0.7f);
}

}  // namespace demo
