// Sound conversions: WAVE to the game's WADY codings and Ogg Vorbis, and
// any of the game's sound entries back to a plain PCM WAVE file.
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "commands.h"
#include "common/file_io.h"
#include "sound/ogg_vorbis.h"
#include "sound/riff_wave.h"
#include "sound/wady_decoder.h"
#include "sound/wady_encoder.h"

namespace vlmtool {

namespace {

using vellum::Bytes;
using vellum::PcmClip;

// Turns command-line words into calls on the sound library, behind the command table that
// SoundCommands returns. Each handler sorts its arguments into options and file names, insists on
// exactly two names, converts the input through a PcmClip held in memory and passes the finished
// bytes to Write, so a failed conversion leaves the output untouched. The two encoding commands
// load through ReadWave, which admits only non-empty mono or stereo clips, while Wady2Wav picks
// its decoder from the start of the input. Failures return through Fail, as one line on stderr and
// status 1.
std::optional<uint32_t> ParseCount(const std::string& text) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The conversion stops at the first non-digit, so the end test is what refuses "12x". An empty
  // text, a minus sign or a value above 4294967295 already sets ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Write(const std::string& path, const Bytes& data) {
  std::string error;
  if (!vellum::WriteFileAtomic(path, data, &error)) return Fail(error);
  return 0;
}

// Reads a WAVE file of any format the player knows into 16-bit PCM.
std::optional<PcmClip> ReadWave(const std::string& path, std::string& error) {
  auto bytes = vellum::ReadWholeFile(path, &error);
  if (!bytes) return std::nullopt;
  auto clip = vellum::DecodeWaveEntry(*bytes);
  // The null test comes first because the later branches look into the clip. Each refusal only
  // sets the error and falls through to the nullopt below.
  if (!clip)
    error = path + ": not a RIFF WAVE file in a format that can be read";
  else if (clip->channels != 1 && clip->channels != 2)
    error = path + ": not mono or stereo";
  else if (clip->Frames() == 0)
    error = path + ": holds no samples";
  else
    return clip;
  return std::nullopt;
}

// A stream-coded entry says how much coded data follows and that it is one
// byte per sample; anything else with the magic is taken as block-coded.
bool LooksStreamCoded(const vellum::WadyHeader& h, size_t size) {
  // Both sums are done in 64 bits so that large header fields cannot wrap round to a match. For
  // example, 1000 stereo frames need a codedLength of 2000 and a file of exactly 2000 bytes plus
  // the header.
  return h.codedLength != 0 && uint64_t(h.codedLength) + vellum::kWadyHeaderSize == size &&
         uint64_t(h.frameCount) * h.channels == h.codedLength;
}

int Wav2Wady(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool stream = false;
  std::optional<uint32_t> loop;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--stream") {
      stream = true;
    } else if (args[i] == "--loop") {
      // The bounds test runs before the assignment, so a trailing --loop never reads past the
      // arguments.
      if (i + 1 >= args.size() || !(loop = ParseCount(args[i + 1])))
        return Fail("--loop needs a sample frame number");
      // Steps over the number, which would otherwise be taken as a file name.
      ++i;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return Fail("usage: wav2wady IN.wav OUT [--stream] [--loop SAMPLE]");
  // Tested after the whole scan so that the options may come in either order. Because loop is an
  // optional, an explicit --loop 0 without --stream is refused too.
  if (loop && !stream) return Fail("--loop applies to --stream entries only");
  std::string error;
  auto clip = ReadWave(files[0], error);
  if (!clip) return Fail(error);
  std::optional<Bytes> entry;
  if (stream) {
    vellum::StreamEncodeOptions options;
    options.loopStartFrame = loop.value_or(0);
    // With 1000 frames, 999 is the last start accepted and 1000 is refused. ReadWave has already
    // turned away empty clips, so the count less one in the message cannot drop below zero.
    if (options.loopStartFrame >= clip->Frames())
      return Fail(files[0] + ": loop start " + std::to_string(options.loopStartFrame) +
                  " is past the last frame (" + std::to_string(clip->Frames() - 1) + ")");
    entry = vellum::EncodeWadyStreamEntry(*clip, options);
  } else {
    entry = vellum::EncodeWadyBlockEntry(*clip);
  }
  if (!entry) return Fail(files[0] + ": too long to encode");
  return Write(files[1], *entry);
}

int Wady2Wav(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  // Left unset, the coding is guessed from the header; if both options are given, the last one
  // wins.
  std::optional<bool> forceStream;
  for (const auto& a : args) {
    if (a == "--stream")
      forceStream = true;
    else if (a == "--block")
      forceStream = false;
    else
      files.push_back(a);
  }
  if (files.size() != 2) return Fail("usage: wady2wav IN OUT.wav [--block|--stream]");
  std::string error;
  auto bytes = vellum::ReadWholeFile(files[0], &error);
  if (!bytes) return Fail(error);
  std::optional<PcmClip> clip;
  const char* what = "sound";
  // The forced coding matters in this branch only; RIFF and Ogg input ignores it.
  if (auto header = vellum::WadyHeader::Parse(*bytes)) {
    bool stream = forceStream.value_or(LooksStreamCoded(*header, bytes->size()));
    clip = stream ? vellum::DecodeWadyStreamEntry(*bytes) : vellum::DecodeWadyBlockEntry(*bytes);
    what = stream ? "stream-coded WADY entry" : "block-coded WADY entry";
  } else if (bytes->size() >= 4 && std::memcmp(bytes->data(), "RIFF", 4) == 0) {
    what = "RIFF WAVE entry";
    // A file that does not parse leaves clip empty and is reported as damaged at the end, whereas
    // one that parses but has an unsupported coding gets its own message with the format tag.
    if (auto wave = vellum::ParseRiffWave(*bytes)) {
      clip = vellum::ConvertToPcm(*wave);
      // A sound coding the converter does not know is not damage.
      if (!clip)
        return Fail(files[0] + ": RIFF WAVE coding " + std::to_string(wave->format.formatTag) +
                    " cannot be decoded");
    }
  } else if (bytes->size() >= 4 && std::memcmp(bytes->data(), "OggS", 4) == 0) {
    clip = vellum::DecodeOggEntry(*bytes);
    what = "Ogg Vorbis entry";
  } else {
    return Fail(files[0] + ": not a WADY, RIFF WAVE or Ogg Vorbis entry");
  }
  // Shared by the three branches: what was set beside each decoder call, so the message names the
  // coding that was tried.
  if (!clip || clip->channels < 1 || clip->rate <= 0)
    return Fail(files[0] + ": damaged " + what + ", nothing decoded");
  return Write(files[1], vellum::EncodeWaveFile(*clip));
}

int Wav2Ogg(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  float quality = 0.4f;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--quality") {
      if (i + 1 >= args.size()) return Fail("--quality needs a number from -0.1 to 1");
      // std::stof throws both when no number starts the text and when it does not fit a float. The
      // range in the message is not tested here; a quality the encoder turns down is reported
      // after the encoding call.
      try {
        quality = std::stof(args[++i]);
      } catch (...) {
        return Fail("--quality needs a number from -0.1 to 1");
      }
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return Fail("usage: wav2ogg IN.wav OUT.ogg [--quality Q]");
  std::string error;
  auto clip = ReadWave(files[0], error);
  if (!clip) return Fail(error);
  auto ogg = vellum::EncodeOggVorbis(*clip, quality);
  if (!ogg) return Fail(files[0] + ": the Vorbis encoder refused this rate or quality");
  return Write(files[1], *ogg);
}

}  // namespace

std::vector<Command> SoundCommands() {
  return {
      {"wav2wady", "IN.wav OUT [--stream] [--loop SAMPLE]",
       "encode a WAVE file as a block-coded WADY entry (sound effects), or with --stream as "
       "a stream-coded one (music, looping from frame SAMPLE)",
       Wav2Wady},
      {"wady2wav", "IN OUT.wav [--block|--stream]",
       "decode a WADY, RIFF WAVE or Ogg Vorbis entry to a 16-bit PCM WAVE file (the WADY "
       "coding is recognised unless given)",
       Wady2Wav},
      {"wav2ogg", "IN.wav OUT.ogg [--quality Q]",
       "encode a WAVE file as an Ogg Vorbis voice (quality -0.1 to 1, default 0.4)", Wav2Ogg},
  };
}

}  // namespace vlmtool
