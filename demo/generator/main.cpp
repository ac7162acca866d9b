// demo_assets: draws and synthesises every picture and sound of the demo
// game and writes the archives the player reads.
//
//   demo_assets OUT_DIR STAGING_DIR
//   demo_assets --preview DIR
//
// OUT_DIR receives the archives; STAGING_DIR the sounds whose encoders the
// build runs separately (WAVE files). --preview writes
// every picture as PNG, for looking at them while drawing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "graphics/picture_encoder.h"
#include "graphics/png_io.h"
#include "jpeg_writer.h"
#include "ogg_writer.h"
#include "pictures.h"
#include "sounds.h"
#include "wave_writer.h"

namespace {

namespace fs = std::filesystem;
using vellum::ArchiveEntry;
using vellum::Bytes;

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}

bool Fail(const std::string& message) {
  std::fprintf(stderr, "demo_assets: %s\n", message.c_str());
  return false;
}

bool WriteArchive(const fs::path& path, const std::vector<ArchiveEntry>& entries) {
  std::string error;
  Bytes archive = vellum::BuildDataArchive(entries, vellum::kDefaultDataNameLength, &error);
  if (archive.empty()) return Fail(path.string() + ": " + error);
  if (!vellum::WriteFileAtomic(path, archive, &error)) return Fail(error);
  return true;
}

bool WriteStaged(const fs::path& path, const Bytes& data) {
  std::string error;
  if (!vellum::WriteFileAtomic(path, data, &error)) return Fail(error);
  return true;
}

bool BuildPictures(const fs::path& out) {
  std::vector<ArchiveEntry> packed, jpeg;
  for (const demo::NamedPicture& p : demo::DemoPictures()) {
    if (p.store == demo::PictureStore::Jpeg) {
      jpeg.push_back({Upper(p.name), demo::EncodeJpeg(p.picture)});
    } else {
      packed.push_back({Upper(p.name), vellum::EncodePackedPicture(p.picture)});
    }
  }
  return WriteArchive(out / "vg_gra.vlm", packed) && WriteArchive(out / "vg_gjp.vlm", jpeg);
}

bool BuildSounds(const fs::path& out, const fs::path& staging) {
  for (const auto& family : {demo::InterfaceSounds(), demo::StoryEffects()}) {
    for (const demo::NamedSound& s : family) {
      if (!WriteStaged(staging / "effects" / (s.name + ".wav"), demo::EncodeWavePcm(s.pcm))) return false;
    }
  }
  for (const demo::MusicTrack& m : demo::MusicTracks()) {
    if (!WriteStaged(staging / "music" / (m.name + ".wav"), demo::EncodeWavePcm(m.pcm))) return false;
  }
  std::vector<ArchiveEntry> ogg, wave;
  int serial = 1;
  for (const demo::VoiceClip& v : demo::VoiceClips()) {
    switch (v.format) {
      case demo::VoiceFormat::Ogg: {
        Bytes stream = demo::EncodeOggVorbis(v.pcm, serial++);
        if (stream.empty()) return Fail("the Vorbis encoder refused " + v.name);
        ogg.push_back({v.name, std::move(stream)});
        break;
      }
      case demo::VoiceFormat::WavePcm:
        wave.push_back({v.name, demo::EncodeWavePcm(v.pcm)});
        break;
      case demo::VoiceFormat::WaveAdpcm:
        wave.push_back({v.name, demo::EncodeWaveImaAdpcm(v.pcm)});
        break;
    }
  }
  return WriteArchive(out / "vg_ogg1.vlm", ogg) && WriteArchive(out / "vg_wav1.vlm", wave);
}

bool WritePreview(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const demo::NamedPicture& p : demo::DemoPictures()) {
    if (!WriteStaged(dir / (p.name + ".png"), vellum::EncodePng(p.picture))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--preview") return WritePreview(argv[2]) ? 0 : 1;
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_assets OUT_DIR STAGING_DIR | --preview DIR\n");
    return 2;
  }
  const fs::path out = argv[1], staging = argv[2];
  std::error_code ec;
  for (const fs::path& dir : {out, staging / "effects", staging / "music"}) {
    fs::create_directories(dir, ec);
    if (ec) {
      Fail(dir.string() + ": " + ec.message());
      return 1;
    }
  }
  return BuildPictures(out) && BuildSounds(out, staging) ? 0 : 1;
}
