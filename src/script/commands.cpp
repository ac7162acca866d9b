#include "script/commands.h"

#include <algorithm>
#include <climits>
#include <string>

#include "common/text_encoding.h"
#include "graphics/objects.h"
#include "graphics/scene.h"
#include "graphics/screen_effects.h"
#include "graphics/transitions.h"
#include "modes/cg_viewer.h"
#include "modes/map_mode.h"
#include "modes/recollection.h"
#include "modes/selection_tree.h"
#include "modes/staff_roll.h"
#include "modes/touch_game.h"
#include "persist/save_load_dialog.h"
#include "persist/system_data.h"
#include "script/choices.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "ui/quick_buttons.h"
#include "ui/system_menu.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/message_window.h"

namespace vellum {
namespace {

// The argument at a fixed offset of the line; empty when the line is shorter.
std::string_view Arg(std::string_view line, int offset) {
  return line.substr(std::min(size_t(offset), line.size()));
}

// `if` looks for its ")" and its action within the first 200 bytes.
constexpr size_t kIfScanLimit = 199;
constexpr size_t kIfActionMax = 200;  // bytes of a rewritten action, NUL included
// `chain` and `call` read at most 100 bytes of script name.
constexpr size_t kMaxCallArgument = 100;
// The character text field of a save slot holds 59 bytes and a NUL.
constexpr size_t kMaxCharacterText = 59;
// `subtitle` looks for its comma in the first 50 bytes.
constexpr size_t kSubtitleSplit = 50;

std::string ScriptNameField(std::string_view name) {
  return std::string(name.substr(0, Interpreter::kMaxScriptNameBytes));
}

}  // namespace

ScriptTarget ParseScriptTarget(std::string_view arg) {
  ScriptTarget target;
  const std::string_view scanned = arg.substr(0, kMaxCallArgument);
  const size_t stop = scanned.find_first_of(" :");
  target.name = scanned.substr(0, stop);
  if (stop != std::string_view::npos && scanned[stop] == ':') {
    target.label = arg.substr(stop + 1);
    target.hasLabel = true;
  }
  return target;
}

std::optional<std::string_view> FindIfAction(std::string_view line) {
  // The action follows the ")" within the first 200 bytes. A condition
  // without ")" has no action.
  size_t i = 4;
  while (i < line.size() && i < kIfScanLimit && line[i] != ')') ++i;
  if (i >= line.size() || line[i] != ')') return std::nullopt;
  ++i;
  while (i < line.size() && i <= kIfScanLimit && line[i] == ' ') ++i;
  if (i > kIfScanLimit) return std::nullopt;
  return line.substr(std::min(i, line.size()));
}

int CompletionRate(const Variables& vars) {
  static constexpr struct {
    int first, last;
  } kRanges[] = {{1, 38}, {101, 131}, {201, 250}, {301, 337}, {401, 444}, {501, 521}, {601, 607}};
  int count = 0;
  for (const auto& range : kRanges)
    for (int flag = range.first; flag <= range.last; ++flag)
      count += vars.TestFlag(FlagSet::E, flag);
  return count * 100 / 228;
}

int CommandSet::Run(Command command, std::string_view line) {
  RunState& run = engine_.Run();
  Variables& vars = engine_.Vars();
  Interpreter& interpreter = engine_.Interpreter();
  const std::string_view arg = Arg(line, GetCommandInfo(command).argumentOffset);
  switch (command) {
    case Command::Gra:
      return Graphic(arg);
    case Command::Music:
      engine_.Sound().PlayMusic(ParseNumber(arg));
      return kCommandNext;
    case Command::Cv:
      return Voice(arg);
    case Command::Go:
      interpreter.GotoLabel(arg);
      return kCommandNext;
    case Command::Clrb:
      engine_.Scene().ClearCharacters(arg);
      return kCommandNext;
    case Command::Select:
      EndSkipForChoice();
      if (run.SkipActive == 3) {
        // Skip goes on past the choice: the scene it did not load is built
        // and shown for the answer.
        engine_.Scene().RebuildScene();
        engine_.Scene().UpdateScreen(0);
        engine_.MessageWindow().Page().SetEmpty(false);
      }
      run.LineDone = true;
      engine_.Choices().BuildChoiceList();
      return kCommandStop;
    case Command::ClickMap:
      EndSkipForChoice();
      engine_.Choices().BuildClickMap(arg);
      return kCommandStop;
    case Command::Switch:
      // A nameless switch has nothing after the keyword.
      engine_.Choices().Switch(line.size() > 7 ? Arg(line, 8) : Arg(line, 7));
      return kCommandStop;
    case Command::Chain:
      return Chain(arg);
    case Command::WaitVEnd:
      if (run.SoundDevicePresent) run.VoiceWait = true;
      return kCommandStop;
    case Command::Spr: {
      Scene& scene = engine_.Scene();
      scene.UpdateScreen(scene.SetCharacters(arg));
      scene.CharacterText = std::string(arg.substr(0, kMaxCharacterText));
      return kCommandNext;
    }
    case Command::Calc:
      Assign(arg, vars, engine_.Random(), [this] { engine_.SystemMenu().UpdateMenuBar(); });
      return kCommandNext;
    case Command::If:
      return If(line);
    case Command::PtSet:
      engine_.Objects().PutPart(arg);
      return kCommandNext;
    case Command::Call:
      return Call(arg);
    case Command::End:
      interpreter.EndOfScript();
      return kCommandStop;
    case Command::Mode:
      engine_.MessageWindow().SwitchTextMode(ParseNumber(arg));
      run.LineDone = true;
      return kCommandStop;
    case Command::Load:
      EndSkipForChoice();
      engine_.SaveLoadDialog().Open(false);
      return kCommandStop;
    case Command::GameInit:
      vars.ClearFlags(FlagSet::F);
      vars.ClearFlags(FlagSet::T);
      vars.ClearV();
      return kCommandNext;
    case Command::Grb:
      engine_.Scene().NoUpdateMark = true;
      engine_.Scene().ShowGraphic(arg);
      return kCommandNext;
    case Command::WinClose:
      if (vars.S(150) == 0 && run.WindowShown) engine_.MessageWindow().CloseWindow();
      return kCommandNext;
    case Command::Special:
      Special(arg);
      return kCommandStop;
    case Command::GameClr:
      GameClear();
      return kCommandNext;
    case Command::PartsLoad:
      engine_.Objects().LoadParts(arg);
      return kCommandNext;
    case Command::BgAnim:
      engine_.Objects().BackgroundAnimation(arg);
      return kCommandNext;
    case Command::Mark:
      Mark(ParseNumber(arg));
      return kCommandNext;
    case Command::GetMax:
      GetMax(arg);
      return kCommandNext;
    case Command::Fix:
      engine_.Scene().FixScreen();
      vars.SetS(23, 0);
      return kCommandNext;
    case Command::Sleep: {
      // Idle passes of 30 ms; under one pass holds until the player clicks.
      const int passes = ParseNumber(arg) / 30;
      run.SleepPasses = passes == 0 ? -1 : passes;
      return kCommandStop;
    }
    case Command::SelTree:
      engine_.SelectionTree().Open(ParseNumber(arg));
      return kCommandStop;
    case Command::Update:
      engine_.Scene().RefreshScreen();
      return kCommandNext;
    case Command::Direct:
      engine_.Objects().ShowDirect(arg);
      return kCommandNext;
    case Command::Save:
      engine_.SystemMenu().CancelSkipAndAuto(false);
      engine_.SaveLoadDialog().Open(true);
      return kCommandStop;
    case Command::Break:
      engine_.Input().StopSkip();
      engine_.SystemMenu().CancelSkipAndAuto(true);
      return kCommandStop;
    case Command::WinOpen:
      engine_.MessageWindow().ShowWindow();
      return kCommandNext;
    case Command::Title:
      vars.SetTitle(arg);
      return kCommandNext;
    case Command::BackTo:
      // A save made during the next choice resumes at the line after this.
      vars.SetS(10, interpreter.ReadPos);
      return kCommandNext;
    case Command::Map:
      EndSkipForChoice();
      engine_.MapMode().Enter();
      return kCommandStop;
    case Command::Return:
      return kCommandNext;
    case Command::Roll:
      engine_.SystemMenu().CancelSkipAndAuto(true);
      engine_.StaffRoll().RunRoll(arg);
      return kCommandStop;
    case Command::Anim:
      if (line.size() > 5 && line[5] == 'q') {
        engine_.Objects().PlayMovieDoubled(Arg(line, 7));
      } else {
        engine_.Objects().PlayMovie(arg);
      }
      return kCommandStop;
    case Command::Shake:
      if (run.SkipActive != 0) return kCommandNext;
      engine_.ScreenEffects().ShakeWindow(arg);
      return kCommandStop;
    case Command::Cjmp:
      return Cjmp(line);
    case Command::SetName:
      SetName();
      return kCommandStop;
    case Command::Subtitle:
      Subtitle(arg);
      return kCommandStop;
    case Command::Viewer:
      engine_.SystemMenu().CancelSkipAndAuto(true);
      engine_.CgViewer().Open(arg);
      return kCommandStop;
    case Command::Se:
      PlayEffect(arg);
      return kCommandNext;
    case Command::SeLoop:
      engine_.Sound().PlayLoopingEffect(Cp932UpperCase(arg));
      return kCommandNext;
    case Command::SeOff:
      engine_.Sound().StopLoopingEffect();
      return kCommandNext;
    case Command::ExitGame:
      engine_.CloseMainWindow();
      return kCommandStop;
    case Command::Rec:
      Record();
      return kCommandNext;
    case Command::TwSet:
      run.WindowShown = ParseNumber(arg) != 0;
      return kCommandNext;
    case Command::Exit:
      if (run.ReplayFlag == 2) engine_.Recollection().EndScene(false);
      else if (run.ReplayFlag != 0) engine_.CgViewer().EndReplay();
      return kCommandStop;
    case Command::Obj:
      engine_.Objects().ObjectCommand(arg);
      return kCommandNext;
    case Command::SRoll:
      engine_.StaffRoll().RunScrollingRoll(arg);
      return kCommandStop;
    case Command::Scroll:
      engine_.ScreenEffects().ScrollPicture(arg);
      return kCommandStop;
    case Command::Kaisou:
      engine_.Recollection().Enter();
      return kCommandStop;
    case Command::ChgPrm:
      return kCommandStop;
    case Command::CgFull:
      engine_.CgViewer().UnlockAll();
      return kCommandStop;
    case Command::Effect:
      engine_.ScreenEffects().RunEffect(arg);
      return kCommandStop;
    case Command::Funi:
      if (line.size() > 5 && line[5] == 'c') {
        for (int i = 600; i < 700; ++i) vars.SetV(i, 0);
      } else {
        engine_.TouchGame().Start(arg);
      }
      return kCommandStop;
  }
  return kCommandNext;
}

int CommandSet::Graphic(std::string_view arg) {
  Scene& scene = engine_.Scene();
  scene.NoUpdateMark = false;
  scene.ShowGraphic(arg);
  // A transition cut short by a click ends the step; one cut short by the
  // close button asks whether to end the game first.
  return engine_.Transitions().AskAfterInterruptedClose() != 0 ? kCommandStop : kCommandNext;
}

int CommandSet::Voice(std::string_view name) {
  Backlog& backlog = engine_.Backlog();
  backlog.AddPageVoice(name);
  engine_.Sound().PlaySound(std::string(name));
  const std::string_view kept = name.substr(0, Interpreter::kMaxVoiceNameBytes);
  engine_.Interpreter().LastVoice = std::string(kept);
  // A voice marker line in the backlog: "@" and the name.
  backlog.AppendText("@" + std::string(kept));
  backlog.NewBacklogLine();
  return kCommandNext;
}

void CommandSet::EndSkipForChoice() {
  // A fast skip loads no backgrounds: the scene is rebuilt before it ends.
  if (engine_.Run().SkipActive == 3) engine_.Scene().RebuildScene();
  engine_.SystemMenu().CancelSkipAndAuto(false);
}

int CommandSet::Chain(std::string_view arg) {
  Interpreter& interpreter = engine_.Interpreter();
  const ScriptTarget target = ParseScriptTarget(arg);
  interpreter.CallDepth = 0;
  interpreter.ScriptName = ScriptNameField(target.name);
  engine_.ResetRunState();
  interpreter.LoadScript(std::string(target.name), 1);
  if (target.hasLabel) interpreter.GotoLabel(target.label);
  return kCommandStop;
}

int CommandSet::Call(std::string_view arg) {
  Interpreter& interpreter = engine_.Interpreter();
  // The call stack has nine levels; a deeper call is refused outright.
  if (interpreter.CallDepth < 0 || interpreter.CallDepth >= Interpreter::kMaxCallDepth)
    return kCommandStop;
  const size_t depth = size_t(interpreter.CallDepth);
  interpreter.CallReturns[depth] = interpreter.ReadPos;
  interpreter.CallNames[depth] = interpreter.ScriptName;
  const ScriptTarget target = ParseScriptTarget(arg);
  std::string name;
  if (!arg.empty() && arg[0] == '$') {
    // "$d": the script named by string variable $d (a non-digit is $0),
    // taken as the current name even before it loads.
    const char d = arg.size() > 1 ? arg[1] : 0;
    name = engine_.Vars().Name(d >= '0' && d <= '9' ? d - '0' : 0);
    interpreter.ScriptName = ScriptNameField(name);
  } else {
    name = std::string(target.name);
  }
  if (interpreter.LoadScript(name, 1)) {
    interpreter.ScriptName = ScriptNameField(name);
    engine_.ResetRunState();
    interpreter.CallDepth += 1;
  }
  if (target.hasLabel) interpreter.GotoLabel(target.label);
  return kCommandStop;
}

int CommandSet::If(std::string_view line) {
  const std::string_view condition = Arg(line, 4);
  if (!TestCondition(condition, engine_.Vars(), engine_.Random())) return kCommandStop;
  const std::optional<std::string_view> found = FindIfAction(line);
  if (!found) return kCommandStop;
  const std::string_view action = *found;
  const char first = action.empty() ? '\0' : action[0];
  if (first == '*' || first == '@' || first == '!') {
    // A command or assignment: it replaces the line and runs at once.
    if (action.size() + 1 > kIfActionMax) return kCommandStop;
    engine_.Interpreter().RewriteLine(action);
    return kCommandAgain;
  }
  engine_.Interpreter().GotoLabel(action);
  return kCommandStop;
}

void CommandSet::Mark(int n) {
  Variables& vars = engine_.Vars();
  Interpreter& interpreter = engine_.Interpreter();
  if (n < 0 || n > 80000) return;
  if (vars.TestFlag(FlagSet::ReadMarks, n)) {
    interpreter.LineAlreadyRead = true;
    return;
  }
  vars.SetFlag(FlagSet::ReadMarks, n);
  if (engine_.Settings().seen != 0) {
    // Skip only runs over text already read: new text ends it.
    interpreter.LineAlreadyRead = false;
    engine_.Run().SkipActive = 0;
    vars.SetS(60, 0);
    engine_.QuickButtons().Redraw(1);
  }
}

void CommandSet::GetMax(std::string_view arg) {
  Variables& vars = engine_.Vars();
  if (arg.empty() || (arg[0] != 'V' && arg[0] != 'v')) return;
  const int target = ParseNumber(arg.substr(1));
  // The maximum starts from 0, so negative values give 0.
  int32_t best = 0;
  for (size_t pos = arg.find(',', 1); pos != std::string_view::npos; pos = arg.find(',', pos + 1)) {
    // Each item: the comma, one letter, the digits.
    best = std::max(best, vars.V(ParseNumber(arg.substr(std::min(pos + 2, arg.size())))));
  }
  vars.SetV(target, best);
}

void CommandSet::GameClear() {
  const int64_t clear = int64_t(engine_.Store().ReadInt("Clear", 0)) + 1;
  const int value = int(std::min<int64_t>(clear, INT_MAX));
  engine_.Store().WriteInt("Clear", value);
  engine_.Settings().clear = value;
  engine_.Vars().SetS(100, value);
  engine_.Vars().SetFlag(FlagSet::E, 999);
  engine_.SystemData().Save();
}

void CommandSet::Special(std::string_view arg) {
  if (arg.empty()) return;
  ScreenEffects& effects = engine_.ScreenEffects();
  switch (arg[0]) {
    case '0':
      effects.WhiteFlash();
      break;
    case '1':
      effects.ShakeWindowVertically();
      break;
    case '2': {
      // The digit, one separator, then top,bottom,level.
      const std::string_view numbers = arg.substr(std::min<size_t>(2, arg.size()));
      const size_t comma1 = numbers.find(',');
      const size_t comma2 =
          comma1 == std::string_view::npos ? comma1 : numbers.find(',', comma1 + 1);
      const int top = ParseNumber(numbers);
      const int bottom =
          comma1 == std::string_view::npos ? 0 : ParseNumber(numbers.substr(comma1 + 1));
      const int level =
          comma2 == std::string_view::npos ? 0 : ParseNumber(numbers.substr(comma2 + 1));
      effects.Letterbox(top, bottom, level);
      break;
    }
    case '3':
    case '4':
      effects.SepiaFade();
      break;
    case '5':
      engine_.StaffRoll().RunEndRoll();
      break;
    case '6':
      engine_.MessageWindow().DrawCompletionRate(CompletionRate(engine_.Vars()));
      break;
    default:
      break;
  }
}

void CommandSet::Record() {
  Variables& vars = engine_.Vars();
  vars.ClearFlags(FlagSet::F);
  vars.ClearV();
  Interpreter& interpreter = engine_.Interpreter();
  interpreter.RecordedSceneName = interpreter.LoadedName;
  // Choice history: a replay starts over, anything else starts recording.
  if (vars.S(151) == 2) {
    vars.SetS(153, 0);
  } else {
    vars.SetS(151, 1);
    vars.SetS(152, 0);
    vars.SetS(153, 0);
  }
}

int CommandSet::Cjmp(std::string_view line) {
  Interpreter& interpreter = engine_.Interpreter();
  Variables& vars = engine_.Vars();
  // The selector is S006 unless an expression follows the keyword.
  const int32_t selector =
      line.size() > 5 ? Evaluate(Arg(line, 6), vars, engine_.Random()) : vars.S(6);
  if (selector >= 0) {
    const int scriptEnd = int(interpreter.MainScript().size());
    // After the closing "}" line (exactly "}").
    const int after = interpreter.NextLineStartingWith(interpreter.ReadPos, '}') + 2;
    int from = interpreter.ReadPos;
    for (int32_t i = 0; i <= selector; ++i) {
      const int open = interpreter.NextLineStartingWith(from, '{');
      // Fewer branches than the selector asks for: on after the list.
      if (open >= scriptEnd || open + 2 > after) {
        interpreter.JumpTo(after);
        break;
      }
      if (i == selector) {
        interpreter.JumpTo(open + 2);  // the line after the "{" line
        break;
      }
      from = open + 2;
    }
  }
  engine_.Run().LineDone = true;
  return kCommandNext;
}

void CommandSet::SetName() {
  RunState& run = engine_.Run();
  Variables& vars = engine_.Vars();
  run.Busy = true;
  engine_.SystemMenu().CancelSkipAndAuto(false);
  engine_.SystemMenu().OpenNameEntry();
  // S006 tells the default names (真城 航一) from names of the player's own.
  const bool defaults = vars.Name(0) == Cp932Text("真城") && vars.Name(1) == Cp932Text("航一");
  vars.SetS(6, defaults ? 0 : 1);
  run.Busy = false;
  engine_.AskPendingClose();
}

void CommandSet::Subtitle(std::string_view arg) {
  RunState& run = engine_.Run();
  // A translation's window ends on a character boundary, so that a line
  // without a comma is never cut inside a UTF-8 character.
  const std::string_view window = engine_.Translated()
                                      ? TextPrefix(TextCodec::Utf8, arg, kSubtitleSplit)
                                      : arg.substr(0, kSubtitleSplit);
  const size_t comma = window.find(',');
  const std::string_view first = comma == std::string_view::npos ? window : arg.substr(0, comma);
  const std::string_view second =
      comma == std::string_view::npos ? std::string_view() : arg.substr(comma + 1);
  engine_.SystemMenu().CancelSkipAndAuto(false);
  run.Busy = true;
  engine_.ScreenEffects().ShowTitleCard(first, second);
  run.Busy = false;
  // The card was drawn over the window: it counts as closed.
  run.WindowShown = false;
  engine_.AskPendingClose();
}

void CommandSet::PlayEffect(std::string_view name) {
  const std::string upper = Cp932UpperCase(name);
  // SEH0..SEH4 belong to the five effect groups the settings can silence.
  if (upper.size() >= 4 && upper.compare(0, 3, "SEH") == 0 && upper[3] >= '0' && upper[3] <= '4' &&
      engine_.Settings().se[size_t(upper[3] - '0')] == 0)
    return;
  engine_.Sound().PlayNamedSound(upper);
}

}  // namespace vellum
