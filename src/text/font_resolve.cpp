// Which face a name from the settings stands for, and what it falls back
// to: the same rules whichever way the installed faces are found.
#include <array>
#include <memory>
#include <utility>

#include "common/text_encoding.h"
#include "text/font_locator.h"

namespace vellum {
namespace {

bool SameFile(const FontFile& a, const FontFile& b) {
  if (a.index != b.index) return false;
  std::error_code ec;
  return a.path == b.path || std::filesystem::equivalent(a.path, b.path, ec);
}

}  // namespace

std::string FamilyForFaceName(std::string_view cp932Name) {
  // The original's faces and their IPA counterparts (names in CP932).
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kMapped{{
      {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "IPAMincho"},                  // ＭＳ 明朝
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "IPAGothic"},  // ＭＳ ゴシック
      {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
       "IPAPGothic"},                                                  // ＭＳ Ｐゴシック
      {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "IPAPMincho"},  // ＭＳ Ｐ明朝
  }};
  for (const auto& [name, family] : kMapped)
    if (cp932Name == name) return std::string(family);
  return Cp932ToUtf8(cp932Name).value_or(std::string());
}

std::optional<ResolvedFont> FontLocator::Resolve(std::string_view cp932Name,
                                                 std::string* error) const {
  // The IPA faces in the order they stand in for a missing face: the
  // original's default is a Mincho.
  static constexpr std::array<std::string_view, 4> kIpaFamilies{"IPAMincho", "IPAPMincho",
                                                                "IPAGothic", "IPAPGothic"};
  static_assert(kIpaFamilies[0] == kFallbackFamily);
  ResolvedFont font;
  font.family = FamilyForFaceName(cp932Name);
  std::optional<FontFile> regular = Find(font.family, false);
  if (!regular) {
    font.fellBack = true;
    for (std::string_view family : kIpaFamilies) {
      font.family = std::string(family);
      if ((regular = Find(font.family, false))) break;
    }
  }
  if (!regular) {
    if (auto japanese = FindJapanese()) {
      font.family = std::move(japanese->first);
      regular = japanese->second;
    }
  }
  if (!regular) {
    if (error) {
      *error = "no text font: the face \"" + Cp932ToUtf8Lossy(cp932Name) +
               "\" is not installed, nor " + std::string(kFallbackFamily) +
               " nor any other face that covers Japanese (package fonts-ipafont-mincho)";
    }
    return std::nullopt;
  }
  if (font.fellBack)
    font.notice =
        "font '" + Cp932ToUtf8Lossy(cp932Name) + "' not found; using '" + font.family + "'";
  font.regular = *regular;
  font.bold = Find(font.family, true);
  // A bold match on the very file of the regular face has the same outlines.
  if (font.bold && SameFile(*font.bold, font.regular)) font.bold.reset();
  return font;
}

std::optional<ResolvedFont> FontLocator::ResolveForLanguage(const std::string& family,
                                                            const std::string& language) const {
  ResolvedFont font;
  std::optional<FontFile> regular;
  if (!family.empty()) {
    font.family = family;
    regular = Find(family, false);
  }
  if (!regular) {
    auto found = FindForLanguage(language);
    if (!found) return std::nullopt;
    font.fellBack = !family.empty();
    font.family = std::move(found->first);
    regular = found->second;
    if (font.fellBack) font.notice = "font '" + family + "' not found; using '" + font.family + "'";
  }
  font.regular = *regular;
  font.bold = Find(font.family, true);
  if (font.bold && SameFile(*font.bold, font.regular)) font.bold.reset();
  return font;
}

std::unique_ptr<GlyphRasteriser> OpenResolvedFace(const ResolvedFont& font, std::string* error) {
  return FreeTypeRasteriser::Open(font.regular, font.bold ? &*font.bold : nullptr, error);
}

std::unique_ptr<GlyphRasteriser> OpenNamedFace(const FontLocator& fonts, std::string_view cp932Name,
                                               std::string* error) {
  std::optional<ResolvedFont> font = fonts.Resolve(cp932Name, error);
  return font ? OpenResolvedFace(*font, error) : nullptr;
}

}  // namespace vellum
