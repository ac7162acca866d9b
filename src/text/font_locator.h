// Finding the text font's files by face name through fontconfig. The
// game's settings name the faces of the original's system ("ＭＳ 明朝" and
// its kin, in CP932); those map to the IPA faces, and any other name is
// looked up as it stands. A face that is not installed falls back to the
// IPA faces, Mincho first, and without them to any face that fontconfig
// says covers Japanese: the game is all Japanese text, so only a system
// with no such face at all has no text font.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/outline_font.h"

namespace vellum {

// The face name the settings hold when none was chosen: "ＭＳ 明朝" (CP932).
inline constexpr std::string_view kDefaultFaceName = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
// The family every unknown name falls back to first.
inline constexpr std::string_view kFallbackFamily = "IPAMincho";

// The fontconfig family (UTF-8) to ask for a face name given in CP932: the
// IPA family for the original's four faces, else the name itself (empty
// when it is not valid CP932).
std::string FamilyForFaceName(std::string_view cp932Name);

struct ResolvedFont {
  std::string family;  // the family found (UTF-8)
  FontFile regular;
  std::optional<FontFile> bold;  // the family's own bold face, when installed
  bool fellBack = false;         // the asked-for family was not installed
  // When it fell back, one line that says so: "font 'X' not found; using 'Y'".
  std::string notice;
};

class FontLocator {
 public:
  // The system's fontconfig setup.
  FontLocator();
  // Only the given font files (tests, and a game folder's own fonts).
  explicit FontLocator(const std::vector<std::filesystem::path>& files);
  ~FontLocator();
  FontLocator(const FontLocator&) = delete;
  FontLocator& operator=(const FontLocator&) = delete;

  // The files for a face name from the settings, or for the face it falls
  // back to. Nullopt with `error` set when no installed face covers Japanese.
  std::optional<ResolvedFont> Resolve(std::string_view cp932Name, std::string* error) const;

  // A face for a translation's text: `family` (UTF-8) when it is installed,
  // else the one fontconfig ranks first for `language` ("en"), a serif
  // where it can (`notice` then says so when a family was asked for).
  // Nullopt when no face covers the language.
  std::optional<ResolvedFont> ResolveForLanguage(const std::string& family,
                                                 const std::string& language) const;

  // Every family name of the installed outline faces (UTF-8), English and
  // localised alike, in fontconfig's order, each once.
  std::vector<std::string> FamilyNames() const;
  // Every name (UTF-8) the installed faces of `family` go by, English and
  // localised, each once: how a face found under one name is known in a
  // list of the others.
  std::vector<std::string> NamesOfFamily(const std::string& family) const;

 private:
  // The installed face of `family` closest to the weight; nullopt when the
  // family is not installed, or (for bold) when the match is not bold.
  std::optional<FontFile> Find(const std::string& family, bool bold) const;
  // The installed outline face ranked first for Japanese text, regular and
  // upright if it can, and its family; nullopt when no face covers Japanese.
  std::optional<std::pair<std::string, FontFile>> FindJapanese() const;
  // The same for another language ("en"), and its family.
  std::optional<std::pair<std::string, FontFile>> FindForLanguage(const std::string& language) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A resolved face opened, its bold face with it; nullptr with `error` set
// when it does not open.
std::unique_ptr<GlyphRasteriser> OpenResolvedFace(const ResolvedFont& font, std::string* error);

// The face a name from the game stands for (see Resolve), opened; nullptr
// with `error` set when none opens.
std::unique_ptr<GlyphRasteriser> OpenNamedFace(const FontLocator& fonts, std::string_view cp932Name,
                                               std::string* error);

}  // namespace vellum
