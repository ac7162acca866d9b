/*
 * Checks sound playback through a whole engine: entries are encoded on the spot, packed into
 * archives in a temporary folder, looked up by name and mixed by a headless platform. The tests
 * then read the mixer's channels, where 0 carries voices, 1 effects, 2 looping effects and 3
 * music. Time is virtual and passes when a test calls Wait, but music also needs
 * RefillMusicSegment, the tick that writes new segments into its ring and advances a fade.
 * Switches and volumes are changed through Settings after the engine is created.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/ogg_vorbis.h"
#include "sound/riff_wave.h"
#include "sound/sound.h"
#include "sound/wady_encoder.h"
#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

// Sound entries of each kind. Each is a tone of its own level so the mix
// tells them apart.
Bytes WaveVoice(int16_t level, size_t frames = 4410) {
  // A constant level at 22050 Hz, so the default 4410 frames last 0.2 s. VoicesEndOrAreStopped
  // depends on that length.
  return EncodeWaveFile(test::Clip(1, 22050, std::vector<int16_t>(frames, level)));
}
Bytes OggVoice() { return *EncodeOggVorbis(test::Sine(1, 22050, 4410, 440, 8000)); }
Bytes Effect(int16_t level) {
  // 2205 frames at 22050 Hz last 0.1 s, half as long as a default voice.
  return *EncodeWadyBlockEntry(test::Clip(1, 22050, std::vector<int16_t>(2205, level)));
}
// The default is one second, or ten segments of 2205 frames. Looping goes back to frame 100 rather
// than 0, so the loop start does not fall on a segment boundary.
Bytes Music(uint32_t frames = 22050) {
  StreamEncodeOptions options;
  options.segmentFrames = 2205;  // 0.1 s
  options.scale = 8;
  options.loopStartFrame = 100;
  return *EncodeWadyStreamEntry(test::Sine(2, 22050, frames, 220, 8000), options);
}

// An engine over the headless platform with sound archives (file name ->
// entries) built in a temporary folder, and its sound device open.
class SoundFixture {
 public:
  // The files must exist before Create, so the folder is filled first: a script archive with a
  // MAIN entry, the sound archives, then the settings. The random suffix keeps test processes
  // running side by side out of each other's folders.
  explicit SoundFixture(const std::map<std::string, std::vector<ArchiveEntry>>& archives) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("vellum-sound-" + std::to_string(rd()));
    fs::create_directories(dir_);
    WriteFileAtomic(dir_ / "vg_data.vlm", BuildScriptArchive({{"MAIN", {0}}}));
    for (const auto& [file, entries] : archives)
      WriteFileAtomic(dir_ / file, BuildDataArchive(entries));
    // Just a section header with no keys, so each test begins from the default switches and
    // volumes, such as -1200 for effects and -1800 for music.
    WriteFileAtomic(dir_ / "settings.ini", std::string_view("[FARSTEAD]\n"));
    platform_ = std::make_unique<HeadlessPlatform>(HeadlessOptions{});
    EngineOptions options;
    options.gameDir = dir_;
    options.configPath = dir_ / "settings.ini";
    options.seed = 1;
    engine_ = std::make_unique<vellum::Engine>(*platform_, options);
    engine_->Create();
    // EXPECT rather than ASSERT, because the fatal GoogleTest macros return from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(Sound().OpenSoundDevice());
  }
  // The engine is destroyed before its folder is removed. The error_code overload keeps a failed
  // removal from throwing out of the destructor.
  ~SoundFixture() {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  vellum::Engine& Engine() { return *engine_; }
  vellum::Sound& Sound() { return engine_->Sound(); }
  vellum::Settings& Settings() { return engine_->Settings(); }
  vellum::Interpreter& Interpreter() { return engine_->Interpreter(); }
  // Returns a copy of the channel's state at the time of the call, so ask again after each action
  // or wait.
  ChannelInfo Channel(int c) { return Sound().Mixer().Info(c); }
  // Lets virtual time pass (the headless output mixes meanwhile).
  void Wait(uint64_t ms) { platform_->SleepUntil(platform_->NowMs() + ms); }

 private:
  fs::path dir_;
  std::unique_ptr<HeadlessPlatform> platform_;
  // Declared after platform_, which the engine refers to: members are destroyed in reverse order,
  // so the platform outlives the engine.
  std::unique_ptr<vellum::Engine> engine_;
};

// Some names are repeated on purpose. BOTH is a voice and an effect, and OGGVOICE is in an Ogg and
// a WAVE archive, so a lookup shows which archives the switches leave open.
std::map<std::string, std::vector<ArchiveEntry>> VoiceAndEffectArchives() {
  return {
      {"vg_ogg2.vlm", {{"OGGVOICE", OggVoice()}}},
      {"vg_wav1.vlm", {{"BOTH", WaveVoice(100)}, {"FEMALE", WaveVoice(200)}}},
      {"vg_wav3.vlm", {{"MALE", WaveVoice(300)}, {"OGGVOICE", WaveVoice(301)}}},
      {"vg_se0.vlm", {{"BOTH", Effect(400)}, {"SE", Effect(500)}, {"SEH2A", Effect(510)}}},
      {"vg_se2.vlm", {{"ADULT", Effect(600)}}},
  };
}

TEST(SoundPart, NamesAreLookedUpInArchiveOrderAsTheSwitchesAllow) {
  struct Case {
    const char* what;
    void (*configure)(Settings&);
    const char* name;
    // 0 when a sound was found and started, 1 when nothing plays.
    int result;   // of PlayNamedSound
    int channel;  // where it plays, -1 nowhere
  };
  auto none = [](Settings&) {};
  const Case cases[] = {
      {"a voice wins over an effect", none, "both", 0, 0},
      {"Ogg before WAVE", none, "OggVoice", 0, 0},
      {"male voices off skip the Ogg set too", [](Settings& s) { s.cv2 = 0; }, "OGGVOICE", 1, -1},
      {"female voices off", [](Settings& s) { s.cv1 = 0; }, "FEMALE", 1, -1},
      {"female voices off leave male ones", [](Settings& s) { s.cv1 = 0; }, "MALE", 0, 0},
      {"with voices off, the effect", [](Settings& s) { s.cv1 = 0; }, "BOTH", 0, 1},
      {"effect", none, "se", 0, 1},
      {"effects off", [](Settings& s) { s.seEnabled = 0; }, "SE", 1, -1},
      {"adult effects ride on SE_ENA2", [](Settings& s) { s.seEnabled = 0; }, "ADULT", 0, 1},
      {"SE_ENA2 off", [](Settings& s) { s.seEnabled2 = 0; }, "ADULT", 1, -1},
      {"nowhere", none, "NOSUCH", 1, -1},
  };
  for (const Case& c : cases) {
    // A new engine for each case, so neither changed switches nor a sound still playing carries
    // over to the next.
    SoundFixture f(VoiceAndEffectArchives());
    c.configure(f.Settings());
    EXPECT_EQ(f.Sound().PlayNamedSound(c.name), c.result) << c.what;
    // Looks at every channel, so a sound that also starts on a wrong one fails the case.
    for (int ch = 0; ch < Mixer::kChannelCount; ++ch) {
      ChannelInfo info = f.Channel(ch);
      EXPECT_EQ(info.playing, ch == c.channel) << c.what << ", channel " << ch;
    }
    if (c.channel >= 0) {
      EXPECT_EQ(f.Channel(c.channel).name, Cp932UpperCase(c.name)) << c.what;
      EXPECT_EQ(f.Channel(c.channel).volume, c.channel == 0 ? 0 : -1200) << c.what;
    }
  }
}

TEST(SoundPart, SkipSilencesPlaySoundButNotTheBacklogOrEffects) {
  SoundFixture f(VoiceAndEffectArchives());
  f.Engine().Run().SkipActive = 1;
  f.Sound().PlaySound("MALE");
  EXPECT_FALSE(f.Sound().IsVoicePlaying());
  f.Engine().Run().BacklogOpen = true;
  f.Sound().PlaySound("MALE");
  EXPECT_TRUE(f.Sound().IsVoicePlaying());
  f.Engine().Run().BacklogOpen = false;
  f.Sound().PlayEffect("se");  // the effect command plays during skip
  EXPECT_TRUE(f.Channel(1).playing);

  // Frees channel 1 from the "se" played above; otherwise the next check would see that effect and
  // not the refused one.
  f.Sound().ReleaseAllChannels();
  f.Settings().se[2] = 0;
  f.Sound().PlayEffect("seh2a");
  EXPECT_FALSE(f.Channel(1).playing);
  f.Settings().se[2] = 1;
  f.Sound().PlayEffect("seh2a");
  EXPECT_EQ(f.Channel(1).name, "SEH2A");
}

TEST(SoundPart, VoicesEndOrAreStopped) {
  SoundFixture f(VoiceAndEffectArchives());
  // The voice is 4410 frames at 22050 Hz. It still plays after 150 ms and has ended after 150 + 60
  // = 210 ms.
  f.Sound().PlaySound("MALE");  // 0.2 s
  EXPECT_TRUE(f.Sound().IsVoicePlaying());
  f.Wait(150);
  EXPECT_TRUE(f.Sound().IsVoicePlaying());
  f.Wait(60);
  EXPECT_FALSE(f.Sound().IsVoicePlaying());
  // ReplayLastVoice takes its name from the interpreter, so the test sets it directly.
  f.Interpreter().LastVoice = "MALE";
  f.Sound().ReplayLastVoice();
  EXPECT_TRUE(f.Sound().IsVoicePlaying());
  f.Sound().StopVoice();
  EXPECT_FALSE(f.Sound().IsVoicePlaying());
}

TEST(SoundPart, LoopingEffects) {
  SoundFixture f(VoiceAndEffectArchives());
  f.Settings().seEnabled2 = 0;  // does not gate looping effects
  EXPECT_EQ(f.Sound().PlayLoopingEffect("adult"), 0);
  f.Wait(500);  // longer than the effect
  EXPECT_TRUE(f.Channel(2).playing);
  EXPECT_TRUE(f.Channel(2).looping);
  f.Sound().StopLoopingEffect();
  EXPECT_FALSE(f.Channel(2).playing);
  // MALE exists only in a voice archive, so the lookup among effects fails with 1.
  EXPECT_EQ(f.Sound().PlayLoopingEffect("MALE"), 1);  // voices are not looked at
  f.Settings().seEnabled = 0;
  EXPECT_EQ(f.Sound().PlayLoopingEffect("SE"), 1);
  EXPECT_FALSE(f.Channel(2).playing);
}

std::map<std::string, std::vector<ArchiveEntry>> MusicArchive() {
  // M04 is there to be found but not to decode, unlike track 9, which has no entry at all.
  Bytes junk(100, 'x');
  return {{"vg_bgm.vlm", {{"M01", Music()}, {"M02", Music()}, {"M03", Music()}, {"M04", junk}}}};
}

TEST(SoundPart, MusicTracksAndTheirVariables) {
  SoundFixture f(MusicArchive());
  Variables& v = f.Engine().Vars();
  f.Sound().PlayMusic(2);
  EXPECT_EQ(f.Channel(3).name, "M02");
  EXPECT_TRUE(f.Channel(3).looping);
  EXPECT_EQ(f.Channel(3).volume, -1800);
  EXPECT_EQ(v.S(3), 2);
  EXPECT_EQ(v.S(5), 2);

  // The same track again does not restart it.
  f.Wait(200);
  // No time passes between the two readings, so the position must match exactly; a restart would
  // put it back to the beginning.
  uint64_t position = f.Sound().Mixer().PositionFrames(3);
  EXPECT_GT(position, 0u);
  f.Sound().PlayMusic(2);
  EXPECT_EQ(f.Sound().Mixer().PositionFrames(3), position);

  // A missing track leaves the music playing; one without the magic stops it.
  f.Sound().PlayMusic(9);
  EXPECT_EQ(f.Channel(3).name, "M02");
  EXPECT_EQ(v.S(5), 9);
  f.Sound().PlayMusic(4);
  EXPECT_FALSE(f.Channel(3).playing);
  EXPECT_EQ(v.S(5), 4);

  // Music switched off: S003 remembers the track for RestartMusic.
  f.Settings().bgmEnabled = 0;
  f.Sound().PlayMusic(1);
  // The second request replaces the first: S003 holds 3, while S005 stays 0 because nothing plays.
  f.Sound().PlayMusic(3);
  EXPECT_FALSE(f.Channel(3).playing);
  EXPECT_EQ(v.S(3), 3);
  EXPECT_EQ(v.S(5), 0);
  f.Settings().bgmEnabled = 1;
  f.Sound().RestartMusic();
  EXPECT_EQ(f.Channel(3).name, "M03");
  EXPECT_EQ(v.S(5), 3);
  f.Sound().PlayMusic(0);
  EXPECT_FALSE(f.Sound().Mixer().HasSound(3));
}

TEST(SoundPart, FadeLowersTheVolumeEachTickAndStopsBelowMinus3000) {
  SoundFixture f(MusicArchive());
  f.Sound().PlayMusic(1);
  // A negative number starts a fade, and its value is the change in level at each tick.
  f.Sound().PlayMusic(-5);
  EXPECT_EQ(f.Engine().Vars().S(5), 0);
  EXPECT_EQ(f.Engine().Vars().S(3), 0);
  // The level reaches the channel with the segments a tick writes, and a
  // repaint does not undo it.
  f.Wait(300);
  // The 300 ms wait has played several 0.1 s segments, so this tick has room to write and the new
  // level, -1800 - 5 = -1805, reaches the channel.
  f.Sound().RefillMusicSegment();
  EXPECT_EQ(f.Sound().MusicVolume(), -1805);
  EXPECT_EQ(f.Channel(3).volume, -1805);
  f.Sound().ApplyVolumes();
  EXPECT_EQ(f.Channel(3).volume, -1805);
  f.Sound().RefillMusicSegment();  // nothing to write yet
  EXPECT_EQ(f.Sound().MusicVolume(), -1810);
  EXPECT_EQ(f.Channel(3).volume, -1805);
  // Ticks 3 to 240 bring the level to -1800 - 240 × 5 = -3000. That is the limit itself, so the
  // music still plays; the next tick goes below it and releases the channel.
  for (int tick = 3; tick <= 240; ++tick) f.Sound().RefillMusicSegment();
  EXPECT_EQ(f.Sound().MusicVolume(), -3000);
  EXPECT_TRUE(f.Channel(3).playing);
  f.Sound().RefillMusicSegment();
  EXPECT_FALSE(f.Sound().Mixer().HasSound(3));
  EXPECT_FALSE(f.Sound().FadeActive());

  // A fade starts from the current level, full volume included.
  f.Settings().vol3 = 0;
  f.Sound().PlayMusic(2);
  f.Sound().PlayMusic(-1000);
  // Steps of 1000 from 0 reach -3000 on the third tick, and the fourth stops the music.
  for (int tick = 0; tick < 3; ++tick) f.Sound().RefillMusicSegment();
  EXPECT_EQ(f.Sound().MusicVolume(), -3000);
  EXPECT_TRUE(f.Sound().Mixer().HasSound(3));
  f.Sound().RefillMusicSegment();
  EXPECT_FALSE(f.Sound().Mixer().HasSound(3));
}

TEST(SoundPart, MusicLoopsThroughTheRingAsTimeGoesOn) {
  SoundFixture f({{"vg_bgm.vlm", {{"M01", Music(4410)}}}});  // 0.2 s, segments of 0.1 s
  f.Sound().PlayMusic(1);
  const uint64_t start = f.Engine().Platform().NowMs();
  for (int tick = 0; tick < 40; ++tick) {  // 2.2 s of ticks
    // Ticks come every 55 ms, more often than the 100 ms a segment lasts, so the ring is refilled
    // before it runs dry.
    f.Wait(55);
    f.Sound().RefillMusicSegment();
  }
  EXPECT_TRUE(f.Channel(3).playing);
  // Two output frames at 44.1 kHz for each frame of the 22.05 kHz ring of
  // four 2205-frame segments.
  auto due = [](uint64_t ms) { return ms * 44100 / 1000; };
  // 2200 ms give 97020 output frames, or 48510 source frames. The ring holds 8820, so after five
  // full turns the position is 48510 - 44100 = 4410.
  uint64_t played = (due(start + 2200) - due(start)) / 2;
  EXPECT_EQ(f.Sound().Mixer().PositionFrames(3), played % (4 * 2205));
}

TEST(SoundPart, VolumesMasterReleaseAndFocus) {
  auto archives = VoiceAndEffectArchives();
  archives["vg_bgm.vlm"] = {{"M01", Music()}};
  SoundFixture f(archives);
  f.Sound().PlaySound("MALE");
  f.Sound().PlaySound("SE");
  f.Sound().PlayLoopingEffect("SE");
  f.Sound().PlayMusic(1);
  Settings& s = f.Settings();
  s.vol1 = -100;
  s.vol2 = -200;
  s.vol3 = -300;
  // The new levels are expected on the channels after this call, with no ApplyVolumes in between.
  f.Sound().SetMasterVolume(-50);
  // By channel: the voice follows vol1, both effect channels vol2, and 3 and 4 vol3. The last
  // three keep fixed levels that these settings do not touch.
  const int expected[] = {-100, -200, -200, -300, -300, 0, -800, -800};
  for (int ch = 0; ch < Mixer::kChannelCount; ++ch)
    EXPECT_EQ(f.Channel(ch).volume, expected[ch]) << "channel " << ch;
  EXPECT_EQ(f.Sound().Mixer().MasterVolume(), -50);

  // Without DirectSoundGlobal the game is silent while out of focus.
  std::vector<int16_t> out(200);
  Mixer& mixer = f.Sound().Mixer();
  f.Sound().OnFocusChange(false);
  // Mixes 100 stereo frames, 200 samples, straight into the buffer, so the output can be compared
  // without Wait.
  mixer.Mix(out.data(), 100);
  EXPECT_EQ(out, std::vector<int16_t>(200, 0));
  f.Sound().OnFocusChange(true);
  mixer.Mix(out.data(), 100);
  EXPECT_NE(out, std::vector<int16_t>(200, 0));
  s.directSoundGlobal = 1;
  f.Sound().OnFocusChange(false);
  mixer.Mix(out.data(), 100);
  EXPECT_NE(out, std::vector<int16_t>(200, 0));

  f.Sound().ReleaseAllChannels();
  for (int ch = 0; ch < Mixer::kChannelCount; ++ch) EXPECT_FALSE(f.Sound().Mixer().HasSound(ch));
}

TEST(SoundPart, DumpsMusicAndChannels) {
  SoundFixture f(MusicArchive());
  f.Sound().PlayMusic(3);
  JsonWriter json;
  // WriteDump adds its members to an object that the caller opens and closes.
  json.BeginObject();
  f.Sound().WriteDump(json);
  json.EndObject();
  std::string dump = json.Text();
  EXPECT_NE(dump.find("\"music\":{\"asked\":3,\"playing\":3}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{\"name\":\"M03\",\"playing\":true,\"looping\":true,\"volume\":-1800}"),
            std::string::npos)
      << dump;
  EXPECT_NE(f.Engine().DumpState().find("\"channels\":[{"), std::string::npos);
}

}  // namespace
}  // namespace vellum
