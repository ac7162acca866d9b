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
void Sound::StopVoice() {}
void Sound::ReplayLastVoice() {}
void Sound::PlayNamedSound(const std::string&) {}

}  // namespace vellum
