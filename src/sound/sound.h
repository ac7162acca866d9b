// The eight sound channels, music streaming and volumes.
#pragma once

#include <string_view>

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
  // A voice or effect by name (nothing during skip); the lookup behind it
  // (1: not found); the looping effect of `seloop` / `seoff`; the voice.
  void PlaySound(std::string_view name);
  int PlayNamedSound(std::string_view name);
  int PlayLoopingEffect(std::string_view name);
  void StopLoopingEffect();
  void StopVoice();

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
