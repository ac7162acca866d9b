// The script's keyword tables: the 61 commands of "*" / "@" lines and the 11
// inline tags of text lines. Keywords match case-insensitively as a prefix
// of the line over their full stored length (a trailing blank included), in
// table order; the first match wins, so the order below is significant
// ("exitgame" before "exit", "return " before "rec").
#pragma once

#include <optional>
#include <string_view>

namespace vellum {

// In table order; the underlying value is the table position.
enum class Command {
  Gra,
  Music,
  Cv,
  Go,
  Clrb,
  Select,
  ClickMap,
  Switch,
  Chain,
  WaitVEnd,
  Spr,
  Calc,
  If,
  PtSet,
  Call,
  End,
  Mode,
  Load,
  GameInit,
  Grb,
  WinClose,
  Special,
  GameClr,
  PartsLoad,
  BgAnim,
  Mark,
  GetMax,
  Fix,
  Sleep,
  SelTree,
  Update,
  Direct,
  Save,
  Break,
  WinOpen,
  Title,
  BackTo,
  Map,
  Return,
  Roll,
  Anim,
  Shake,
  Cjmp,
  SetName,
  Subtitle,
  Viewer,
  Se,
  SeLoop,
  SeOff,
  ExitGame,
  Rec,
  TwSet,
  Exit,
  Obj,
  SRoll,
  Scroll,
  Kaisou,
  ChgPrm,
  CgFull,
  Effect,
  Funi,
};
inline constexpr int kCommandCount = 61;

struct CommandInfo {
  std::string_view keyword;
  // Byte offset of the argument from the start of the line (offset 0 is the
  // "*" or "@"); 0 for commands without an argument.
  int argumentOffset;
};

const CommandInfo& GetCommandInfo(Command command);

// Matches the text after a command line's first byte.
std::optional<Command> MatchCommand(std::string_view text);

enum class InlineTag {
  Size0,
  Size1,
  Size2,
  Gra,
  Col,
  Wait,
  Voice,
  Clrb,
  Delay,
  Value,
  Name,
};
inline constexpr int kInlineTagCount = 11;

struct InlineTagInfo {
  std::string_view name;
  // Offset of the argument from the first byte after "["; 0 when none.
  int argumentOffset;
};

const InlineTagInfo& GetInlineTagInfo(InlineTag tag);

// Matches the text after a "[".
std::optional<InlineTag> MatchInlineTag(std::string_view text);

}  // namespace vellum
