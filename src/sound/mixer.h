// The eight sound channels and the mix the audio output pulls. Each
// channel holds one whole decoded sound (played once or looped) or the
// four-segment ring of a music stream; a new sound on a channel cuts the
// previous one. Volumes are attenuations in hundredths of a decibel
// (0 = full, -10000 = silent), applied as a gain of 10^(v/2000) on top of
// the master volume. Each channel is converted from its sound's rate to the
// device rate by linear interpolation in fixed point, so the same calls
// always give the same samples.
//
// Threads: the audio output calls Mix on its own thread; everything else is
// called from the main thread. A mutex held only for short copies and
// pointer swaps keeps the two apart: decoding, allocation and freeing
// happen on the main thread outside it, so Mix never allocates or frees.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/music_stream.h"
#include "sound/pcm.h"

namespace vellum {

// What one channel holds, for the state dump.
struct ChannelInfo {
  std::string name;  // the sound last started on it; empty once released
  bool playing = false;
  bool looping = false;
  int volume = 0;  // hundredths of a decibel
};

class Mixer : public AudioSource {
 public:
  static constexpr int kChannelCount = 8;
  static constexpr int kMinVolume = -10000;
  static constexpr int kMaxVolume = 0;
  // Rates a channel accepts, as a sound buffer did.
  static constexpr int kMinRate = 100;
  static constexpr int kMaxRate = 200000;

  explicit Mixer(int deviceRate);
  int DeviceRate() const;
  // The rate the output runs at, once the device has told it.
  void SetDeviceRate(int deviceRate);

  // Starts `clip` on `channel` from its first frame, cutting whatever played
  // there. Returns false and leaves the channel empty when the clip cannot
  // be played (no frames, not 1 or 2 channels, a rate out of range).
  bool Play(int channel, std::string name, std::shared_ptr<const PcmClip> clip, bool looping,
            int volume);
  // Starts `stream` on `channel` as a looping ring of four segments, the
  // first four decoded at once. Returns false (channel empty) when the
  // stream's rate is out of range.
  bool PlayStream(int channel, std::string name, std::unique_ptr<MusicStream> stream, int volume);
  // The 55 ms refill: for every streaming channel, decodes into each ring
  // segment from the next one to write up to (not including) the segment
  // being played. Returns the number of segments written.
  int RefillStreams();

  // Stops the channel; it keeps its sound (and name) until released.
  void Stop(int channel);
  // Stops the channel and frees what it held.
  void Release(int channel);
  void ReleaseAll();
  void SetVolume(int channel, int volume);
  void SetMasterVolume(int volume);
  int MasterVolume() const;
  // Muted output keeps playing (positions advance) but is silent.
  void SetMuted(bool muted);

  bool IsPlaying(int channel) const;
  // True while the channel holds a sound, played to its end or not.
  bool HasSound(int channel) const;
  ChannelInfo Info(int channel) const;
  // The frame of its sound the channel plays next (in the ring, for a stream).
  uint64_t PositionFrames(int channel) const;
  std::array<ChannelInfo, kChannelCount> Channels() const;

  // AudioSource: adds every playing channel into `frames` stereo frames.
  void Mix(int16_t* out, int frames) override;

  // 10^(v/2000) in 16.16 fixed point, v clamped to the volume range.
  static int32_t GainFor(int volume);

 private:
  struct Channel {
    std::string name;
    std::shared_ptr<const PcmClip> clip;
    // Streaming: the ring the stream is decoded into, and the segment to
    // write next. The stream itself is only touched by the main thread.
    std::unique_ptr<MusicStream> stream;
    std::vector<int16_t> ring;
    int nextSegment = 0;
    // What Mix reads.
    const int16_t* data = nullptr;
    size_t frames = 0;
    int channels = 0;
    uint64_t step = 0;      // source frames per device frame, 32.32
    uint64_t position = 0;  // source frames, 32.32
    bool playing = false;
    bool looping = false;
    int volume = 0;
    int32_t gain = 65536;
  };

  // Swaps `fresh` in for channel `index` under the lock; what the channel
  // held leaves in `fresh` and is freed by the caller, outside the lock.
  void Install(int index, Channel& fresh);
  static void MixChannel(Channel& c, int32_t* acc, int frames, int32_t master);

  mutable std::mutex mutex_;
  int deviceRate_;
  std::array<Channel, kChannelCount> channels_;
  int masterVolume_ = 0;
  int32_t masterGain_ = 65536;
  bool muted_ = false;
};

}  // namespace vellum
