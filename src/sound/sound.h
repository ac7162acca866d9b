// The eight sound channels, music streaming and volumes.
#pragma once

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
  void OnFocusChange(bool focused);

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
