#include "sound/sound.h"

#include "shell/engine.h"

namespace vellum {

// Playback arrives with the sound issue; until then the game is silent.
void Sound::OpenSoundDevice() {}
void Sound::TimerHousekeeping() {}
void Sound::PlayMusic(int) {}
void Sound::ApplyVolumes() {}
bool Sound::IsVoicePlaying() const { return false; }
void Sound::OnFocusChange(bool) {}
void Sound::PlaySound(std::string_view) {}
int Sound::PlayNamedSound(std::string_view) { return 1; }
int Sound::PlayLoopingEffect(std::string_view) { return 1; }
void Sound::StopLoopingEffect() {}
void Sound::StopVoice() {}

}  // namespace vellum
