// The translation kit: a game's strings out to gettext PO files, one per
// script, and the translated scripts back into a patch archive
// (vg_data2.vlm, which the player searches before vg_data.vlm).
//
// The scripts translated are those the game plays without a translation:
// vg_data.vlm's, with the Shift-JIS entries of a vg_data2.vlm already in
// the game folder in their place (a patch of the game's own; the entries a
// translation patch wrote there declare UTF-8 and are passed over). A patch
// built here carries those entries of the game's own patch that it does
// not translate, so it can take that file's place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vlmtool {

// `translate extract`: writes SCRIPT.po into `poDir` (made when missing)
// for every script that has strings, and MESSAGES.po with the player's own
// words (context "player"). A PO file already there keeps its
// translations, fuzzy marks and translator comments for the strings that
// are still in the script; the translations of strings that are gone stay
// as obsolete entries. `notes` gets one line per script passed over.
bool ExtractTranslation(const std::filesystem::path& gameDir, const std::filesystem::path& poDir,
                        std::vector<std::string>* notes, std::string* error);

// `translate build`: writes the patch archive atomically at `patch`: every
// script with at least one translation put in, as UTF-8 under the
// declaration line, and the player's table of its words (MESSAGES, with
// the PO files' language) when any is translated or a language is named. `warnings` gets a line "SCRIPT:LINE: kind: problem"
// for each string left untranslated or fuzzy, each translation not put in
// and each one the player will cut, and a line per PO file that names no
// script. False (nothing written) when the game, a PO file or the archive
// cannot be read or written.
bool BuildTranslation(const std::filesystem::path& gameDir, const std::filesystem::path& poDir,
                      const std::filesystem::path& patch, std::vector<std::string>* warnings,
                      std::string* error);

// `translate check`: one line "SCRIPT:LINE: kind: problem" for each string
// missing a translation, fuzzy, too long for its box or not usable, and for
// each translated PO entry that matches no line of its script; sorted by
// script and line. Nullopt when the game or a PO file cannot be read.
std::optional<std::vector<std::string>> CheckTranslation(const std::filesystem::path& gameDir,
                                                         const std::filesystem::path& poDir,
                                                         std::string* error);

}  // namespace vlmtool
