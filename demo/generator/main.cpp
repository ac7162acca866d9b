// demo_assets: draws and synthesises every picture and sound of the demo
// game and writes the archives the player reads.
//
//   demo_assets OUT_DIR [--movie DIR] [--touch DIR]
//   demo_assets --preview DIR
//
// OUT_DIR receives the archives and the cover picture panic.bmp. --preview writes every picture as PNG and
// every sound as WAVE, for looking and listening while making them.
// --movie DIR receives the movie's frames (frameNN.png) and sound track
// (sound.wav), from which `vlmtool movie` builds the movie entry.
// --touch DIR receives the touch scene's pictures (drawer0.png ..
// drawer2.png), from which `vlmtool fpe build` makes funi/drawer.fpe.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "graphics/picture_encoder.h"
#include "graphics/png_io.h"
#include "movie.h"
#include "pictures.h"
#include "sound/ogg_vorbis.h"
#include "sound/riff_wave.h"
#include "sound/wady_encoder.h"
#include "sounds.h"
#include "wave_writer.h"

namespace {

namespace fs = std::filesystem;
using vellum::ArchiveEntry;
using vellum::Bytes;

// Changes ASCII a to z and leaves other bytes alone, whatever the locale: "sky_01" becomes
// "SKY_01". Picture entries go through this, while sound entries keep their names as given.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}

// The delta-table multiplier for the music. The coder's own search settles
// on 5 or 6 for these soft tracks; naming it spares the search at every build.
constexpr int kMusicScale = 6;

// Returns false so that a caller can report and give up in one statement, as in "return
// Fail(...)".
bool Fail(const std::string& message) {
  std::fprintf(stderr, "demo_assets: %s\n", message.c_str());
  return false;
}

// An empty result from the builder means failure, with the reason in error. The path is put in
// front of it here, while a write error is passed on as it comes.
bool WriteArchive(const fs::path& path, const std::vector<ArchiveEntry>& entries) {
  std::string error;
  Bytes archive = vellum::BuildDataArchive(entries, vellum::kDefaultDataNameLength, &error);
  if (archive.empty()) return Fail(path.string() + ": " + error);
  if (!vellum::WriteFileAtomic(path, archive, &error)) return Fail(error);
  return true;
}

bool WriteFile(const fs::path& path, const Bytes& data) {
  std::string error;
  if (!vellum::WriteFileAtomic(path, data, &error)) return Fail(error);
  return true;
}

// Sorts the pictures into two archives by their store; one not marked Jpeg goes to the packed set.
// The chained writes stop at the first failure, and files written before it stay on disk.
bool BuildPictures(const fs::path& out) {
  std::vector<ArchiveEntry> packed, jpeg;
  for (const demo::NamedPicture& p : demo::DemoPictures()) {
    if (p.store == demo::PictureStore::Jpeg) {
      jpeg.push_back({Upper(p.name), vellum::EncodeJpegPicture(p.picture)});
    } else {
      packed.push_back({Upper(p.name), vellum::EncodePackedPicture(p.picture)});
    }
  }
  return WriteArchive(out / "vg_gra.vlm", packed) && WriteArchive(out / "vg_gjp.vlm", jpeg) &&
         WriteFile(out / "panic.bmp", vellum::EncodeBmp(demo::DrawCoverPicture()));
}

// Encodes every sound before writing an archive, so a refusal by a coder leaves all four sound
// archives of an earlier run untouched. A failed write can still leave some new and some old.
bool BuildSounds(const fs::path& out) {
  std::vector<ArchiveEntry> effects, music, ogg, wave;
  for (const auto& family : {demo::InterfaceSounds(), demo::StoryEffects()}) {
    for (const demo::NamedSound& s : family) {
      std::optional<Bytes> entry = vellum::EncodeWadyBlockEntry(s.pcm);
      if (!entry) return Fail("the block coder refused " + s.name);
      effects.push_back({s.name, std::move(*entry)});
    }
  }
  for (const demo::MusicTrack& m : demo::MusicTracks()) {
    vellum::StreamEncodeOptions options;
    options.loopStartFrame = uint32_t(m.loopStartFrame);
    options.scale = kMusicScale;
    std::optional<Bytes> entry = vellum::EncodeWadyStreamEntry(m.pcm, options);
    if (!entry) return Fail("the stream coder refused " + m.name);
    music.push_back({m.name, std::move(*entry)});
  }
  for (const demo::VoiceClip& v : demo::VoiceClips()) {
    // The format decides both the coding and the archive: Ogg clips go to one, both WAVE kinds
    // share the other. There is no default, so a new format needs its own case or its clips would
    // land in neither.
    switch (v.format) {
      case demo::VoiceFormat::Ogg: {
        std::optional<Bytes> stream = vellum::EncodeOggVorbis(v.pcm);
        if (!stream) return Fail("the Vorbis encoder refused " + v.name);
        ogg.push_back({v.name, std::move(*stream)});
        break;
      }
      case demo::VoiceFormat::WavePcm:
        wave.push_back({v.name, vellum::EncodeWaveFile(v.pcm)});
        break;
      case demo::VoiceFormat::WaveAdpcm:
        wave.push_back({v.name, demo::EncodeWaveImaAdpcm(v.pcm)});
        break;
    }
  }
  return WriteArchive(out / "vg_se0.vlm", effects) && WriteArchive(out / "vg_bgm.vlm", music) &&
         WriteArchive(out / "vg_ogg1.vlm", ogg) && WriteArchive(out / "vg_wav1.vlm", wave);
}

// Writes everything into one flat folder under its own name. A picture and a sound may share a
// name, as their extensions differ, but two sounds with the same name would overwrite each other.
// Music is written as plain samples, without its loop start.
bool WritePreview(const fs::path& dir) {
  std::error_code ec;
  // The error code keeps this call from throwing. It is not looked at, so trouble with the folder
  // is left to show in the first write.
  fs::create_directories(dir, ec);
  for (const demo::NamedPicture& p : demo::DemoPictures()) {
    if (!WriteFile(dir / (p.name + ".png"), vellum::EncodePng(p.picture))) return false;
  }
  if (!WriteFile(dir / "panic.png", vellum::EncodePng(demo::DrawCoverPicture()))) return false;
  for (const auto& family : {demo::InterfaceSounds(), demo::StoryEffects()}) {
    for (const demo::NamedSound& s : family) {
      if (!WriteFile(dir / (s.name + ".wav"), vellum::EncodeWaveFile(s.pcm))) return false;
    }
  }
  for (const demo::MusicTrack& m : demo::MusicTracks()) {
    if (!WriteFile(dir / (m.name + ".wav"), vellum::EncodeWaveFile(m.pcm))) return false;
  }
  for (const demo::VoiceClip& v : demo::VoiceClips()) {
    if (!WriteFile(dir / (v.name + ".wav"), vellum::EncodeWaveFile(v.pcm))) return false;
  }
  return true;
}

bool WriteMovieSources(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::vector<vellum::Picture> frames = demo::StarMovieFrames();
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    // Pads to two digits: 0 gives frame00.png and 12 gives frame12.png, so names sort in frame
    // order up to 99. Even a 20-digit index fits, taking 30 bytes with the closing zero.
    std::snprintf(name, sizeof name, "frame%02zu.png", i);
    if (!WriteFile(dir / name, vellum::EncodePng(frames[i]))) return false;
  }
  return WriteFile(dir / "sound.wav", vellum::EncodeWaveFile(demo::StarMovieSound()));
}

// Picture 0 is the desk, and pictures 1 and 2 are the open drawer drawn with its flag true and
// then false.
bool WriteTouchSources(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return WriteFile(dir / "drawer0.png", vellum::EncodePng(demo::DrawReceptionDesk())) &&
         WriteFile(dir / "drawer1.png", vellum::EncodePng(demo::DrawOpenDrawer(true))) &&
         WriteFile(dir / "drawer2.png", vellum::EncodePng(demo::DrawOpenDrawer(false)));
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the count check below, which would reject these three arguments as an odd
  // number.
  if (argc == 3 && std::string(argv[1]) == "--preview") return WritePreview(argv[2]) ? 0 : 1;
  // OUT_DIR, then options each with a folder.
  std::optional<fs::path> movieDir, touchDir;
  // argc includes the program name: OUT_DIR alone makes 2, one option with its folder 4, both 6.
  // An odd count therefore means an option lacks its folder, as in "demo_assets out --movie",
  // which makes 3.
  bool usage = argc < 2 || argc % 2 != 0;
  // Steps over option and folder pairs and stops at the first unknown option. If an option is
  // repeated, the last folder wins.
  for (int i = 2; !usage && i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--movie") movieDir = argv[i + 1];
    else if (option == "--touch") touchDir = argv[i + 1];
    else usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: demo_assets OUT_DIR [--movie DIR] [--touch DIR] | --preview DIR\n");
    // Exit code 2 marks a wrong command line, 1 a failed build and 0 success.
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    Fail(out.string() + ": " + ec.message());
    return 1;
  }
  // The optional sources are made first, so a failure here ends the run before any archive is
  // written.
  if (movieDir && !WriteMovieSources(*movieDir)) return 1;
  if (touchDir && !WriteTouchSources(*touchDir)) return 1;
  return BuildPictures(out) && BuildSounds(out) ? 0 : 1;
}
