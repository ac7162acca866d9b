#include "archive/archives.h"

// Placeholder until the archive readers land: every set is empty.
namespace vellum {

int ArchiveSet::FindEntry(std::string_view) const { return -1; }
bool ArchiveSet::ReadEntry(int, Bytes&) const { return false; }
ArchiveSet ParseScriptIndex(ByteSpan, std::string*) { return {}; }
ArchiveSet ParseDataIndex(ByteSpan, std::string*) { return {}; }
std::string Archives::FileName(ArchiveId) { return {}; }
bool Archives::AllowsSecondFolder(ArchiveId) { return false; }
void Archives::OpenScriptArchives(const std::filesystem::path&, bool) {}
void Archives::OpenDataArchives(const std::filesystem::path&, const std::string&, bool) {}
EntryRef Archives::FindScript(std::string_view) const { return {}; }
EntryRef Archives::FindPicture(std::string_view) const { return {}; }
EntryRef Archives::FindSound(std::string_view, const SoundSetEnables&) const { return {}; }
EntryRef Archives::FindMusic(int) const { return {}; }
bool Archives::Read(const EntryRef&, Bytes&) const { return false; }

}  // namespace vellum
