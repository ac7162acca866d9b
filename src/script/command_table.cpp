#include "script/command_table.h"

#include <array>

namespace vellum {
namespace {

// A keyword ending in a blank takes its argument right after it; any other
// keyword is followed by one separator byte first.
constexpr std::array<CommandInfo, kCommandCount> kCommands{{
    {"gra ", 5},
    {"music ", 7},
    {"cv ", 4},
    {"go ", 4},
    {"clrb", 6},
    {"select", 0},
    {"clickmap ", 10},
    {"switch", 8},
    {"chain ", 7},
    {"wait_v_end", 0},
    {"spr ", 5},
    {"calc ", 6},
    {"if ", 4},
    {"ptset ", 7},
    {"call ", 6},
    {"end", 0},
    {"mode ", 6},
    {"load", 0},
    {"gameinit", 0},
    {"grb ", 5},
    {"win_close", 0},
    {"special ", 9},
    {"gameclr", 0},
    {"partsload ", 11},
    {"bg_anim ", 9},
    {"mark ", 6},
    {"get_max ", 9},
    {"fix", 0},
    {"sleep ", 7},
    {"seltree", 9},
    {"update", 0},
    {"direct ", 8},
    {"save", 0},
    {"break", 0},
    {"win_open", 0},
    {"title ", 7},
    {"backto", 0},
    {"map", 0},
    {"return ", 0},
    {"roll ", 6},
    // "anim" reads its argument one byte later for "animq".
    {"anim", 6},
    {"shake", 7},
    {"cjmp", 6},
    {"setname", 0},
    {"subtitle", 10},
    {"viewer", 8},
    {"se ", 4},
    {"seloop ", 8},
    {"seoff", 0},
    {"exitgame", 0},
    {"rec", 0},
    {"tw_set ", 8},
    // "obj_" hands over everything after the underscore.
    {"exit", 0},
    {"obj_", 5},
    {"sroll", 7},
    {"scroll ", 8},
    {"kaisou", 0},
    {"chgprm", 0},
    {"cgfull", 0},
    {"effect", 8},
    {"funi", 6},
}};

constexpr std::array<InlineTagInfo, kInlineTagCount> kInlineTags{{
    {"0", 0},
    {"1", 0},
    {"2", 0},
    {"gra", 4},
    {"col", 4},
    {"wait", 5},
    {"voice ", 6},
    {"clrb", 5},
    {"delay", 6},
    {"?", 1},
    {"$", 1},
}};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-insensitive prefix compare over the keyword's whole length; a text
// that ends early does not match.
bool MatchesPrefix(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(keyword[i])) return false;
  }
  return true;
}

}  // namespace

const CommandInfo& GetCommandInfo(Command command) { return kCommands[size_t(command)]; }

std::optional<Command> MatchCommand(std::string_view text) {
  for (size_t i = 0; i < kCommands.size(); ++i) {
    if (MatchesPrefix(text, kCommands[i].keyword)) return Command(i);
  }
  return std::nullopt;
}

const InlineTagInfo& GetInlineTagInfo(InlineTag tag) { return kInlineTags[size_t(tag)]; }

std::optional<InlineTag> MatchInlineTag(std::string_view text) {
  for (size_t i = 0; i < kInlineTags.size(); ++i) {
    if (MatchesPrefix(text, kInlineTags[i].name)) return InlineTag(i);
  }
  return std::nullopt;
}

}  // namespace vellum
