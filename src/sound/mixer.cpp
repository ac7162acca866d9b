/*
 * Builds each new sound as a separate Channel value and swaps it into its slot under the mutex, so
 * the output thread meets either the old sound or the complete new one. Play and PlayStream
 * prepare that value, and Release swaps in an empty one. Mix then sums the playing channels into
 * 32-bit accumulators and clamps the sums to 16 bits. A stream's ring stays current only if
 * RefillStreams runs often enough to keep ahead of the position Mix advances. The mutex is not
 * recursive, so no method may call another locking one while holding it.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vellum {

namespace {

bool ValidChannel(int channel) { return channel >= 0 && channel < Mixer::kChannelCount; }

// The 32.32 ratio of source to device frames: 22050 Hz on a 44100 Hz device gives 0x80000000, half
// a source frame per output frame. The divisor must not be zero, which the clamp to at least 1 in
// the constructor and SetDeviceRate ensures.
uint64_t StepFor(int sourceRate, int deviceRate) {
  return (uint64_t(sourceRate) << 32) / uint64_t(deviceRate);
}

}  // namespace

Mixer::Mixer(int deviceRate) : deviceRate_(std::max(deviceRate, 1)) {}

int Mixer::DeviceRate() const {
  std::lock_guard lock(mutex_);
  return deviceRate_;
}

void Mixer::SetDeviceRate(int deviceRate) {
  std::lock_guard lock(mutex_);
  deviceRate_ = std::max(deviceRate, 1);
  // Positions count source frames, so a new device rate needs new steps but leaves each sound at
  // its place.
  for (Channel& c : channels_) {
    if (!c.data) continue;
    // Data is set together with either a clip or a stream, so without a clip the stream pointer is
    // valid.
    int rate = c.clip ? c.clip->rate : c.stream->Rate();
    c.step = StepFor(rate, deviceRate_);
  }
}

int32_t Mixer::GainFor(int volume) {
  volume = std::clamp(volume, kMinVolume, kMaxVolume);
  // -2000 gives 65536 × 0.1, rounded to 6554; 0 gives 65536, so a gain never amplifies.
  return int32_t(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

// The index is used unchecked; callers must have tested it with ValidChannel or taken it from a
// loop over the channels.
void Mixer::Install(int index, Channel& fresh) {
  std::lock_guard lock(mutex_);
  std::swap(channels_[size_t(index)], fresh);
}

bool Mixer::Play(int channel, std::string name, std::shared_ptr<const PcmClip> clip, bool looping,
                 int volume) {
  if (!ValidChannel(channel)) return false;
  Channel fresh;
  fresh.volume = volume;
  fresh.gain = GainFor(volume);
  bool playable = clip && (clip->channels == 1 || clip->channels == 2) && clip->Frames() > 0 &&
                  clip->rate >= kMinRate && clip->rate <= kMaxRate;
  if (playable) {
    fresh.name = std::move(name);
    // The pointer stays good because `fresh.clip` takes over a share of the samples; that move
    // must come after the last use of `clip` here.
    fresh.data = clip->samples.data();
    fresh.frames = clip->Frames();
    fresh.channels = clip->channels;
    fresh.step = StepFor(clip->rate, DeviceRate());
    fresh.clip = std::move(clip);
    fresh.playing = true;
    fresh.looping = looping;
  }
  // A sound that cannot be played still stops what the channel held.
  Install(channel, fresh);
  return playable;
}

bool Mixer::PlayStream(int channel, std::string name, std::unique_ptr<MusicStream> stream,
                       int volume) {
  if (!ValidChannel(channel)) return false;
  Channel fresh;
  fresh.volume = volume;
  fresh.gain = GainFor(volume);
  bool playable = stream && stream->Rate() >= kMinRate && stream->Rate() <= kMaxRate;
  if (playable) {
    size_t segment = stream->SegmentSamples();
    fresh.ring.resize(segment * MusicStream::kRingSegments);
    for (int i = 0; i < MusicStream::kRingSegments; ++i) {
      auto pcm = stream->DecodeSegment();
      std::copy(pcm.begin(), pcm.end(), fresh.ring.begin() + ptrdiff_t(i * segment));
    }
    fresh.name = std::move(name);
    // The swap in Install hands over the vector's heap buffer without relocating it, so this
    // pointer still leads into the ring afterwards.
    fresh.data = fresh.ring.data();
    fresh.channels = stream->Channels();
    fresh.frames = fresh.ring.size() / size_t(fresh.channels);
    fresh.step = StepFor(stream->Rate(), DeviceRate());
    fresh.stream = std::move(stream);
    // The ring is full and playback starts in segment 0, so nothing is due until the position
    // enters segment 1; then segment 0 is rewritten.
    fresh.nextSegment = 0;
    fresh.playing = true;
    fresh.looping = true;
  }
  Install(channel, fresh);
  return playable;
}

int Mixer::RefillStreams() {
  int written = 0;
  for (Channel& c : channels_) {
    // Only the main thread changes `stream`, `ring`'s size and
    // `nextSegment`, so they can be read here without the lock.
    if (!c.stream) continue;
    const size_t segmentSamples = c.stream->SegmentSamples();
    const size_t segmentFrames = c.stream->SegmentFrames();
    int playingSegment;
    {
      std::lock_guard lock(mutex_);
      playingSegment = int(((c.position >> 32) / segmentFrames) % MusicStream::kRingSegments);
    }
    // With segment 3 next to write and segment 1 playing, this rewrites 3 and 0 and stops at 1.
    while (c.nextSegment != playingSegment) {
      auto pcm = c.stream->DecodeSegment();
      {
        std::lock_guard lock(mutex_);
        std::copy(pcm.begin(), pcm.end(),
                  c.ring.begin() + ptrdiff_t(size_t(c.nextSegment) * segmentSamples));
      }
      c.nextSegment = (c.nextSegment + 1) % MusicStream::kRingSegments;
      ++written;
    }
  }
  return written;
}

void Mixer::Stop(int channel) {
  if (!ValidChannel(channel)) return;
  std::lock_guard lock(mutex_);
  channels_[size_t(channel)].playing = false;
}

void Mixer::Release(int channel) {
  if (!ValidChannel(channel)) return;
  Channel empty;
  {
    std::lock_guard lock(mutex_);
    // The volume survives the release, so Info still reports it for the empty channel.
    empty.volume = channels_[size_t(channel)].volume;
    empty.gain = channels_[size_t(channel)].gain;
  }
  Install(channel, empty);
}

void Mixer::ReleaseAll() {
  for (int i = 0; i < kChannelCount; ++i) Release(i);
}

void Mixer::SetVolume(int channel, int volume) {
  if (!ValidChannel(channel)) return;
  int32_t gain = GainFor(volume);
  std::lock_guard lock(mutex_);
  channels_[size_t(channel)].volume = volume;
  channels_[size_t(channel)].gain = gain;
}

void Mixer::SetMasterVolume(int volume) {
  int32_t gain = GainFor(volume);
  std::lock_guard lock(mutex_);
  masterVolume_ = volume;
  masterGain_ = gain;
}

void Mixer::SetMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

int Mixer::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return masterVolume_;
}

bool Mixer::IsPlaying(int channel) const {
  if (!ValidChannel(channel)) return false;
  std::lock_guard lock(mutex_);
  return channels_[size_t(channel)].playing;
}

bool Mixer::HasSound(int channel) const {
  if (!ValidChannel(channel)) return false;
  std::lock_guard lock(mutex_);
  return channels_[size_t(channel)].data != nullptr;
}

ChannelInfo Mixer::Info(int channel) const {
  ChannelInfo info;
  if (!ValidChannel(channel)) return info;
  std::lock_guard lock(mutex_);
  const Channel& c = channels_[size_t(channel)];
  info.name = c.name;
  info.playing = c.playing;
  info.looping = c.looping;
  info.volume = c.volume;
  return info;
}

uint64_t Mixer::PositionFrames(int channel) const {
  if (!ValidChannel(channel)) return 0;
  std::lock_guard lock(mutex_);
  return channels_[size_t(channel)].position >> 32;
}

std::array<ChannelInfo, Mixer::kChannelCount> Mixer::Channels() const {
  std::array<ChannelInfo, kChannelCount> all;
  for (int i = 0; i < kChannelCount; ++i) all[size_t(i)] = Info(i);
  return all;
}

// Runs under the lock Mix holds and needs a playing channel, whose data and frame count are then
// set. It adds to `acc` rather than storing, so the caller must clear the buffer first.
void Mixer::MixChannel(Channel& c, int32_t* acc, int frames, int32_t master) {
  const int64_t gain = (int64_t(c.gain) * master) >> 16;
  const uint64_t end = uint64_t(c.frames) << 32;
  const size_t ch = size_t(c.channels);
  for (int i = 0; i < frames; ++i) {
    size_t index = size_t(c.position >> 32);
    int32_t frac = int32_t((c.position >> 16) & 0xFFFF);
    size_t next = index + 1;
    bool hasNext = next < c.frames;
    // At the last frame a looping sound blends towards its first frame, while a one-shot holds its
    // last value.
    if (!hasNext) next = c.looping ? 0 : index;
    int32_t out[2] = {0, 0};  // channels are 1 or 2, checked when a sound is taken
    for (size_t k = 0; k < ch; ++k) {
      int32_t s0 = c.data[index * ch + k];
      int32_t s1 = c.data[next * ch + k];
      // With s0 100, s1 200 and a fraction of 0x8000 this gives 150. The difference can reach
      // 65535, so the product needs 64 bits.
      int32_t v = s0 + int32_t((int64_t(s1 - s0) * frac) >> 16);
      out[k] = int32_t((v * gain) >> 16);
    }
    if (ch == 1) out[1] = out[0];
    acc[2 * i] += out[0];
    acc[2 * i + 1] += out[1];
    c.position += c.step;
    if (c.position >= end) {
      if (!c.looping) {
        c.playing = false;
        return;
      }
      // The remainder keeps the overshoot, so the loop does not drift, and it copes with a step
      // longer than the whole sound.
      c.position %= end;
    }
  }
}

void Mixer::Mix(int16_t* out, int frames) {
  constexpr int kChunk = 512;
  // Eight channels of 16-bit size stay far inside 32 bits, so clamping can wait until all are
  // summed.
  int32_t acc[2 * kChunk];
  std::lock_guard lock(mutex_);
  for (int done = 0; done < frames; done += kChunk) {
    int n = std::min(kChunk, frames - done);
    std::fill_n(acc, 2 * n, 0);
    for (Channel& c : channels_)
      if (c.playing) MixChannel(c, acc, n, muted_ ? 0 : masterGain_);
    for (int i = 0; i < 2 * n; ++i)
      out[2 * done + i] = int16_t(std::clamp(acc[i], int32_t(-32768), int32_t(32767)));
  }
}

}  // namespace vellum
