// The sound part: eight channels on the mixer, which archive a sound name
// comes from, the enable switches, the volume settings and the music track
// with its fade. With no audio device every operation returns at once and
// the game runs silent.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/bytes.h"
#include "sound/mixer.h"
#include "sound/music_stream.h"

namespace vellum {

class Engine;
class JsonWriter;

class Sound {
 public:
  // The channels and what plays on them.
  static constexpr int kVoiceChannel = 0;       // voices (Ogg Vorbis, RIFF WAVE)
  static constexpr int kEffectChannel = 1;      // one-shot effects
  static constexpr int kLoopChannel = 2;        // the looping effect
  static constexpr int kMusicChannel = 3;       // music, or an animation's sound stream
  static constexpr int kSpareMusicChannel = 4;  // released when music starts
  static constexpr int kAnimationChannel = 5;   // an animation's sound held in memory
  // Fades end once the volume falls below this.
  static constexpr int kFadeFloor = -3000;

  explicit Sound(Engine& engine);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Starts the audio output at the platform's rate; false (silent game)
  // when there is no device.
  bool OpenSoundDevice();
  void CloseSoundDevice();
  bool DeviceOpen() const { return deviceOpen_; }

  // A voice or effect by name; nothing during message skip unless the
  // backlog is open. For the cv command, voice tags, backlog replay and the
  // interface sounds.
  void PlaySound(const std::string& name);
  // The lookup behind PlaySound: Ogg voices, WAVE voices, then effects, as
  // the switches allow. Returns 1 when the name was not found.
  int PlayNamedSound(const std::string& name);
  // The effect command: a name "SEH" + digit k plays nothing while switch
  // SEk is off; otherwise PlayNamedSound (not subject to the skip rule).
  void PlayEffect(const std::string& name);
  // Returns 1 when not found or SE_ENA is off.
  int PlayLoopingEffect(const std::string& name);
  void StopLoopingEffect();
  void StopVoice();
  bool IsVoicePlaying() const;
  // The "V" key: the last voice again.
  void ReplayLastVoice();

  // Track n, 0 to stop, -k to fade out by k hundredths of a decibel a tick.
  void PlayMusic(int track);
  // Stops and starts the track in S003 again.
  void RestartMusic();

  // Every existing channel to its setting's volume (and the master volume).
  void ApplyVolumes();
  // The master volume (the settings dialog's first slider; not stored).
  void SetMasterVolume(int volume);
  int MasterVolume() const { return masterVolume_; }
  // Stops and frees channels 0..7 (before a save slot is loaded).
  void ReleaseAllChannels();
  // The 55 ms timer: master volume, the music fade, the ring refill.
  void RefillMusicSegment();
  void TimerHousekeeping() { RefillMusicSegment(); }
  // Without DirectSoundGlobal the game is muted while it lacks the focus.
  void OnFocusChange(bool focused);

  // Animation sounds: a stream-coded entry played once on channel 5, or
  // streamed on channel 3 through the music ring (stopping the music).
  void PlayAnimationSound(ByteSpan entry);
  void StartAnimationStream(std::unique_ptr<CodedSource> source);
  void StopAnimationSound();
  void StopAnimationStream();


  // Music state for the tests and the dump.
  int MusicVolume() const { return musicVolume_; }
  bool FadeActive() const { return fadeActive_; }
  const vellum::Mixer& Mixer() const { return mixer_; }
  vellum::Mixer& Mixer() { return mixer_; }
  // `music` (asked, playing) and `channels` (8 × name, playing, looping,
  // volume) for the state dump.
  void WriteDump(JsonWriter& json);

 private:
  // The volume setting of a channel.
  int ChannelVolume(int channel) const;
  void OpenMusicStream(int track);
  void StopMusic();
  void StartRing(std::unique_ptr<MusicStream> stream, std::string name);
  void PlayClip(int channel, const std::string& name, std::optional<PcmClip> clip, bool looping);

  Engine& engine_;
  vellum::Mixer mixer_;
  bool deviceOpen_ = false;
  int masterVolume_ = 0;
  int musicVolume_ = 0;  // the current music volume (Vol3, or the fade level)
  bool fadeActive_ = false;
  int fadeLevel_ = 0;
  int fadeStep_ = 0;
};

}  // namespace vellum
