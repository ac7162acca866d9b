// The strings of the texts the game shows outside the message window: the
// data scripts of its modes (read here by the player's own readers, so that
// the kit finds what the player shows and nothing else) and the title cards
// of `subtitle`. Each string keeps the rest of its line in `before` and
// `after`: the commands, numbers, script and picture names of the line are
// never part of it.
#pragma once

#include <string_view>
#include <vector>

#include "translate/script_strings.h"

namespace vlmtool {

// The recollection list "sys_flashbak", up to its ":END": each scene's text
// (before its ",label") and each heading (after its "*").
std::vector<ScriptString> RecollectionListStrings(const DecodedScript& script);

// The viewer's script "view": the title of each scene of a scene-replay
// section (the value after "flag,script,").
std::vector<ScriptString> ViewerStrings(const DecodedScript& script);

// The branch tree "seltree": the name of each entry the tree can show
// (after the blanks of its depth, before ",flag,target").
std::vector<ScriptString> BranchTreeStrings(const DecodedScript& script);

// A staff roll (`sroll`): every line that is not "{", "}" or a "@" command
// and shows something.
std::vector<ScriptString> StaffRollStrings(const DecodedScript& script);

// A slide show (`roll`): every line that is not a "*" or "@" command and
// shows something.
std::vector<ScriptString> SlideShowStrings(const DecodedScript& script);

// The credit column "endroll": each credit line that shows something,
// without its indent (its leading blanks, which stay).
std::vector<ScriptString> CreditColumnStrings(const DecodedScript& script);

// The lines of a `subtitle` command's title card (line number left 0): the
// text before the comma the command looks for in the argument's first 50
// bytes, and the text after it. A card without that comma has one line, the
// argument's first 50 bytes.
std::vector<ScriptString> CardStrings(std::string_view cp932Line, std::string_view utf8Line);

}  // namespace vlmtool
