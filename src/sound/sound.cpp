/*
 * Turns sound names and track numbers into playing mixer channels. A one-shot name is upper-cased,
 * looked up under the enable settings, read, decoded by the decoder its archive calls for and
 * handed to the mixer by PlayClip; music is streamed from the archive file through StartRing
 * instead. Playback needs a successful OpenSoundDevice first, which deviceOpen_ records.
 * PlayMusic, ApplyVolumes and RefillMusicSegment share the fade state and musicVolume_, and
 * RefillMusicSegment has to be called regularly, since it both feeds the stream and advances the
 * fade.
 */
#include "sound/sound.h"


#include <cstdio>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "shell/engine.h"
#include "sound/ogg_vorbis.h"
#include "sound/riff_wave.h"
#include "sound/wady_decoder.h"

namespace vellum {

namespace {

bool IsOggSet(ArchiveId id) {
  return id == ArchiveId::Ogg1 || id == ArchiveId::Ogg2 || id == ArchiveId::Ogg3;
}
// Relies on Voice1 to Voice5 being consecutive in ArchiveId.
bool IsVoiceSet(ArchiveId id) { return id >= ArchiveId::Voice1 && id <= ArchiveId::Voice5; }

}  // namespace

// The mixer starts at a nominal rate; the device's own replaces it on open.
Sound::Sound(Engine& engine) : engine_(engine), mixer_(44100) {}

// The platform was given a pointer to mixer_, so the output has to be closed before that member is
// destroyed.
Sound::~Sound() { CloseSoundDevice(); }

bool Sound::OpenSoundDevice() {
  if (deviceOpen_) return true;
  int rate = engine_.Platform().OpenAudio(&mixer_);
  // A rate of 0 or less means failure; deviceOpen_ then stays false and a later call may try
  // again.
  if (rate <= 0) {
    engine_.Platform().CloseAudio();
    return false;
  }
  mixer_.SetDeviceRate(rate);
  masterVolume_ = 0;  // the output's own volume: full
  mixer_.SetMasterVolume(masterVolume_);
  musicVolume_ = engine_.Settings().vol3;
  deviceOpen_ = true;
  return true;
}

void Sound::CloseSoundDevice() {
  if (!deviceOpen_) return;
  engine_.Platform().CloseAudio();
  mixer_.ReleaseAll();
  deviceOpen_ = false;
}

// The default covers channels 6 and 7, which have no names. For the music channel this is the
// plain setting; the level during a fade is in musicVolume_.
int Sound::ChannelVolume(int channel) const {
  const vellum::Settings& s = engine_.Settings();
  switch (channel) {
    case kVoiceChannel:
      return s.vol1;
    case kEffectChannel:
    case kLoopChannel:
    case kAnimationChannel:
      return s.vol2;
    case kMusicChannel:
    case kSpareMusicChannel:
      return s.vol3;
    default:
      return s.vol4;
  }
}

void Sound::PlayClip(int channel, const std::string& name, std::optional<PcmClip> clip,
                     bool looping) {
  // An entry that does not decode plays nothing and leaves the channel as it
  // was; a decoded sound the output cannot take leaves the channel empty.
  if (!clip) return;
  mixer_.Play(channel, name, std::make_shared<const PcmClip>(std::move(*clip)), looping,
              ChannelVolume(channel));
}

void Sound::PlaySound(const std::string& name) {
  if (!deviceOpen_) return;
  // The skip rule sits here and not in PlayNamedSound, so PlayEffect, which calls that directly,
  // is not silenced by it.
  const RunState& run = engine_.Run();
  // Message skip is silent, except for voices replayed from the backlog.
  if (run.SkipActive != 0 && !run.BacklogOpen) return;
  PlayNamedSound(name);
}

// Returns 1 when the device is closed, the name is not found or is switched off, or the entry
// cannot be read. An entry that is read but does not decode still returns 0: it is reported and
// PlayClip ignores the empty clip.
int Sound::PlayNamedSound(const std::string& name) {
  if (!deviceOpen_) return 1;
  const vellum::Settings& s = engine_.Settings();
  SoundSetEnables enables;
  enables.femaleVoices = s.cv1 != 0;
  enables.maleVoices = s.cv2 != 0;
  enables.ordinaryEffects = s.seEnabled != 0;
  enables.adultEffects = s.seEnabled2 != 0;
  std::string upper = Cp932UpperCase(name);
  EntryRef ref = engine_.Archives().FindSound(upper, enables);
  if (!ref.Found()) {
    // A sound switched off by the settings is not missing.
    const SoundSetEnables all;  // every set on
    if (!engine_.Archives().FindSound(upper, all).Found())
      engine_.NoteMissingAsset("sound", upper, false);
    return 1;
  }
  Bytes entry;
  if (!engine_.Archives().Read(ref, entry)) {
    // The last argument separates the two reports: false for a name in no archive, true for an
    // entry that exists but cannot be read or decoded.
    engine_.NoteMissingAsset("sound", upper, true);
    return 1;
  }
  // The archive decides the decoder; the entry's bytes are not probed for their type.
  std::optional<PcmClip> clip = IsOggSet(ref.archive)     ? DecodeOggEntry(entry)
                                : IsVoiceSet(ref.archive) ? DecodeWaveEntry(entry)
                                                          : DecodeWadyBlockEntry(entry);
  if (!clip) engine_.NoteMissingAsset("sound", upper, true);
  const bool voice = IsOggSet(ref.archive) || IsVoiceSet(ref.archive);
  PlayClip(voice ? kVoiceChannel : kEffectChannel, upper, std::move(clip), false);
  return 0;
}

void Sound::PlayEffect(const std::string& name) {
  std::string upper = Cp932UpperCase(name);
  // The length test comes first because upper[3] is read. "seh2a" is checked against se[2], while
  // a digit from 5 to 9 has no switch and goes straight on to the lookup.
  if (upper.size() >= 4 && upper.compare(0, 3, "SEH") == 0 && upper[3] >= '0' && upper[3] <= '4' &&
      engine_.Settings().se[size_t(upper[3] - '0')] == 0)
    return;
  PlayNamedSound(upper);
}

// The first set that holds the name decides: if its entry cannot be read, the later sets are not
// tried.
int Sound::PlayLoopingEffect(const std::string& name) {
  if (!deviceOpen_ || engine_.Settings().seEnabled == 0) return 1;
  std::string upper = Cp932UpperCase(name);
  // All three effect sets, SE_ENA2 or not.
  for (ArchiveId id : {ArchiveId::Effects0, ArchiveId::Effects1, ArchiveId::Effects2}) {
    const ArchiveSet& set = engine_.Archives().Set(id);
    int index = set.FindEntry(upper);
    if (index < 0) continue;
    Bytes entry;
    if (!set.ReadEntry(index, entry)) return 1;
    PlayClip(kLoopChannel, upper, DecodeWadyBlockEntry(entry), true);
    return 0;
  }
  return 1;
}

void Sound::StopLoopingEffect() {
  if (deviceOpen_) mixer_.Stop(kLoopChannel);
}

void Sound::StopVoice() {
  if (deviceOpen_) mixer_.Stop(kVoiceChannel);
}

bool Sound::IsVoicePlaying() const { return deviceOpen_ && mixer_.IsPlaying(kVoiceChannel); }

void Sound::ReplayLastVoice() {
  const std::string& voice = engine_.LastVoice();
  // Going through PlaySound keeps the skip rule and the voice switches in force for the replay.
  if (!voice.empty()) PlaySound(voice);
}

// S003 holds the track last asked for and S005 the one taken as playing. A negative track is a
// fade: -50 becomes track 0 with a step of 50. Since S005 turns 0 when the fade starts, not when
// it ends, asking for the same track during the fade opens it afresh.
void Sound::PlayMusic(int track) {
  if (!deviceOpen_) return;
  Variables& vars = engine_.Vars();
  int fadeStep = 0;
  if (track < 0) {
    fadeStep = -track;
    track = 0;
  }
  vars.SetS(3, track);
  if (track == vars.S(5)) return;
  if (engine_.Settings().bgmEnabled == 0) {
    StopMusic();
    // With S005 at 0 and S003 kept, RestartMusic can start the track once music is switched on
    // again.
    vars.SetS(5, 0);
    return;
  }
  if (track > 0) {
    OpenMusicStream(track);
  } else if (fadeStep > 0) {
    // The fade starts from the current music volume, whatever it is.
    fadeActive_ = true;
    fadeLevel_ = musicVolume_;
    fadeStep_ = fadeStep;
  } else {
    StopMusic();
  }
  vars.SetS(5, track);
}

void Sound::RestartMusic() {
  if (!deviceOpen_) return;
  // Read before the stop, because PlayMusic(0) overwrites S003. That call also leaves S005 at 0,
  // so the second one is not turned away as already playing.
  int asked = engine_.Vars().S(3);
  PlayMusic(0);
  PlayMusic(asked);
}

void Sound::OpenMusicStream(int track) {
  // The name serves the reports and the channel, for example "M07"; the lookup itself goes by
  // number.
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", track);
  EntryRef ref = engine_.Archives().FindMusic(track);
  if (!ref.Found()) {
    engine_.NoteMissingAsset("music", name, false);
    return;  // the music that plays goes on
  }
  const ArchiveSet& set = engine_.Archives().Set(ArchiveId::Music);
  // Done only after the lookup, so an unknown track does not interrupt the music, and before the
  // new source is opened, so the old file is closed first.
  StopMusic();
  auto source = OpenFileCodedSource(set.fileName, set.offsets[size_t(ref.index)],
                                    set.sizes[size_t(ref.index)]);
  auto stream = MusicStream::Open(std::move(source), StreamKind::Music);
  if (!stream) {
    engine_.NoteMissingAsset("music", name, true);
    return;  // no WADY magic: nothing plays, the file is closed
  }
  StartRing(std::move(stream), name);
}

// Shared by music and animation streams. Clearing the fade and resetting the volume keeps a new
// stream from inheriting the level of a fade that was under way.
void Sound::StartRing(std::unique_ptr<MusicStream> stream, std::string name) {
  fadeActive_ = false;
  musicVolume_ = engine_.Settings().vol3;
  mixer_.Release(kMusicChannel);
  mixer_.Release(kSpareMusicChannel);
  mixer_.PlayStream(kMusicChannel, std::move(name), std::move(stream), musicVolume_);
}

// Leaves S003 and S005 alone; PlayMusic sets them itself.
void Sound::StopMusic() {
  // Releasing the channel closes the music file with its stream.
  fadeActive_ = false;
  musicVolume_ = engine_.Settings().vol3;
  mixer_.Release(kMusicChannel);
  mixer_.Release(kSpareMusicChannel);
}

void Sound::ApplyVolumes() {
  if (!deviceOpen_) return;
  mixer_.SetMasterVolume(masterVolume_);
  mixer_.SetVolume(kVoiceChannel, ChannelVolume(kVoiceChannel));
  mixer_.SetVolume(kEffectChannel, ChannelVolume(kEffectChannel));
  mixer_.SetVolume(kLoopChannel, ChannelVolume(kLoopChannel));
  // A fade in progress keeps its level: a repaint must not bring the music
  // back to full for the rest of the segment.
  if (!fadeActive_) musicVolume_ = engine_.Settings().vol3;
  mixer_.SetVolume(kMusicChannel, musicVolume_);
  mixer_.SetVolume(kSpareMusicChannel, ChannelVolume(kSpareMusicChannel));
  mixer_.SetVolume(6, ChannelVolume(6));
  mixer_.SetVolume(7, ChannelVolume(7));
}

void Sound::SetMasterVolume(int volume) {
  masterVolume_ = volume;
  ApplyVolumes();
}

void Sound::ReleaseAllChannels() {
  if (!deviceOpen_) return;
  // A fade flag left set would make ApplyVolumes hold on to the old fade level.
  fadeActive_ = false;
  mixer_.ReleaseAll();
}

void Sound::RefillMusicSegment() {
  if (!deviceOpen_) return;
  mixer_.SetMasterVolume(masterVolume_);
  // With nothing on the music channel the fade does not advance either.
  if (!mixer_.HasSound(kMusicChannel)) return;
  if (fadeActive_) {
    // One step per call: from 0 with a step of 500, the sixth call reaches -3000, which is not yet
    // below the floor, and the seventh reaches -3500 and stops the music.
    fadeLevel_ -= fadeStep_;
    if (fadeLevel_ < kFadeFloor) {
      StopMusic();
      return;
    }
    musicVolume_ = fadeLevel_;
  } else {
    musicVolume_ = engine_.Settings().vol3;
  }
  // The volume reaches the channel with each segment written.
  if (mixer_.RefillStreams() > 0) mixer_.SetVolume(kMusicChannel, musicVolume_);
}

void Sound::OnFocusChange(bool focused) {
  // Muted only when the focus is lost and the setting is 0; regaining the focus always unmutes.
  mixer_.SetMuted(!focused && engine_.Settings().directSoundGlobal == 0);
}

void Sound::PlayAnimationSound(ByteSpan entry) {
  if (!deviceOpen_) return;
  PlayClip(kAnimationChannel, "ANIMATION", DecodeWadyStreamEntry(entry), false);
}

void Sound::StartAnimationStream(std::unique_ptr<CodedSource> source) {
  if (!deviceOpen_) return;
  // The stream takes over the music channel, so the music ends even if the new stream then fails
  // to open.
  StopMusic();
  auto stream = MusicStream::Open(std::move(source), StreamKind::Animation);
  if (stream) StartRing(std::move(stream), "ANIMATION");
}

void Sound::StopAnimationSound() {
  if (deviceOpen_) mixer_.Release(kAnimationChannel);
}

void Sound::StopAnimationStream() {
  // Releases whatever holds the shared music channel.
  if (deviceOpen_) mixer_.Release(kMusicChannel);
}

void Sound::WriteDump(JsonWriter& json) {
  const Variables& vars = engine_.Vars();
  json.Key("music");
  json.BeginObject();
  json.Key("asked");
  json.Int(vars.S(3));
  json.Key("playing");
  json.Int(vars.S(5));
  json.EndObject();
  json.Key("channels");
  json.BeginArray();
  for (const ChannelInfo& c : mixer_.Channels()) {
    json.BeginObject();
    json.Key("name");
    // Channel names are kept in code page 932, while the dump is written as UTF-8.
    json.String(Cp932ToUtf8Lossy(c.name));
    json.Key("playing");
    json.Bool(c.playing);
    json.Key("looping");
    json.Bool(c.looping);
    json.Key("volume");
    json.Int(c.volume);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace vellum
