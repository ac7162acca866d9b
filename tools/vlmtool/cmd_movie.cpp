// Movies: PNG frames (and a WAVE sound track) to a movie entry for the
// animation archives, and a movie entry back to the frames a player shows.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "common/file_io.h"
#include "graphics/movie_entry.h"
#include "graphics/png_io.h"
#include "sound/riff_wave.h"
#include "sound/wady_decoder.h"
#include "sound/wady_encoder.h"

namespace vlmtool {
namespace {

namespace fs = std::filesystem;
using vellum::Bytes;

constexpr const char* kMovieUsage =
    "usage: vlmtool movie OUT.entry --period MS [--resync N] [--quality Q] FRAME.png... "
    "[--sound WAV]";

// Accepts a value only if the whole text is used up: "40" gives 40, while "40ms", an empty text,
// "-1" and 4294967296 all give nothing. The unsigned type is what rules out the minus sign.
std::optional<uint32_t> ParseNumber(const std::string& text) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Movie(const std::vector<std::string>& args) {
  if (args.empty()) return Fail(kMovieUsage);
  const std::string out = args[0];
  vellum::MovieEncodeOptions options;
  std::optional<uint32_t> period;
  std::string soundPath;
  std::vector<std::string> framePaths;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The number after an option; nothing when it is missing or not a number.
    auto value = [&]() -> std::optional<uint32_t> {
      if (i + 1 >= args.size()) return std::nullopt;
      // Advances the loop's own i, captured by reference, so the number is consumed here and not
      // taken for a frame path on the next round.
      return ParseNumber(args[++i]);
    };
    if (a == "--period") {
      // The assignment is tested for holding a value, not for being non-zero; "--period 0" passes
      // here and is turned down after the loop.
      if (!(period = value())) return Fail("--period needs a number of milliseconds");
    } else if (a == "--resync") {
      auto v = value();
      if (!v) return Fail("--resync needs a number of frames");
      // Capped at 2^30 before the conversion so that it fits an int: 4000000000 becomes
      // 1073741824.
      options.resyncEvery = int(std::min<uint32_t>(*v, 1u << 30));
    } else if (a == "--quality") {
      auto v = value();
      if (!v || *v < 1 || *v > 100) return Fail("--quality takes 1 to 100");
      options.quality = int(*v);
    } else if (a == "--sound") {
      if (i + 1 >= args.size()) return Fail(kMovieUsage);
      soundPath = args[++i];
    } else {
      // Whatever is not a known option counts as a frame, and the order on the command line is the
      // order in the movie.
      framePaths.push_back(a);
    }
  }
  if (!period || framePaths.empty()) return Fail(kMovieUsage);
  if (*period == 0) return Fail("--period must be at least 1 ms");
  options.periodMs = *period;

  // Sized up front so that frames[i] belongs to framePaths[i].
  std::vector<vellum::Picture> frames(framePaths.size());
  std::string error;
  for (size_t i = 0; i < framePaths.size(); ++i) {
    if (!vellum::ReadPng(framePaths[i], frames[i], &error))
      return Fail(error.empty() ? framePaths[i] + ": cannot read PNG" : error);
  }
  // Stays empty without --sound, and is passed to EncodeMovie either way.
  Bytes sound;
  if (!soundPath.empty()) {
    auto bytes = vellum::ReadWholeFile(soundPath, &error);
    if (!bytes) return Fail(error);
    auto clip = vellum::DecodeWaveEntry(*bytes);
    // Clips with no samples or more than two channels are turned down here, before the encoder
    // sees them.
    if (!clip || (clip->channels != 1 && clip->channels != 2) || clip->Frames() == 0)
      return Fail(soundPath + ": not a mono or stereo RIFF WAVE file with samples");
    auto coded = vellum::EncodeWadyStreamEntry(*clip);
    if (!coded) return Fail(soundPath + ": too long to encode");
    sound = std::move(*coded);
  }
  auto entry = vellum::EncodeMovie(frames, sound, options, &error);
  if (!entry) return Fail(out + ": " + error);
  // Writing comes last, so bad arguments, unreadable input or a failed encoding end the command
  // before the output path is touched.
  if (!vellum::WriteFileAtomic(out, *entry, &error)) return Fail(error);
  return 0;
}

int MovieFrames(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("usage: vlmtool movie-frames ENTRY DIR");
  std::string error;
  auto entry = vellum::ReadWholeFile(args[0], &error);
  if (!entry) return Fail(error);
  const fs::path dir = args[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(dir.string() + ": " + ec.message());
  // Kept apart from error, because rendering and writing PNG files can fail independently and are
  // reported differently.
  std::string why;
  bool written = true;
  const bool ok = vellum::RenderMovieFrames(
      *entry,
      [&](int i, const vellum::Picture& frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%04d.png", i);
        // The callback returns nothing and so can't stop the rendering. Once a write fails, the
        // flag skips the later ones, which keeps the first failure's message in error.
        if (written && !vellum::WritePng(dir / name, frame, &error)) written = false;
      },
      &why);
  if (!ok) return Fail(args[0] + ": not a movie entry: " + why);
  if (!written) return Fail(error);
  vellum::MovieEntry movie;
  // Rendering hands out only frame numbers and pictures, so the entry is parsed here for the
  // header that locates the sound track.
  vellum::ParseMovieEntry(*entry, entry->size(), movie);
  if (movie.header.soundSize != 0) {
    // A view into the entry's bytes, not a copy; entry has to stay alive and unchanged until the
    // track is decoded.
    const vellum::ByteSpan track =
        vellum::ByteSpan(*entry).subspan(movie.header.soundOffset, movie.header.soundSize);
    auto clip = vellum::DecodeWadyStreamEntry(track);
    if (!clip) return Fail(args[0] + ": the sound track is not a stream-coded WADY entry");
    // The frames are already on disk by now, so a failure with the sound leaves them in DIR.
    if (!vellum::WriteFileAtomic(dir / "sound.wav", vellum::EncodeWaveFile(*clip), &error))
      return Fail(error);
  }
  return 0;
}

}  // namespace

std::vector<Command> MovieCommands() {
  return {
      {"movie", "OUT.entry --period MS [--resync N] [--quality Q] FRAME.png... [--sound WAV]",
       "build a movie entry: key frames, patches where only a rectangle changed, held frames "
       "as resynchronisation points, every N-th patch stored whole",
       Movie},
      {"movie-frames", "ENTRY DIR",
       "write every frame of a movie entry as DIR/frameNNNN.png (as a player shows it) and its "
       "sound track as DIR/sound.wav",
       MovieFrames},
  };
}

}  // namespace vlmtool
