// The game's resource archives: every index is read once at start-up and
// kept in memory; an entry is read by opening the file, seeking to its
// offset and reading its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vellum {

// One archive file's index. A file that is missing, unreadable or whose
// index is damaged gives an empty set: every lookup in it fails.
struct ArchiveSet {
  std::filesystem::path fileName;  // as opened; empty when not found
  std::vector<std::string> names;  // upper-cased (CP932 rule), index order
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> sizes;
  int32_t count = 0;
  int32_t nameLength = 0;  // L of the second index format; 16 for the first
  // Why a file that exists gives an empty set (unreadable, damaged index).
  std::string problem;

  bool Empty() const { return names.empty(); }
  // The first entry whose name equals `name` after upper-casing, or -1.
  int FindEntry(std::string_view name) const;
  // Reads the entry's bytes; false when the file or range cannot be read.
  // At most `maxBytes` of the entry (its start) when given.
  bool ReadEntry(int index, Bytes& out, size_t maxBytes = SIZE_MAX) const;
};

// Index parsers over a whole file's bytes. `why` says what was wrong when
// the index is refused (the set is then empty). A span holding only the
// file's first bytes gives the same verdict as long as it holds the whole
// index, or it is the whole file.
// First format (scripts): N, then N records of a 16-byte name, offset, size.
ArchiveSet ParseScriptIndex(ByteSpan file, std::string* why = nullptr);
// Second format: N, name length L, then N records of L name bytes, offset, size.
ArchiveSet ParseDataIndex(ByteSpan file, std::string* why = nullptr);

enum class IndexFormat { Script, Data };

// Reads one archive file's index from disk, reading no more than the index
// itself (a count that runs past the end of the file is refused before
// anything is allocated for it). A file that cannot be opened gives an
// empty set with an empty fileName; a refused index an empty set that keeps
// its fileName. `why` is set in both cases.
ArchiveSet ReadArchiveIndex(const std::filesystem::path& file, IndexFormat format,
                            std::string* why = nullptr);

// Every archive file of the game, by role.
enum class ArchiveId {
  Scripts,       // vg_data.vlm
  ScriptPatch,   // vg_data2.vlm
  Graphics1,     // vg_gra.vlm
  Graphics2,     // vg_gra2.vlm
  Graphics3,     // vg_gra3.vlm
  Jpeg,          // vg_gjp.vlm
  Voice1, Voice2, Voice3, Voice4, Voice5,  // vg_wav1..5.vlm
  Effects0, Effects1, Effects2,            // vg_se0..2.vlm
  Ogg1, Ogg2, Ogg3,                        // vg_ogg1..3.vlm
  Music,         // vg_bgm.vlm
  Animation,     // vg_anim.vlm
  Animation2,    // vg_anim2.vlm
  Gdt1, Gdt2,    // vg_gdt.vlm, vg_gdt2.vlm
  Count
};

// Which sound sets a by-name sound lookup may search (from the voice and
// effect settings). A set is searched when its kind is on and, for the sets
// that belong to a voice or effect group, that group is on too.
struct SoundSetEnables {
  bool ogg = true;              // Ogg voices
  bool voices = true;           // WAVE/WADY voices
  bool effects = true;          // sound effects
  bool femaleVoices = true;     // CV1: vg_ogg1, vg_wav1, vg_wav2
  bool maleVoices = true;       // CV2: vg_ogg2, vg_wav3
  bool ordinaryEffects = true;  // SE_ENA: vg_se0, vg_se1
  bool adultEffects = true;     // SE_ENA2: vg_se2

  bool Allows(ArchiveId id) const;
};

// Where a found entry lives.
struct EntryRef {
  ArchiveId archive = ArchiveId::Count;
  int index = -1;
  bool Found() const { return index >= 0; }
};

class Archives {
 public:
  // File names, e.g. "vg_gra2.vlm".
  static std::string FileName(ArchiveId id);
  // True for the files that may also be looked for in the CDDir folder.
  static bool AllowsSecondFolder(ArchiveId id);

  // Reads every index. `gameDir` is where the files lie; `cdDir` the second
  // folder as the settings hold it (CP932, turned into a UTF-8 path here;
  // "NULL" or empty: none). With `report`, a file that exists but gives no
  // index is reported on stderr with its file name and the reason, once
  // (the game goes on without it) — except the script archive, without
  // which the game cannot start: its caller reports that (Set().problem).
  void OpenScriptArchives(const std::filesystem::path& gameDir, bool report = true);
  void OpenDataArchives(const std::filesystem::path& gameDir, const std::string& cdDir,
                        bool report = true);

  const ArchiveSet& Set(ArchiveId id) const { return sets_[size_t(id)]; }
  ArchiveSet& Set(ArchiveId id) { return sets_[size_t(id)]; }

  // Search orders between sets.
  // Script: the patch set first, then the script set.
  EntryRef FindScript(std::string_view name) const;
  // Picture: the JPEG set, then packed pictures 3, 2, 1.
  EntryRef FindPicture(std::string_view name) const;
  // Sound by name: Ogg voices 3, 2, 1, voices 5..1, effects 0, 1, 2, each
  // kind only when enabled.
  EntryRef FindSound(std::string_view name, const SoundSetEnables& enables) const;
  // Music track n: "M%02d" in the music set.
  EntryRef FindMusic(int track) const;

  bool Read(const EntryRef& ref, Bytes& out, size_t maxBytes = SIZE_MAX) const;

 private:
  std::array<ArchiveSet, size_t(ArchiveId::Count)> sets_;
};

}  // namespace vellum
