/*
 * Synthesises the demo's interface sounds, story effects, music and voice clips from note tables
 * and short recipes. Each effect or piece is played into a Track and then turned into Pcm; the
 * voice clips come from SpeakLine instead. Music is written in beats and converted to seconds by
 * the helpers below. Where a sound loops, its Track is made longer than the loop and the overhang
 * is folded back before the conversion to Pcm, so the order of those steps matters.
 */
#include "sounds.h"

#include <cmath>

namespace demo {

namespace {

// These rates also turn seconds into sample positions for FoldTail and the loop starts, so a Track
// must be created with the same constant that its positions are computed from.
constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 22050;

// Times are relative to the offset given to PlayNotes, so a melody can be written from beat 0 and
// still start after an introduction.
struct Note {
  float beat;    // start, in beats
  float length;  // in beats
  float midi;
  float velocity;
};

// Plays a list of notes at `bpm` from `offsetBeats`.
void PlayNotes(Track& t, Instrument instrument, float bpm, float offsetBeats,
               const std::vector<Note>& notes, float pan) {
  // Seconds per beat. In M02, at 76 beats a minute with an offset of 6, a note at beat 3 starts at
  // 9 * 0.789 = 7.1 seconds.
  const double beat = 60.0 / bpm;
  for (const Note& n : notes) {
    PlayNote(t, instrument, (offsetBeats + n.beat) * beat, n.length * beat, n.midi, n.velocity,
             pan);
  }
}

// Chords as four-beat blocks: each entry a list of notes held for a bar.
void PlayChords(Track& t, Instrument instrument, float bpm, float offsetBeats, int beatsPerBar,
                const std::vector<std::vector<float>>& bars, float velocity, float pan) {
  // A chord is held for 95% of its bar, which leaves a small gap before the next one. At 112 beats
  // a minute a four-beat bar lasts 2.14 seconds and its chord 2.04.
  for (size_t b = 0; b < bars.size(); ++b) {
    for (float m : bars[b]) {
      PlayNote(t, instrument, (offsetBeats + float(b) * beatsPerBar) * 60.0 / bpm,
               beatsPerBar * 60.0 / bpm * 0.95, m, velocity, pan);
    }
  }
}

// Broken chords: the notes of each bar in turn, one per `step` beats.
std::vector<Note> Arpeggio(const std::vector<std::vector<float>>& bars, int beatsPerBar, float step,
                           float velocity) {
  // Notes last one and a half steps, so neighbours overlap. The chord index starts again in each
  // bar and wraps round: three notes over four beats in half-beat steps give 0, 1, 2, 0, 1, 2, 0,
  // 1, with the odd steps at 0.8 of the velocity. The small margin in the loop condition keeps
  // rounding in the summed beat from adding a note at the bar line. A bar must hold at least one
  // note, because its size is the divisor.
  std::vector<Note> out;
  for (size_t b = 0; b < bars.size(); ++b) {
    int k = 0;
    for (float beat = 0; beat < beatsPerBar - 1e-3f; beat += step, ++k) {
      const auto& chord = bars[b];
      out.push_back({float(b) * beatsPerBar + beat, step * 1.5f, chord[size_t(k) % chord.size()],
                     velocity * (k % 2 ? 0.8f : 1.f)});
    }
  }
  return out;
}

// The length covers the whole sound, so it has to exceed the end of the last note by enough for
// its tail.
Pcm Sound(double seconds, auto&& play) {
  Track t(kEffectRate, 1, seconds);
  play(t);
  return t.ToPcm(0.8f);
}

}  // namespace

// SSE05 and SSE06 are a matched pair, one sweep falling from 900 to 620 and the other rising from
// 620 to 940 over the same time.
std::vector<NamedSound> InterfaceSounds() {
  return {
      {"SSE01", Sound(0.45,
                      [](Track& t) {  // an answer is taken: a bright rising pair
                        PlayNote(t, Instrument::Bell, 0.0, 0.08, 88, 0.7f);
                        PlayNote(t, Instrument::Bell, 0.07, 0.2, 93, 0.8f);
                      })},
      {"SSE02", Sound(0.5,
                      [](Track& t) {  // choices appear: a soft arpeggio
                        // The last step is one semitone short of the regular four, giving MIDI
                        // notes 72, 76, 80 and 83.
                        for (int i = 0; i < 4; ++i)
                          PlayNote(t, Instrument::Pluck, 0.05 * i, 0.1,
                                   72.f + float(i * 4 - (i == 3)), 0.6f);
                      })},
      {"SSE05", Sound(0.2, [](Track& t) { PlaySweep(t, 0, 0.16, 900, 620, 0.8f, 14); })},
      {"SSE06", Sound(0.2, [](Track& t) { PlaySweep(t, 0, 0.16, 620, 940, 0.8f, 14); })},
      {"SSE07", Sound(0.35,
                      [](Track& t) {  // back out: a falling pair
                        PlayNote(t, Instrument::Pluck, 0.0, 0.1, 81, 0.7f);
                        PlayNote(t, Instrument::Pluck, 0.09, 0.15, 76, 0.7f);
                      })},
      {"SSE09", Sound(0.8, [](Track& t) { PlayNote(t, Instrument::Bell, 0, 0.3, 84, 0.8f); })},
  };
}

std::vector<NamedSound> StoryEffects() {
  std::vector<NamedSound> out;
  out.push_back({"E_BELL", Sound(2.0, [](Track& t) {  // the shop's door bell
                   PlayNote(t, Instrument::Bell, 0.0, 0.4, 86, 0.8f);
                   PlayNote(t, Instrument::Bell, 0.18, 0.5, 89, 0.6f);
                   PlayNote(t, Instrument::Bell, 0.33, 0.8, 86, 0.4f);
                 })});
  out.push_back({"E_STAR", Sound(1.4, [](Track& t) {  // a twinkle as the stars come on
                   const float notes[] = {96, 100, 103, 98, 101, 105, 108};
                   // Notes start 0.06 seconds apart while their velocity drops from 0.5 to 0.26,
                   // so the run fades as it goes.
                   for (int i = 0; i < 7; ++i)
                     PlayNote(t, Instrument::Bell, 0.06 * i, 0.1, notes[i], 0.5f - 0.04f * i);
                 })});
  out.push_back(
      {"E_DOOR", Sound(0.9, [](Track& t) {  // a heavy door: a creak, then a thud
         PlaySweep(t, 0.0, 0.45, 180, 260, 0.25f, 2);
         // The squared sine makes the gain pulse between 0 and 0.25 about 13 times a second, which
         // roughens the creak.
         PlayNoise(t, 0.0, 0.45, 1800, 7,
                   [](double s) { return 0.25f * float(std::sin(s * 40) * std::sin(s * 40)); });
         PlaySweep(t, 0.5, 0.3, 90, 50, 0.9f, 12);
         // The gain falls quickly, to below a hundredth once s reaches 0.25.
         PlayNoise(t, 0.5, 0.25, 400, 8, [](double s) { return float(std::exp(-s * 20)); });
       })});
  // Waves on the shore: a four-second swell of filtered noise, its tail
  // folded onto its start so that it loops without a seam.
  {
    const double length = 4.0;
    // The extra 1.5 seconds are the overhang that FoldTail brings back to the start.
    Track t(kEffectRate, 1, length + 1.5);
    PlayNoise(t, 0.0, length + 1.5, 700, 9, [](double s) {
      // The swell repeats every 4 seconds, the same as the loop, so the overhang has the same gain
      // as the opening it is folded onto. Changing length means changing the 4.0 here and in the
      // foam as well. The gain runs from 0.25 at s = 0 to 1 at s = 2.
      const double swell = 0.5 - 0.5 * std::cos(2 * 3.14159265 * s / 4.0);
      return float(0.25 + 0.75 * swell * swell);
    });
    PlayNoise(t, 0.0, length + 1.5, 3000, 10, [](double s) {
      // The foam peaks at s = 1.6, a little before the swell does. Negative halves are cut to
      // silence, and cubing narrows what is left to a short burst.
      const double foam = std::max(0.0, std::sin(2 * 3.14159265 * (s - 0.6) / 4.0));
      return float(0.35 * foam * foam * foam);
    });
    t.FoldTail(0, size_t(length * kEffectRate));
    out.push_back({"E_WAVES", t.ToPcm(0.7f)});
  }
  return out;
}

std::vector<MusicTrack> MusicTracks() {
  std::vector<MusicTrack> out;
  // M01: the town by day. One bar of introduction, then an eight-bar loop
  // in C major at 112 beats a minute.
  {
    const float bpm = 112;
    const int bar = 4;
    const std::vector<std::vector<float>> chords{{60, 64, 67}, {57, 60, 64}, {53, 57, 60},
                                                 {55, 59, 62}, {60, 64, 67}, {57, 60, 64},
                                                 {53, 57, 62}, {55, 59, 62}};
    const std::vector<Note> melody{
        {0, 1, 76, 0.8f},     {1, 0.5f, 74, 0.7f},     {1.5f, 0.5f, 72, 0.7f},
        {2, 2, 74, 0.8f},     {4, 1, 72, 0.8f},        {5, 1, 69, 0.7f},
        {6, 2, 72, 0.8f},     {8, 1.5f, 69, 0.8f},     {9.5f, 0.5f, 67, 0.6f},
        {10, 1, 65, 0.7f},    {11, 1, 69, 0.7f},       {12, 3, 67, 0.8f},
        {16, 1, 76, 0.8f},    {17, 1, 79, 0.8f},       {18, 2, 81, 0.9f},
        {20, 1, 79, 0.8f},    {21, 1, 76, 0.7f},       {22, 2, 72, 0.8f},
        {24, 1.5f, 74, 0.8f}, {25.5f, 0.5f, 72, 0.6f}, {26, 2, 69, 0.8f},
        {28, 1, 71, 0.7f},    {29, 1, 74, 0.7f},       {30, 2, 79, 0.8f}};
    const double beat = 60.0 / bpm;
    // One bar of introduction and eight of loop make 36 beats, about 19.3 seconds. The 8 must
    // match the number of chord bars, and the melody likewise fills 32 beats. The Track gets two
    // more seconds for notes still sounding at the end.
    const double seconds = (1 + 8) * bar * beat;
    Track t(kMusicRate, 2, seconds + 2);
    // Introduction: the first chord, rolled.
    PlayNotes(t, Instrument::Piano, bpm, 0,
              {{0, 4, 48, 0.6f},
               {0.5f, 3.5f, 55, 0.5f},
               {1, 3, 60, 0.5f},
               {1.5f, 2.5f, 64, 0.5f},
               {2, 2, 67, 0.5f}},
              -0.2f);
    PlayChords(t, Instrument::Pad, bpm, bar, bar, chords, 0.18f, 0.3f);
    PlayNotes(t, Instrument::Piano, bpm, bar, Arpeggio(chords, bar, 0.5f, 0.28f), -0.3f);
    std::vector<Note> bass;
    for (size_t b = 0; b < chords.size(); ++b) {
      // Two bass notes a bar: the chord's lowest note an octave down, then the fifth above that.
      // For the first chord these are 48 and 55.
      bass.push_back({float(b) * bar, 1.8f, chords[b][0] - 12, 0.7f});
      bass.push_back({float(b) * bar + 2, 1.8f, chords[b][0] - 5, 0.5f});
    }
    PlayNotes(t, Instrument::Bass, bpm, bar, bass, 0);
    PlayNotes(t, Instrument::Pluck, bpm, bar, melody, 0.15f);
    // Playback returns here from the end, so the overhang is folded onto this point and not onto
    // the introduction. The same value is stored with the track; if the two differed, the join
    // would be heard.
    const size_t loopStart = size_t(bar * beat * kMusicRate);
    t.FoldTail(loopStart, size_t(seconds * kMusicRate));
    out.push_back({"M01", t.ToPcm(0.75f), loopStart});
  }
  // M02: the night sky. Two bars of bells alone, then a slow six-bar loop in
  // A minor at 76 beats a minute, three beats to the bar.
  {
    const float bpm = 76;
    const int bar = 3;
    const std::vector<std::vector<float>> chords{{57, 60, 64}, {53, 57, 60}, {48, 52, 55},
                                                 {55, 59, 62}, {57, 60, 64}, {52, 56, 59}};
    const std::vector<Note> melody{{0, 2, 76, 0.7f},  {2, 1, 72, 0.6f}, {3, 2, 77, 0.7f},
                                   {5, 1, 76, 0.6f},  {6, 1, 74, 0.6f}, {7, 1, 72, 0.6f},
                                   {8, 1, 71, 0.6f},  {9, 3, 74, 0.7f}, {12, 2, 72, 0.7f},
                                   {14, 1, 71, 0.6f}, {15, 3, 68, 0.7f}};
    const double beat = 60.0 / bpm;
    // Six beats, about 4.7 seconds, played once. The opening bells end exactly on beat 6, where
    // the loop's parts enter.
    const double intro = 2 * bar * beat;
    const double seconds = intro + 6 * bar * beat;
    Track t(kMusicRate, 2, seconds + 3);
    PlayNotes(t, Instrument::Bell, bpm, 0,
              {{0, 2, 81, 0.5f}, {1.5f, 2, 88, 0.35f}, {3, 2, 84, 0.45f}, {4.5f, 1.5f, 83, 0.35f}},
              0.4f);
    PlayChords(t, Instrument::Pad, bpm, 2 * bar, bar, chords, 0.22f, -0.2f);
    PlayNotes(t, Instrument::Bell, bpm, 2 * bar, melody, 0.3f);
    // With one step per beat and three beats to the bar, each chord note is heard once a bar.
    PlayNotes(t, Instrument::Piano, bpm, 2 * bar, Arpeggio(chords, bar, 1, 0.2f), -0.4f);
    const size_t loopStart = size_t(intro * kMusicRate);
    t.FoldTail(loopStart, size_t(seconds * kMusicRate));
    out.push_back({"M02", t.ToPcm(0.75f), loopStart});
  }
  // M03: the ending. A warm eight-bar theme in F major; the loop starts at
  // its second half.
  {
    const float bpm = 92;
    const int bar = 4;
    const std::vector<std::vector<float>> chords{{53, 57, 60}, {50, 53, 57}, {46, 50, 53},
                                                 {48, 52, 55}, {53, 57, 60}, {45, 48, 52},
                                                 {46, 50, 53}, {48, 52, 58}};
    const std::vector<Note> melody{{0, 2, 72, 0.8f},  {2, 2, 69, 0.7f},  {4, 3, 74, 0.8f},
                                   {7, 1, 72, 0.6f},  {8, 2, 70, 0.7f},  {10, 2, 69, 0.7f},
                                   {12, 4, 67, 0.8f}, {16, 2, 72, 0.8f}, {18, 2, 77, 0.8f},
                                   {20, 3, 76, 0.8f}, {23, 1, 74, 0.6f}, {24, 2, 74, 0.7f},
                                   {26, 2, 72, 0.7f}, {28, 4, 70, 0.7f}};
    const double beat = 60.0 / bpm;
    // There is no separate introduction, so all parts start at beat 0 and the eight bars last
    // about 20.9 seconds.
    const double seconds = 8 * bar * beat;
    Track t(kMusicRate, 2, seconds + 2);
    PlayChords(t, Instrument::Pad, bpm, 0, bar, chords, 0.2f, 0.2f);
    PlayNotes(t, Instrument::Piano, bpm, 0, Arpeggio(chords, bar, 1, 0.3f), -0.3f);
    PlayNotes(t, Instrument::Piano, bpm, 0, melody, 0.1f);
    // The loop begins at bar five, about 10.4 seconds in. Its chord is the same as that of bar
    // one, so the return from the last bar sounds like the theme starting again. The first four
    // bars are heard once.
    const size_t loopStart = size_t(4 * bar * beat * kMusicRate);
    t.FoldTail(loopStart, size_t(seconds * kMusicRate));
    out.push_back({"M03", t.ToPcm(0.75f), loopStart});
  }
  return out;
}

// The format is only passed along with each clip; SpeakLine sees the spec alone and returns Pcm
// whatever the format. The last number of each spec is different for every line.
std::vector<VoiceClip> VoiceClips() {
  struct Line {
    const char* name;
    VoiceFormat format;
    VoiceSpec spec;
  };
  // Koharu speaks high and quick, Akari lower and calm, the director lower
  // still. The syllable counts follow the lines in the scripts.
  const Line lines[] = {
      {"KOH_001", VoiceFormat::Ogg, {270, 1.18f, 9, false, 101}},
      {"KOH_002", VoiceFormat::Ogg, {280, 1.18f, 7, true, 102}},
      {"KOH_003", VoiceFormat::Ogg, {265, 1.18f, 12, false, 103}},
      {"KOH_004", VoiceFormat::Ogg, {275, 1.18f, 8, false, 104}},
      {"AKA_001", VoiceFormat::Ogg, {215, 1.08f, 8, false, 201}},
      {"AKA_002", VoiceFormat::Ogg, {210, 1.08f, 10, true, 202}},
      {"AKA_003", VoiceFormat::Ogg, {220, 1.08f, 11, false, 203}},
      {"AKA_004", VoiceFormat::Ogg, {212, 1.08f, 9, false, 204}},
      {"KAN_001", VoiceFormat::WavePcm, {185, 1.0f, 10, false, 301}},
      {"KAN_002", VoiceFormat::WavePcm, {180, 1.0f, 8, true, 302}},
      {"KAN_003", VoiceFormat::WaveAdpcm, {182, 1.0f, 12, false, 303}},
  };
  std::vector<VoiceClip> out;
  for (const Line& l : lines) out.push_back({l.name, l.format, SpeakLine(l.spec)});
  return out;
}

}  // namespace demo
