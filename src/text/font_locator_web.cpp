// The browser has no fontconfig: the faces are the files packed with the
// player (the IPA faces, under the same paths as on Debian), and their names,
// weights and coverage are read from the files themselves with FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <system_error>

#include "common/text_encoding.h"
#include "text/font_locator.h"

namespace vellum {
namespace {

// Where the page's file packager puts the faces.
constexpr const char* kPackedFontDir = "/usr/share/fonts";

struct Face {
  FontFile file;
  std::vector<std::string> families;  // UTF-8, English first, each once
  bool bold = false;
  bool japanese = false;
  bool latin = false;
};

void AddOnce(std::vector<std::string>& names, std::string name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(std::move(name));
}

// A name record of the face as UTF-8: UTF-16BE for the Windows platform,
// ASCII for the Macintosh Roman one; empty for any other.
std::string NameText(const FT_SfntName& name) {
  std::string out;
  if (name.platform_id == TT_PLATFORM_MICROSOFT) {
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      uint32_t cp = (uint32_t(name.string[i]) << 8) | name.string[i + 1];
      if (cp >= 0xD800 && cp <= 0xDFFF) return {};  // family names stay in the BMP
      AppendUtf8(out, cp);
    }
  } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
    for (FT_UInt i = 0; i < name.string_len; ++i) {
      if (name.string[i] >= 0x80) return {};
      out += char(name.string[i]);
    }
  }
  return out;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

struct FontLocator::Impl {
  std::vector<Face> faces;

  void Add(FT_Library library, const std::string& path) {
    FT_Face probe = nullptr;
    if (FT_New_Face(library, path.c_str(), -1, &probe) != 0) return;
    const FT_Long count = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long index = 0; index < count; ++index) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, path.c_str(), index, &face) != 0) continue;
      if (FT_IS_SCALABLE(face)) {
        Face entry;
        entry.file = FontFile{path, int(index)};
        if (face->family_name) AddOnce(entry.families, face->family_name);
        const FT_UInt names = FT_Get_Sfnt_Name_Count(face);
        for (FT_UInt i = 0; i < names; ++i) {
          FT_SfntName name;
          if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
          if (name.name_id == TT_NAME_ID_FONT_FAMILY ||
              name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY)
            AddOnce(entry.families, NameText(name));
        }
        entry.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        // Hiragana "あ" stands for the language, as a covered set would.
        const bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
        entry.japanese = unicode && FT_Get_Char_Index(face, 0x3042) != 0;
        // The Latin faces a translation is set in: every lower-case letter.
        entry.latin = unicode;
        for (FT_ULong c = 'a'; entry.latin && c <= 'z'; ++c)
          entry.latin = FT_Get_Char_Index(face, c) != 0;
        if (!entry.families.empty()) faces.push_back(std::move(entry));
      }
      FT_Done_Face(face);
    }
  }

  void AddAll(const std::vector<std::filesystem::path>& files) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    for (const auto& file : files) Add(library, file.string());
    FT_Done_FreeType(library);
  }

  bool HasFamily(const Face& face, const std::string& family) const {
    for (const std::string& name : face.families)
      if (EqualsIgnoreCase(name, family)) return true;
    return false;
  }
};

FontLocator::FontLocator() : impl_(std::make_unique<Impl>()) {
  // Every outline file under the packed folder, in path order.
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(kPackedFontDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".otc")
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  impl_->AddAll(files);
}

FontLocator::FontLocator(const std::vector<std::filesystem::path>& files)
    : impl_(std::make_unique<Impl>()) {
  impl_->AddAll(files);
}

FontLocator::~FontLocator() = default;

std::optional<FontFile> FontLocator::Find(const std::string& family, bool bold) const {
  if (family.empty()) return std::nullopt;
  const Face* found = nullptr;
  for (const Face& face : impl_->faces) {
    if (!impl_->HasFamily(face, family)) continue;
    if (face.bold == bold) return face.file;
    if (!found) found = &face;
  }
  // A regular face asked for, and only a bold one there: the closest weight.
  if (found && !bold) return found->file;
  return std::nullopt;
}

std::optional<std::pair<std::string, FontFile>> FontLocator::FindJapanese() const {
  for (const Face& face : impl_->faces)
    if (face.japanese && !face.bold) return std::pair{face.families.front(), face.file};
  for (const Face& face : impl_->faces)
    if (face.japanese) return std::pair{face.families.front(), face.file};
  return std::nullopt;
}

std::optional<std::pair<std::string, FontFile>> FontLocator::FindForLanguage(
    const std::string& /*language*/) const {
  // Without fontconfig's language sets: the first packed Latin face that is
  // not a Japanese one (the Japanese faces' Latin letters are the
  // fallback's, not the text's).
  for (const Face& face : impl_->faces)
    if (face.latin && !face.japanese && !face.bold)
      return std::pair{face.families.front(), face.file};
  return std::nullopt;
}

std::vector<std::string> FontLocator::FamilyNames() const {
  std::vector<std::string> names;
  for (const Face& face : impl_->faces)
    for (const std::string& name : face.families) AddOnce(names, name);
  return names;
}

std::vector<std::string> FontLocator::NamesOfFamily(const std::string& family) const {
  std::vector<std::string> names;
  if (family.empty()) return names;
  for (const Face& face : impl_->faces)
    if (impl_->HasFamily(face, family))
      for (const std::string& name : face.families) AddOnce(names, name);
  return names;
}

}  // namespace vellum
