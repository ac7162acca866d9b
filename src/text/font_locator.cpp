#include "text/font_locator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <utility>

#include "common/text_encoding.h"

namespace vellum {
namespace {

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

constexpr FcChar8 kJapanese[] = "ja";

const FcChar8* U8(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

// True when one of the pattern's family names (English or localised) is
// `family`. Fontconfig always answers with its best guess, so this is how
// an absent family is told apart.
bool HasFamily(FcPattern* pattern, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, U8(family)) == 0) return true;
  return false;
}

}  // namespace

struct FontLocator::Impl {
  std::unique_ptr<FcConfig, ConfigDeleter> config;

  // The installed face of `family` closest to the weight; nullopt when the
  // family is not installed, or (for bold) when the match is not bold.
  std::optional<FontFile> Find(const std::string& family, bool bold) const {
    if (!config || family.empty()) return std::nullopt;
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, U8(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || !HasFamily(match.get(), family)) return std::nullopt;
    if (bold) {
      int weight = 0;
      if (FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) != FcResultMatch ||
          weight < FC_WEIGHT_DEMIBOLD)
        return std::nullopt;
      // The system's setup may offer the regular face marked for synthetic
      // emboldening; that is no bold face of its own.
      FcBool embolden = FcFalse;
      if (FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden)
        return std::nullopt;
    }
    return FileOf(match.get());
  }

  // The installed outline face that fontconfig ranks first for Japanese
  // text, regular and upright if it can, and its family; nullopt when no
  // face covers Japanese.
  std::optional<std::pair<std::string, FontFile>> FindJapanese() const {
    return FindForLanguage(kJapanese, nullptr);
  }

  // The same for any language, preferring faces of a generic family
  // ("serif") when one is given.
  std::optional<std::pair<std::string, FontFile>> FindForLanguage(const FcChar8* lang,
                                                                  const char* generic) const {
    if (!config) return std::nullopt;
    PatternPtr pattern(FcPatternCreate());
    if (generic) FcPatternAddString(pattern.get(), FC_FAMILY, U8(generic));
    FcLangSet* japanese = FcLangSetCreate();
    FcLangSetAdd(japanese, lang);
    FcPatternAddLangSet(pattern.get(), FC_LANG, japanese);
    FcLangSetDestroy(japanese);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // The whole ranking, since the best match need not cover the language
    // at all: fontconfig always answers with something.
    FcFontSet* sorted = FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result);
    if (!sorted) return std::nullopt;
    std::optional<std::pair<std::string, FontFile>> found;
    for (int i = 0; i < sorted->nfont && !found; ++i) {
      FcPattern* face = sorted->fonts[i];
      FcLangSet* langs = nullptr;
      FcBool scalable = FcFalse;
      FcChar8* family = nullptr;
      if (FcPatternGetLangSet(face, FC_LANG, 0, &langs) != FcResultMatch ||
          FcLangSetHasLang(langs, lang) == FcLangDifferentLang)
        continue;
      if (FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
      if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch) continue;
      if (std::optional<FontFile> file = FileOf(face))
        found.emplace(reinterpret_cast<const char*>(family), *file);
    }
    FcFontSetDestroy(sorted);
    return found;
  }

  static std::optional<FontFile> FileOf(FcPattern* face) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(face, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
  }
};

FontLocator::FontLocator() : impl_(std::make_unique<Impl>()) {
  impl_->config.reset(FcInitLoadConfigAndFonts());
}

FontLocator::FontLocator(const std::vector<std::filesystem::path>& files)
    : impl_(std::make_unique<Impl>()) {
  impl_->config.reset(FcConfigCreate());
  if (!impl_->config) return;
  for (const auto& file : files) FcConfigAppFontAddFile(impl_->config.get(), U8(file.string()));
}

FontLocator::~FontLocator() = default;

std::vector<std::string> FontLocator::FamilyNames() const {
  std::vector<std::string> names;
  if (!impl_->config) return names;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(impl_->config.get(), pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (!fonts) return names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
      std::string name(reinterpret_cast<const char*>(family));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
  }
  FcFontSetDestroy(fonts);
  return names;
}

std::vector<std::string> FontLocator::NamesOfFamily(const std::string& family) const {
  std::vector<std::string> names;
  if (!impl_->config || family.empty()) return names;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, U8(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(impl_->config.get(), pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (!fonts) return names;
  for (int i = 0; i < fonts->nfont; ++i) {
    // Only faces that really carry the name (the list matches loosely).
    if (!HasFamily(fonts->fonts[i], family)) continue;
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch;
         ++k) {
      std::string text(reinterpret_cast<const char*>(name));
      if (std::find(names.begin(), names.end(), text) == names.end())
        names.push_back(std::move(text));
    }
  }
  FcFontSetDestroy(fonts);
  return names;
}

std::optional<FontFile> FontLocator::Find(const std::string& family, bool bold) const {
  return impl_->Find(family, bold);
}

std::optional<std::pair<std::string, FontFile>> FontLocator::FindJapanese() const {
  return impl_->FindJapanese();
}

std::optional<ResolvedFont> FontLocator::ResolveForLanguage(const std::string& family,
                                                            const std::string& language) const {
  ResolvedFont font;
  std::optional<FontFile> regular;
  if (!family.empty()) {
    font.family = family;
    regular = impl_->Find(family, false);
  }
  if (!regular) {
    auto found = impl_->FindForLanguage(reinterpret_cast<const FcChar8*>(language.c_str()), "serif");
    if (!found) return std::nullopt;
    font.fellBack = !family.empty();
    font.family = std::move(found->first);
    regular = found->second;
  }
  font.regular = *regular;
  font.bold = impl_->Find(font.family, true);
  if (font.bold && *font.bold == font.regular) font.bold.reset();
  return font;
}

}  // namespace vellum
