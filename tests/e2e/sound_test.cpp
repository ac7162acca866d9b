// Sound end to end: small games whose sound archives are built here, run
// headless with --audio-out, checked on the written mix and the dumps.
//
// Sounds are made at the output's own rate (44.1 kHz), so the mixer steps
// through them one frame per output frame without interpolating (one music
// track at half that rate takes the interpolation through the ring); and
// where a test sets a channel's volume to 0 the mix holds the decoded
// samples exactly, so the output can be compared sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "sound/ogg_vorbis.h"
#include "sound/pcm.h"
#include "sound/riff_wave.h"
#include "sound/wady_decoder.h"
#include "sound/wady_encoder.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;
using vellum::Bytes;
using vellum::PcmClip;
using Samples = std::vector<int16_t>;

constexpr int kRate = 44100;
constexpr size_t FramesOf(int ms) { return size_t(ms) * kRate / 1000; }

// A cosine tone (a different one on the right for stereo); it starts at
// its peak, so the first frame of a sound is never silent.
PcmClip Tone(int channels, int ms, double hz, double amplitude, int rate = kRate) {
  PcmClip clip{rate, channels, {}};
  for (size_t i = 0; i < size_t(ms) * size_t(rate) / 1000; ++i) {
    double t = double(i) / rate;
    clip.samples.push_back(int16_t(std::lround(amplitude * std::cos(2 * M_PI * hz * t))));
    if (channels == 2)
      clip.samples.push_back(
          int16_t(std::lround(amplitude * 0.6 * std::cos(2 * M_PI * hz * 1.5 * t))));
  }
  return clip;
}

Bytes WaveVoice(int ms, double hz = 441) { return vellum::EncodeWaveFile(Tone(1, ms, hz, 12000)); }
Bytes Effect(int ms, double hz = 441) {
  return *vellum::EncodeWadyBlockEntry(Tone(1, ms, hz, 12000));
}
// Music of `ms` looping from `loopMs`, in segments of 50 ms (0: the
// encoder's half a second).
Bytes Music(int ms, int loopMs, int channels = 2, int rate = kRate, int segmentMs = 50) {
  vellum::StreamEncodeOptions options;
  options.loopStartFrame = uint32_t(size_t(loopMs) * size_t(rate) / 1000);
  options.segmentFrames = uint32_t(size_t(segmentMs) * size_t(rate) / 1000);
  return *vellum::EncodeWadyStreamEntry(Tone(channels, ms, 220, 12000, rate), options);
}

// The mix of a headless run: interleaved stereo at 44.1 kHz.
Samples Record(Game& game, const std::string& input) {
  fs::path out = game.File("mix.wav");
  RunResult r = game.Play(input, {"--audio-out", out.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto bytes = vellum::ReadWholeFile(out);
  if (!bytes) {
    ADD_FAILURE() << "no mix written";
    return {};
  }
  auto clip = vellum::DecodeWaveEntry(*bytes);
  EXPECT_TRUE(clip && clip->rate == kRate && clip->channels == 2);
  return clip ? clip->samples : Samples{};
}

// A mono sound as the stereo mix holds it: the same sample on both sides.
Samples AsStereo(const Samples& mono) {
  Samples out;
  for (int16_t s : mono) out.insert(out.end(), {s, s});
  return out;
}

// The frames from `from` to `to` (exclusive) of an interleaved stereo mix.
Samples Frames(const Samples& mix, size_t from, size_t to) {
  to = std::min(to, mix.size() / 2);
  if (from >= to) return {};
  return Samples(mix.begin() + ptrdiff_t(2 * from), mix.begin() + ptrdiff_t(2 * to));
}

bool Silent(const Samples& s) {
  return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

size_t FirstSoundFrame(const Samples& mix, size_t from = 0) {
  for (size_t f = from; f < mix.size() / 2; ++f)
    if (mix[2 * f] != 0 || mix[2 * f + 1] != 0) return f;
  return mix.size() / 2;
}

double Rms(const Samples& s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Compares two mixes and names the first frame where they part.
::testing::AssertionResult SameMix(const Samples& heard, const Samples& expected) {
  if (heard.size() != expected.size())
    return ::testing::AssertionFailure()
           << heard.size() / 2 << " frames heard, " << expected.size() / 2 << " expected";
  auto [a, b] = std::mismatch(heard.begin(), heard.end(), expected.begin());
  if (a == heard.end()) return ::testing::AssertionSuccess();
  const size_t i = size_t(a - heard.begin());
  return ::testing::AssertionFailure() << "at frame " << i / 2 << " (" << i / 2 * 1000.0 / kRate
                                       << " ms): " << *a << " heard, " << *b << " expected";
}

// Copies a sound into a mix from frame `at` on, for at most `frames` frames.
void Place(Samples& mix, const Samples& sound, size_t at, size_t frames = SIZE_MAX) {
  frames = std::min({frames, sound.size() / 2, mix.size() / 2 - std::min(at, mix.size() / 2)});
  std::copy_n(sound.begin(), 2 * frames, mix.begin() + ptrdiff_t(2 * at));
}

// Stretches of sound in the mix, split at silences of 20 ms or more.
struct Stretch {
  size_t first, end;  // frames
};
std::vector<Stretch> Stretches(const Samples& mix) {
  std::vector<Stretch> out;
  const size_t frames = mix.size() / 2, gap = FramesOf(20);
  size_t f = FirstSoundFrame(mix);
  while (f < frames) {
    Stretch s{f, f};
    size_t quiet = 0;
    for (; f < frames && quiet < gap; ++f) {
      if (mix[2 * f] != 0 || mix[2 * f + 1] != 0) {
        quiet = 0;
        s.end = f + 1;
      } else {
        ++quiet;
      }
    }
    out.push_back(s);
    f = FirstSoundFrame(mix, f);
  }
  return out;
}

void ExpectChannel(const Json& dump, int channel, const std::string& name, bool playing,
                   bool looping, int volume) {
  const Json& c = dump["channels"][size_t(channel)];
  EXPECT_EQ(c["name"].string, name) << "channel " << channel;
  EXPECT_EQ(c["playing"].boolean, playing) << "channel " << channel;
  EXPECT_EQ(c["looping"].boolean, looping) << "channel " << channel;
  EXPECT_EQ(c["volume"].Int(), volume) << "channel " << channel;
}

// What the music channel plays, `frames` output frames of it: the whole
// track, then from its loop start on, forever; brought to the output's
// stereo and rate the way the mixer does it (linear interpolation in
// 32.32 fixed point).
Samples LoopedMusic(const Bytes& entry, size_t frames) {
  auto header = vellum::WadyHeader::Parse(entry);
  auto decoded = vellum::DecodeWadyStreamEntry(entry);
  if (!header || !decoded) return {};
  const size_t channels = size_t(decoded->channels);
  const uint64_t step = (uint64_t(decoded->rate) << 32) / kRate;
  Samples track = decoded->samples;
  while (track.size() < channels * (frames * step / (uint64_t(1) << 32) + 2))
    track.insert(track.end(), decoded->samples.begin() + header->loopStart, decoded->samples.end());
  Samples out;
  for (uint64_t f = 0, position = 0; f < frames; ++f, position += step) {
    const size_t index = size_t(position >> 32);
    const int32_t frac = int32_t((position >> 16) & 0xFFFF);
    for (size_t c = 0; c < 2; ++c) {
      const size_t k = std::min(c, channels - 1);
      int32_t s0 = track[index * channels + k], s1 = track[(index + 1) * channels + k];
      out.push_back(int16_t(s0 + int32_t((int64_t(s1 - s0) * frac) >> 16)));
    }
  }
  return out;
}

TEST(Sound, MusicLoopsFromItsLoopStartAndTheSameTrackGoesOn) {
  struct Case {
    const char* what;
    Bytes music;
  };
  // 0.8 s looping from 0.3 s: the 3 s run passes the loop point five
  // times; the ring of 50 ms segments wraps every 200 ms, the one of half
  // a second every two seconds.
  const Case cases[] = {
      {"stereo at the output's rate", Music(800, 300)},
      {"mono at half the rate", Music(800, 300, 1, kRate / 2, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game(Scripts{{"main", "*music 1\n*sleep 900\n*music 1\n!V001=1\n"}});
    game.AddEntries("vg_bgm.vlm", {{"M01", c.music}});
    game.AddSettings("Vol3=0\n");
    Samples mix = Record(
        game, DumpLine(game, 100, "playing") + DumpLine(game, 2900, "later") + "3000 quit\n");
    Json playing = Dump(game, "playing");
    EXPECT_EQ(playing["music"]["asked"].Int(), 1);
    EXPECT_EQ(playing["music"]["playing"].Int(), 1);
    ExpectChannel(playing, 3, "M01", true, true, 0);
    Json later = Dump(game, "later");
    EXPECT_EQ(later["V"]["1"].Int(), 1);  // the second `music 1` has run
    ExpectChannel(later, 3, "M01", true, true, 0);

    // The first step (t = 30) starts the music. From there the mix is the
    // track and its loop sample for sample: the second `music 1` at about
    // t = 960 did not start it again.
    const size_t start = FirstSoundFrame(mix);
    EXPECT_EQ(start, FramesOf(30));
    const size_t frames = mix.size() / 2 - start;
    ASSERT_GT(frames, FramesOf(2900));
    Samples heard = Frames(mix, start, start + frames);
    Samples expected = LoopedMusic(c.music, frames);
    EXPECT_TRUE(SameMix(heard, expected));
  }
}

// The settings dialog's music switch (strip 設定, tab 音設定, check box BGM).
TEST(Sound, TheMusicSwitchStopsTheMusicAndBringsBackTheTrackLastAsked) {
  Game game(Scripts{{"main", "*music 1\n!S000=0\nいち\n\\\n*music 2\nに\n\\\n"}});
  game.AddEntries("vg_bgm.vlm", {{"M01", Music(800, 300)}, {"M02", Music(800, 300)}});
  const std::string soundTab = "wclick 305 169",
                    musicBox = "wclick 229 213", close = "wclick 554 463";
  RunResult r = game.Play(At(1000, "wclick 220 10") + At(1100, soundTab) + At(1200, musicBox) +
                          DumpLine(game, 1300, "off") + At(1400, close) + At(1600, "click 400 300") +
                          DumpLine(game, 2000, "asked") + At(2100, "wclick 220 10") +
                          At(2300, musicBox) + DumpLine(game, 2400, "on") + At(2500, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const struct {
    const char* dump;
    int asked, playing;
  } cases[] = {{"off", 1, 0}, {"asked", 2, 0}, {"on", 2, 2}};
  for (const auto& c : cases) {
    const Json d = Dump(game, c.dump);
    EXPECT_EQ(d["music"]["asked"].Int(), c.asked) << c.dump;
    EXPECT_EQ(d["music"]["playing"].Int(), c.playing) << c.dump;
    EXPECT_EQ(d["channels"][3]["playing"].boolean, c.playing != 0) << c.dump;
  }
  EXPECT_NE(ReadText(game.Config()).find("BGM_ENA=1\n"), std::string::npos);
}

TEST(Sound, AFadeReachesSilenceAndStopsTheMusic) {
  Bytes music = Music(800, 300);
  // The fade starts at t = 360; 100 hundredths of a decibel a tick fall
  // below -3000 at the 31st tick.
  Game game(Scripts{{"main", "*music 1\n*sleep 300\n*music -100\n!V001=1\n"}});
  game.AddEntries("vg_bgm.vlm", {{"M01", music}});
  game.AddSettings("Vol3=0\n");
  Samples mix =
      Record(game, DumpLine(game, 400, "fading") + DumpLine(game, 2900, "after") + "3000 quit\n");
  // S005 is 0 as soon as the fade is asked for, while the music still plays.
  Json fading = Dump(game, "fading");
  EXPECT_EQ(fading["V"]["1"].Int(), 1);
  EXPECT_EQ(fading["music"]["asked"].Int(), 0);
  EXPECT_EQ(fading["music"]["playing"].Int(), 0);
  EXPECT_TRUE(fading["channels"][3]["playing"].boolean);
  // Released: nothing left on the channel.
  Json after = Dump(game, "after");
  EXPECT_EQ(after["channels"][3]["name"].string, "");
  EXPECT_FALSE(after["channels"][3]["playing"].boolean);

  const size_t start = FirstSoundFrame(mix);
  Samples expected = LoopedMusic(music, mix.size() / 2 - start);
  Samples heard = Frames(mix, start, mix.size() / 2);
  // Full volume until the first tick of the fade writes a segment.
  size_t faded = 0;
  while (faded < heard.size() && heard[faded] == expected[faded]) ++faded;
  const size_t fadeStart = faded / 2 + start;
  EXPECT_GT(fadeStart, FramesOf(360));
  EXPECT_LE(fadeStart, FramesOf(360 + 110));
  // Then the gain (the least-squares fit of the heard music to the full
  // one) falls, tick after tick, to -3000 or just above, and the output
  // is silent from the stop on.
  const size_t lastSound = Stretches(mix).back().end;
  const size_t window = FramesOf(55);
  double previousGain = 1.0, lastGain = 1.0;
  for (size_t f = fadeStart - start; f + window <= lastSound - start; f += window) {
    double dot = 0, power = 0;
    for (size_t i = 2 * f; i < 2 * (f + window); ++i) {
      dot += double(heard[i]) * expected[i];
      power += double(expected[i]) * expected[i];
    }
    lastGain = dot / power;
    EXPECT_LE(lastGain, previousGain + 1e-3) << "at frame " << f;
    previousGain = lastGain;
  }
  EXPECT_GT(lastGain, std::pow(10.0, -3100 / 2000.0));
  EXPECT_LT(lastGain, std::pow(10.0, -2800 / 2000.0));
  EXPECT_NEAR(double(lastSound - fadeStart) / kRate, 30 * 0.055, 0.06);
  EXPECT_TRUE(Silent(Frames(mix, lastSound, mix.size() / 2)));
}

TEST(Sound, AClickCutsTheVoiceAndVReplaysIt) {
  const Bytes voice = WaveVoice(2000);
  const Samples decoded = AsStereo(vellum::DecodeWaveEntry(voice)->samples);
  for (int through : {0, 1}) {
    SCOPED_TRACE("CV_THROUGH=" + std::to_string(through));
    // The voice starts at t = 30; the page waits for the click at t = 600;
    // "V" at t = 1020 plays the last voice again from its start.
    Game game(Scripts{{"main", "*cv voice1\nあ\n\\\n"}});
    game.AddEntries("vg_wav1.vlm", {{"VOICE1", voice}});
    game.AddSettings("CV_THROUGH=" + std::to_string(through) + "\n");
    Samples mix = Record(game, DumpLine(game, 590, "before") + "600 click 400 300\n" +
                                   DumpLine(game, 700, "after") + "1020 key v\n3200 quit\n");
    ExpectChannel(Dump(game, "before"), 0, "VOICE1", true, false, 0);
    ExpectChannel(Dump(game, "after"), 0, "VOICE1", through == 1, false, 0);

    Samples expected(mix.size(), 0);
    Place(expected, decoded, FramesOf(30), through ? SIZE_MAX : FramesOf(600) - FramesOf(30));
    Place(expected, decoded, FramesOf(1020));
    EXPECT_TRUE(SameMix(mix, expected));
  }
}

TEST(Sound, WaitForTheVoiceHoldsTheScriptUntilItEnds) {
  // A voice of 0.5 s from t = 30; the timer lets the script go at the
  // first tick after it ends. A name found nowhere holds for one tick.
  Game game(
      Scripts{{"main", "*cv voice1\n*wait_v_end\n!V001=1\n*cv nosuch\n*wait_v_end\n!V002=1\n"}});
  game.AddEntries("vg_wav1.vlm", {{"VOICE1", WaveVoice(500)}});
  RunResult r = game.Play(DumpLine(game, 500, "held") + DumpLine(game, 700, "went") + "800 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json held = Dump(game, "held");
  EXPECT_TRUE(held["VoiceWait"].boolean);
  EXPECT_FALSE(held["V"].Has("1"));
  Json went = Dump(game, "went");
  EXPECT_EQ(went["V"]["1"].Int(), 1);
  EXPECT_EQ(went["V"]["2"].Int(), 1);
  EXPECT_FALSE(went["VoiceWait"].boolean);
}

TEST(Sound, FemaleVoicesOffSilenceTheirArchives) {
  // A female voice (CV1) from vg_wav1.vlm, or from vg_ogg1.vlm as a real
  // Vorbis file of the system's sound theme when there is one; then a male
  // voice (CV2) from vg_wav3.vlm by the inline tag, 330 ms later.
  struct Voice {
    const char* archive;
    Bytes bytes;
    Samples heard;
  };
  std::vector<Voice> females;
  const Bytes wave = WaveVoice(200);
  females.push_back({"vg_wav1.vlm", wave, AsStereo(vellum::DecodeWaveEntry(wave)->samples)});
  if (auto bell = vellum::ReadWholeFile("/usr/share/sounds/freedesktop/stereo/bell.oga")) {
    auto decoded = vellum::DecodeOggEntry(*bell);
    ASSERT_TRUE(decoded && decoded->rate == kRate && decoded->channels == 2);
    females.push_back({"vg_ogg1.vlm", *bell, decoded->samples});
  }
  const Bytes male = WaveVoice(200, 882);
  for (const Voice& female : females) {
    for (int cv1 : {1, 0}) {
      SCOPED_TRACE(std::string(female.archive) + ", CV1=" + std::to_string(cv1));
      Game game(Scripts{{"main", "*cv female\n*sleep 300\n[voice male\n"}});
      game.AddEntries(female.archive, {{"FEMALE", female.bytes}});
      game.AddEntries("vg_wav3.vlm", {{"MALE", male}});
      game.AddSettings("CV1=" + std::to_string(cv1) + "\n");
      Samples mix = Record(game, "1000 quit\n");
      Samples expected(mix.size(), 0);
      if (cv1) Place(expected, female.heard, FramesOf(30));
      Place(expected, AsStereo(vellum::DecodeWaveEntry(male)->samples), FramesOf(360));
      EXPECT_TRUE(SameMix(mix, expected));
    }
  }
}

TEST(Sound, SkipPlaysNoVoiceButTheEffects) {
  const Bytes voice = WaveVoice(300), effect = Effect(300, 882);
  Game game(Scripts{{"main", "あ\n\\\n*cv voice1\nい[voice voice1\n\\\n*se se1\nう\n\\\n"}});
  game.AddEntries("vg_wav1.vlm", {{"VOICE1", voice}});
  game.AddEntries("vg_se0.vlm", {{"SE1", effect}});
  game.AddSettings("Vol2=0\n");
  // Skip starts at the first page's wait and passes the voices.
  Samples mix = Record(game, "200 key Ctrl\n" + DumpLine(game, 500, "skipped") + "1000 quit\n");
  Json skipped = Dump(game, "skipped");
  EXPECT_EQ(skipped["SkipActive"].Int(), 1);
  EXPECT_EQ(skipped["channels"][0]["name"].string, "");
  ExpectChannel(skipped, 1, "SE1", true, false, 0);
  // The only sound is the effect, alone in the mix.
  std::vector<Stretch> heard = Stretches(mix);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_GT(heard[0].first, FramesOf(200));
  EXPECT_TRUE(SameMix(Frames(mix, heard[0].first, heard[0].end),
                      AsStereo(vellum::DecodeWadyBlockEntry(effect)->samples)));
}

TEST(Sound, ChannelsAreAsLoudAsTheirVolumeSettings) {
  // The same tone as a voice, an effect, music and a looping effect, one
  // after the other.
  Game game(Scripts{{"main",
                     "*cv voice1\n*sleep 450\n"
                     "*se se1\n*sleep 450\n"
                     "*music 1\n*sleep 450\n*music 0\n*sleep 150\n"
                     "*seloop loop1\n*sleep 600\n*seoff\n"}});
  const Bytes loop = Effect(100);
  game.AddEntries("vg_wav1.vlm", {{"VOICE1", WaveVoice(300)}});
  game.AddEntries("vg_se0.vlm", {{"SE1", Effect(300)}, {"LOOP1", loop}});
  vellum::StreamEncodeOptions options;
  options.segmentFrames = uint32_t(FramesOf(50));
  game.AddEntries("vg_bgm.vlm",
                  {{"M01", *vellum::EncodeWadyStreamEntry(Tone(1, 300, 441, 12000), options)}});
  game.AddSettings("Vol1=-200\nVol2=-900\nVol3=-1500\n");
  Samples mix = Record(game, DumpLine(game, 2000, "looping") + "2500 quit\n");
  Json looping = Dump(game, "looping");
  ExpectChannel(looping, 0, "VOICE1", false, false, -200);
  ExpectChannel(looping, 1, "SE1", false, false, -900);
  ExpectChannel(looping, 2, "LOOP1", true, true, -900);
  EXPECT_EQ(looping["channels"][3]["name"].string, "");  // released by `music 0`
  EXPECT_EQ(looping["music"]["playing"].Int(), 0);

  std::vector<Stretch> heard = Stretches(mix);
  ASSERT_EQ(heard.size(), 4u);
  // The RMS of the steady middle of each stretch; the music's last
  // stretch is cut by `music 0` after 450 ms, the loop's by `seoff`.
  auto level = [&](const Stretch& s) {
    return Rms(Frames(mix, s.first + FramesOf(50), s.first + FramesOf(250)));
  };
  const double voice = level(heard[0]), effect = level(heard[1]), music = level(heard[2]),
               looped = level(heard[3]);
  EXPECT_NEAR(voice / effect, std::pow(10.0, 700 / 2000.0), 0.02 * voice / effect);
  EXPECT_NEAR(effect / music, std::pow(10.0, 600 / 2000.0), 0.02 * effect / music);
  EXPECT_NEAR(looped / effect, 1.0, 0.02);
  // The loop plays on for longer than the effect, repeating it.
  const Stretch& l = heard[3];
  EXPECT_GT(l.end - l.first, FramesOf(500));
  const size_t period = vellum::DecodeWadyBlockEntry(loop)->samples.size();
  for (size_t k = 1; k <= 4; ++k)
    EXPECT_TRUE(SameMix(Frames(mix, l.first + k * period, l.first + (k + 1) * period),
                        Frames(mix, l.first, l.first + period)))
        << "repeat " << k;
}

TEST(Sound, MusicPlaysOnBehindAMessageBox) {
  // 50 ms segments: a ring left unfilled would repeat its last 200 ms
  // while the close question is open from 0.5 s to 2.5 s.
  const Bytes music = Music(800, 300);
  Game game(Scripts{{"main", "*music 1\nあ\n\\\n"}});
  game.AddEntries("vg_bgm.vlm", {{"M01", music}});
  game.AddSettings("Vol3=0\n");
  Samples mix = Record(game, "500 close\n2500 key Esc\n3000 quit\n");
  const size_t start = FirstSoundFrame(mix);
  EXPECT_EQ(start, FramesOf(30));
  const size_t frames = mix.size() / 2 - start;
  ASSERT_GT(frames, FramesOf(2900));
  EXPECT_TRUE(SameMix(Frames(mix, start, start + frames), LoopedMusic(music, frames)));
}

TEST(Sound, TheSaveAndLoadKeysSoundUnlessSkipping) {
  Game game(Scripts{{"main", "!S000=0\nあ\n\\\nい\n\\\n"}});
  game.AddEntries("vg_se0.vlm", {{"SSE05", Effect(300)}, {"SSE06", Effect(300, 882)}});
  game.AddSettings("Vol2=0\n");
  for (const char* key : {"S", "L"}) {
    SCOPED_TRACE(key);
    const std::string sound = key[0] == 'S' ? "SSE05" : "SSE06";
    // Each key opens the save and load dialog; Esc closes it again.
    Record(game, std::string("300 key ") + key + "\n" + DumpLine(game, 400, "played") +
                     "500 key Esc\n600 key Ctrl\n" + std::string("800 key ") + key + "\n" +
                     DumpLine(game, 900, "skipping") + "950 key Esc\n1000 quit\n");
    ExpectChannel(Dump(game, "played"), 1, sound, true, false, 0);
    Json skipping = Dump(game, "skipping");
    ASSERT_EQ(skipping["SkipActive"].Int(), 1);
    // Skip is silent: the channel holds nothing new.
    EXPECT_FALSE(skipping["channels"][1]["playing"].boolean);
  }
}

}  // namespace
}  // namespace e2e
