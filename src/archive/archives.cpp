#include "archive/archives.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "common/text_encoding.h"

namespace vellum {
namespace {

constexpr size_t kScriptNameField = 16;
constexpr size_t kScriptRecordSize = kScriptNameField + 8;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Size of an open file (left positioned at its start), or -1.
int64_t FileSize(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  off_t size = ftello(f);
  if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) return -1;
  return int64_t(size);
}

bool ReadExactly(FILE* f, uint8_t* dst, size_t n) { return std::fread(dst, 1, n, f) == n; }

void SetWhy(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// How many bytes from the start of the file the index whose header is
// `head` occupies, or 0 when the header is already wrong (the parser then
// says why).
uint64_t IndexBytesNeeded(ByteSpan head, IndexFormat format) {
  if (format == IndexFormat::Script) {
    if (head.size() < 4) return 0;
    int32_t count = int32_t(LoadLE32(head.data()));
    if (count < 0) return 0;
    return 4 + uint64_t(count) * kScriptRecordSize;
  }
  if (head.size() < 8) return 0;
  int32_t count = int32_t(LoadLE32(head.data()));
  int32_t nameLength = int32_t(LoadLE32(head.data() + 4));
  if (count < 0 || nameLength < 0) return 0;
  return 8 + uint64_t(count) * (uint64_t(nameLength) + 8);
}

// Reads N records of a name field, offset and size; the caller has checked
// that they fit.
void ReadRecords(ByteReader& r, int32_t count, size_t nameField, ArchiveSet& set) {
  set.names.reserve(size_t(count));
  set.offsets.reserve(size_t(count));
  set.sizes.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    // A name that fills its field has no NUL; it ends at the field's end.
    set.names.push_back(Cp932UpperCase(CString(r.Take(nameField))));
    set.offsets.push_back(r.U32());
    set.sizes.push_back(r.U32());
  }
}

}  // namespace

int ArchiveSet::FindEntry(std::string_view name) const {
  std::string key = Cp932UpperCase(name);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return int(i);
  }
  return -1;
}

bool ArchiveSet::ReadEntry(int index, Bytes& out, size_t maxBytes) const {
  out.clear();
  if (index < 0 || size_t(index) >= names.size() || fileName.empty()) return false;
  FilePtr f(std::fopen(fileName.c_str(), "rb"));
  if (!f) return false;
  int64_t fileSize = FileSize(f.get());
  uint64_t offset = offsets[size_t(index)];
  uint64_t size = sizes[size_t(index)];
  // An index may name a range the file does not hold (a truncated copy):
  // refuse it rather than hand back a short read.
  if (fileSize < 0 || offset + size > uint64_t(fileSize)) return false;
  if (fseeko(f.get(), off_t(offset), SEEK_SET) != 0) return false;
  out.resize(size_t(std::min<uint64_t>(size, maxBytes)));
  if (!ReadExactly(f.get(), out.data(), out.size())) {
    out.clear();
    return false;
  }
  return true;
}

ArchiveSet ParseScriptIndex(ByteSpan file, std::string* why) {
  ArchiveSet set;
  ByteReader r(file);
  int32_t count = r.I32();
  if (!r.Ok()) {
    SetWhy(why, "the file is too short to hold an entry count");
    return set;
  }
  if (count < 0) {
    SetWhy(why, "negative entry count " + std::to_string(count));
    return set;
  }
  // Checked before anything is allocated for the entries.
  if (uint64_t(count) * kScriptRecordSize > r.Remaining()) {
    SetWhy(why, "the index of " + std::to_string(count) + " entries runs past the end of the file");
    return set;
  }
  ReadRecords(r, count, kScriptNameField, set);
  set.count = count;
  set.nameLength = int32_t(kScriptNameField);
  return set;
}

ArchiveSet ParseDataIndex(ByteSpan file, std::string* why) {
  ArchiveSet set;
  ByteReader r(file);
  int32_t count = r.I32();
  int32_t nameLength = r.I32();
  if (!r.Ok()) {
    SetWhy(why, "the file is too short to hold the index header");
    return set;
  }
  if (count < 0) {
    SetWhy(why, "negative entry count " + std::to_string(count));
    return set;
  }
  if (nameLength < 0) {
    SetWhy(why, "negative name length " + std::to_string(nameLength));
    return set;
  }
  if (uint64_t(count) * (uint64_t(nameLength) + 8) > r.Remaining()) {
    SetWhy(why, "the index of " + std::to_string(count) + " entries of name length " +
                    std::to_string(nameLength) + " runs past the end of the file");
    return set;
  }
  ReadRecords(r, count, size_t(nameLength), set);
  set.count = count;
  set.nameLength = nameLength;
  return set;
}

ArchiveSet ReadArchiveIndex(const std::filesystem::path& file, IndexFormat format,
                            std::string* why) {
  FilePtr f(std::fopen(file.c_str(), "rb"));
  if (!f) {
    SetWhy(why, "cannot open the file");
    return {};
  }
  int64_t fileSize = FileSize(f.get());
  if (fileSize < 0) {
    SetWhy(why, "cannot read the file");
    return {};
  }
  // The header first, then the index only when it fits the file: a damaged
  // count must not make us allocate or read more than the file holds.
  size_t headSize = format == IndexFormat::Script ? 4 : 8;
  Bytes bytes(size_t(std::min<int64_t>(fileSize, int64_t(headSize))));
  if (!ReadExactly(f.get(), bytes.data(), bytes.size())) {
    SetWhy(why, "cannot read the file");
    return {};
  }
  uint64_t needed = IndexBytesNeeded(bytes, format);
  if (needed > bytes.size() && needed <= uint64_t(fileSize)) {
    size_t have = bytes.size();
    bytes.resize(size_t(needed));
    if (!ReadExactly(f.get(), bytes.data() + have, bytes.size() - have)) {
      SetWhy(why, "cannot read the file");
      return {};
    }
  }
  // When the index does not fit, the parser sees only the header and
  // refuses it for running past the end, as it would with the whole file.
  ArchiveSet set =
      format == IndexFormat::Script ? ParseScriptIndex(bytes, why) : ParseDataIndex(bytes, why);
  set.fileName = file;
  return set;
}

bool SoundSetEnables::Allows(ArchiveId id) const {
  switch (id) {
    case ArchiveId::Ogg1:
      return ogg && femaleVoices;
    case ArchiveId::Ogg2:
      return ogg && maleVoices;
    case ArchiveId::Ogg3:
      return ogg;
    case ArchiveId::Voice1:
    case ArchiveId::Voice2:
      return voices && femaleVoices;
    case ArchiveId::Voice3:
      return voices && maleVoices;
    case ArchiveId::Voice4:
    case ArchiveId::Voice5:
      return voices;
    case ArchiveId::Effects0:
    case ArchiveId::Effects1:
      return effects && ordinaryEffects;
    case ArchiveId::Effects2:
      return effects && adultEffects;
    default:
      return false;
  }
}

std::string Archives::FileName(ArchiveId id) {
  // In ArchiveId order.
  static constexpr const char* kNames[] = {
      "vg_data.vlm", "vg_data2.vlm", "vg_gra.vlm",  "vg_gra2.vlm", "vg_gra3.vlm", "vg_gjp.vlm",
      "vg_wav1.vlm", "vg_wav2.vlm",  "vg_wav3.vlm", "vg_wav4.vlm", "vg_wav5.vlm", "vg_se0.vlm",
      "vg_se1.vlm",  "vg_se2.vlm",   "vg_ogg1.vlm", "vg_ogg2.vlm", "vg_ogg3.vlm", "vg_bgm.vlm",
      "vg_anim.vlm", "vg_anim2.vlm", "vg_gdt.vlm",  "vg_gdt2.vlm"};
  static_assert(std::size(kNames) == size_t(ArchiveId::Count));
  size_t i = size_t(id);
  return i < std::size(kNames) ? kNames[i] : "";
}

bool Archives::AllowsSecondFolder(ArchiveId id) {
  switch (id) {
    case ArchiveId::Graphics1:
    case ArchiveId::Voice1:
    case ArchiveId::Effects0:
    case ArchiveId::Effects1:
    case ArchiveId::Ogg1:
    case ArchiveId::Ogg2:
    case ArchiveId::Music:
    case ArchiveId::Animation:
      return true;
    default:
      return false;
  }
}

namespace {

// Reads one set; a missing file leaves it empty, and so does a refused
// index (kept as the set's problem, and reported when asked).
ArchiveSet OpenOne(const std::filesystem::path& path, IndexFormat format, bool report) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return {};
  std::string why;
  ArchiveSet set;
  if (std::filesystem::is_regular_file(path, ec)) set = ReadArchiveIndex(path, format, &why);
  else why = "not a file";
  if (!why.empty()) {
    set.fileName = path;
    set.problem = why;
    if (report) std::fprintf(stderr, "vellum: %s: archive ignored: %s\n", path.c_str(), why.c_str());
  }
  return set;
}

}  // namespace

void Archives::OpenScriptArchives(const std::filesystem::path& gameDir, bool report) {
  sets_[size_t(ArchiveId::Scripts)] =
      OpenOne(gameDir / FileName(ArchiveId::Scripts), IndexFormat::Script, false);
  sets_[size_t(ArchiveId::ScriptPatch)] =
      OpenOne(gameDir / FileName(ArchiveId::ScriptPatch), IndexFormat::Script, report);
}

void Archives::OpenDataArchives(const std::filesystem::path& gameDir, const std::string& cdDir,
                                bool report) {
  std::filesystem::path secondFolder;
  if (!cdDir.empty() && cdDir != "NULL") {
    // The setting is CP932 like every stored text; the file system wants UTF-8.
    secondFolder = std::filesystem::path(Cp932ToUtf8(cdDir).value_or(cdDir));
  }
  // Enum order is the opening order: pictures, JPEG, voices, effects, Ogg
  // voices, music, animations, gdt.
  for (size_t i = size_t(ArchiveId::Graphics1); i < size_t(ArchiveId::Count); ++i) {
    ArchiveId id = ArchiveId(i);
    std::filesystem::path path = gameDir / FileName(id);
    std::error_code ec;
    if (AllowsSecondFolder(id) && !std::filesystem::exists(path, ec))
      path = secondFolder.empty() ? std::filesystem::path() : secondFolder / FileName(id);
    sets_[i] = OpenOne(path, IndexFormat::Data, report);
  }
}

EntryRef Archives::FindScript(std::string_view name) const {
  for (ArchiveId id : {ArchiveId::ScriptPatch, ArchiveId::Scripts}) {
    int index = Set(id).FindEntry(name);
    if (index >= 0) return {id, index};
  }
  return {};
}

EntryRef Archives::FindPicture(std::string_view name) const {
  for (ArchiveId id :
       {ArchiveId::Jpeg, ArchiveId::Graphics3, ArchiveId::Graphics2, ArchiveId::Graphics1}) {
    int index = Set(id).FindEntry(name);
    if (index >= 0) return {id, index};
  }
  return {};
}

EntryRef Archives::FindSound(std::string_view name, const SoundSetEnables& enables) const {
  static constexpr ArchiveId kOrder[] = {
      ArchiveId::Ogg3,     ArchiveId::Ogg2,     ArchiveId::Ogg1,    ArchiveId::Voice5,
      ArchiveId::Voice4,   ArchiveId::Voice3,   ArchiveId::Voice2,  ArchiveId::Voice1,
      ArchiveId::Effects0, ArchiveId::Effects1, ArchiveId::Effects2};
  for (ArchiveId id : kOrder) {
    if (!enables.Allows(id)) continue;
    int index = Set(id).FindEntry(name);
    if (index >= 0) return {id, index};
  }
  return {};
}

EntryRef Archives::FindMusic(int track) const {
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", track);
  int index = Set(ArchiveId::Music).FindEntry(name);
  if (index < 0) return {};
  return {ArchiveId::Music, index};
}

bool Archives::Read(const EntryRef& ref, Bytes& out, size_t maxBytes) const {
  if (!ref.Found() || ref.archive >= ArchiveId::Count) {
    out.clear();
    return false;
  }
  return Set(ref.archive).ReadEntry(ref.index, out, maxBytes);
}

}  // namespace vellum
