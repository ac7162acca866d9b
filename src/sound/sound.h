// The eight sound channels, music streaming and volumes.
#pragma once

#include <string>

namespace vellum {

class Engine;

class Sound {
 public:
  explicit Sound(Engine& engine) : engine_(engine) {}

  void OpenSoundDevice();
  // Streaming and fades of the music channel, from the 55 ms timer.
  void TimerHousekeeping();
  // Track n; 0 stops the music.
  void PlayMusic(int track);
  void ApplyVolumes();
  bool IsVoicePlaying() const;
  void StopVoice();
  // The "V" key: the last voice again.
  void ReplayLastVoice();
  // Name in CP932, looked up in the sound archives.
  void PlayNamedSound(const std::string& name);
  void OnFocusChange(bool focused);

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
