/*
 * Finds a picture by name in the archives, reads its entry and decodes it, with the source archive
 * deciding whether it is treated as JPEG. LoadAll sends the fixed start-up names through the same
 * path and carries on past a name that fails.
 */
#include "graphics/picture_loader.h"

#include "graphics/picture_codec.h"

namespace vellum {

bool LoadPicture(const Archives& archives, std::string_view name, Picture& out) {
  EntryRef ref = archives.FindPicture(name);
  if (!ref.Found()) return false;
  Bytes entry;
  if (!archives.Read(ref, entry)) return false;
  return DecodePictureEntry(entry, ref.archive == ArchiveId::Jpeg, out);
}

void SystemPictures::LoadAll(const Archives& archives) {
  LoadPicture(archives, "sys_tw", tw);
  LoadPicture(archives, "sys_sw", sw);
  LoadPicture(archives, "sys_sw2", sw2);
  LoadPicture(archives, "sys_gaiji", gaiji);
  // The right half is cut only from a strip that loaded; otherwise qbtnRight stays as it was.
  if (LoadPicture(archives, "sys_qbtn", qbtn)) {
    qbtnRight.Resize(136, 152);
    qbtnRight.CopyFrom(qbtn, 136, 0, 136, 152, 0, 0);
  }
  LoadPicture(archives, "AUTO_BAR", autoBar);
  LoadPicture(archives, "AUTO_CR", autoCr);
  LoadPicture(archives, "sys_clickw", clickw);
  LoadPicture(archives, "sys_m1btn", m1btn);
  LoadPicture(archives, "sys_empty", empty);
}

}  // namespace vellum
