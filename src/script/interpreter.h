// Loads scenario scripts and steps them line by line. A script is CP932
// lines, each ended by one NUL; the first byte of a line gives its kind
// (label, comment, assignment, command, block bracket, wait, speaker name)
// and anything else is text, typed into the message window one character
// per step with its inline marks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vellum {

class CommandSet;
class Engine;
class JsonWriter;
class ScriptTrace;

// The searches over a script's bytes that jumps and blocks use, free of any
// engine so that the script lint finds exactly what the interpreter would.
// Labels: a ":" anywhere followed by `name` (case-insensitive) up to the
// line's NUL; the first wins. FindLabelColon gives the offset of that ":"
// (-1: none), FindLabel the offset after its line (-1: none).
int FindLabelColon(ByteSpan script, std::string_view name);
int FindLabel(ByteSpan script, std::string_view name);
// Forward from `offset`; "not found" is the script's size.
int NextLineStartingWith(ByteSpan script, int offset, uint8_t ch);
int FindBlockEnd(ByteSpan script, int offset, std::string_view name);
int FindBlockStart(ByteSpan script, int offset, std::string_view name);

class Interpreter {
 public:
  static constexpr int kScriptBufferSize = 262144;
  // A line with its NUL; longer lines are cut at 2,047 bytes.
  static constexpr int kLineBufferSize = 2048;
  static constexpr int kMaxCallDepth = 9;
  // Script names live in 30-byte fields (call stack, save slots).
  static constexpr size_t kMaxScriptNameBytes = 29;
  static constexpr size_t kMaxSpeakerNameBytes = 86;
  static constexpr size_t kMaxVoiceNameBytes = 31;
  // Text put into the stream by the value and name marks.
  static constexpr size_t kMaxInjectBytes = 63;
  // Instruction lines handled in one step at most, so that a loop of labels
  // and jumps without a wait cannot hold the program: the step ends and the
  // next idle pass carries on where it stopped.
  static constexpr int kMaxLinesPerStep = 1000;

  explicit Interpreter(Engine& engine);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // target 1: the main script; 2: the data script. The script patch set is
  // searched before the script set. False when the script is in neither, or
  // larger than a script buffer (the current script stays).
  bool LoadScript(const std::string& name, int target);
  // What LoadScript does once the entry's bytes are read and un-negated.
  bool InstallScript(std::string_view name, ByteSpan lines, int target);

  // One interpreter step of the idle pass: lines are handled until
  // something is typed, waited for, or a command ends the step.
  void ScriptStep();
  void ClearCallStack() { CallDepth = 0; }
  // Every line run and every command's result go to `trace` (null: off).
  void SetTrace(ScriptTrace* trace) { trace_ = trace; }

  // Jumps to the line after ":" + name (the first match, case-insensitive,
  // the whole rest of that line). A missing label changes nothing.
  void GotoLabel(std::string_view name);
  // The end of the script (or the `end` command): back to the caller, the
  // end of a replay, or nothing (the interpreter stays at the end).
  void EndOfScript();
  // Continues reading at `offset` (kept within the script).
  void JumpTo(int offset);

  // Block searches over the main script, forward from `offset`; "not
  // found" is the script's end, so that reading goes on from there.
  // The first line starting at or after `offset` whose first byte is `ch`.
  int NextLineStartingWith(int offset, uint8_t ch) const;
  // The first line "}:" + name (the rest of the line equal, case-insensitive).
  int FindBlockEnd(int offset, std::string_view name) const;
  // The first line "{:" + name (name a case-insensitive prefix of the rest).
  int FindBlockStart(int offset, std::string_view name) const;
  // The first byte `b` after `offset`; not found: `offset` itself.
  int FindByte(int offset, uint8_t b) const;

  // The current line up to its NUL.
  std::string_view Line() const;
  // Replaces the current line (the action of an `if`), cut to fit.
  void RewriteLine(std::string_view text);
  // Sets AutoCountdown for a wait: typed / (14 - S026) + 3·S026 + 3 ticks.
  void SetAutoCountdown();

  ByteSpan MainScript() const { return mainScript_; }
  // The number, from 1, of the line being read in the main script.
  int LineNumber() const;
  // Puts a saved line back (a loaded game): it always ends with a NUL.
  void RestoreLineBuffer(const std::array<uint8_t, kLineBufferSize>& line);
  ByteSpan DataScript() const { return dataScript_; }

  // "ScriptName", "LoadedName", "ReadPos", "CallDepth".
  void WriteDump(JsonWriter& json) const;

  // Where the story stood, to come back to after a replayed scene: the
  // script, the read position and the whole call stack.
  struct Place {
    std::string scriptName;
    int readPos = 0;
    int callDepth = 0;
    std::array<std::string, kMaxCallDepth> callNames;
    std::array<int32_t, kMaxCallDepth> callReturns{};
  };
  Place Where() const { return {ScriptName, ReadPos, CallDepth, CallNames, CallReturns}; }
  // Loads the place's script again and puts back its position and its
  // call stack (a scene's own calls wrote over the return offsets too).
  void ReturnTo(const Place& place);

  // Name of the current main script as the call stack knows it (CP932).
  std::string ScriptName;
  // Name last loaded as the main script.
  std::string LoadedName;
  int ReadPos = 0;    // offset of the next line to fetch
  int LineStart = 0;  // offset of the line in LineBuffer
  int LinePos = 0;    // next unread byte of a streamed text line
  int DataPos = 0;    // read position in the data script
  int CallDepth = 0;
  std::array<std::string, kMaxCallDepth> CallNames;
  std::array<int32_t, kMaxCallDepth> CallReturns{};
  std::array<uint8_t, kLineBufferSize> LineBuffer{};
  std::string NameBuffer;         // the current speaker name
  std::string LastVoice;          // replayed by the V key
  std::string RecordedSceneName;  // LoadedName at the last `rec`
  bool LineAlreadyRead = false;   // the last `mark` was read before

 private:
  enum class Flow { Next, Stop, Again };

  // Copies the line at ReadPos into LineBuffer and advances ReadPos.
  void FetchLine();
  // The trace's record of the line about to run.
  void TraceLine();
  // Runs the line in LineBuffer by its first byte.
  Flow DispatchLine();
  // Streams the current text line; true when the step must end.
  bool StreamText();
  // An inline tag at LinePos ("["); true when the step must end.
  bool RunInlineTag(bool& lineEnded);
  void RubyAnnotation();
  void SpeakerName();
  // A wait line or mark: TextWait, AutoCountdown, PageFinish.
  void StartTextWait(int kind);
  // `after`: what follows the character (for a translation's word wrap).
  void TypeAndRecord(std::string_view character, bool fromInjection, std::string_view after = {});
  void Inject(std::string_view text);
  void SetWaitTicks(int64_t ticks);
  // The byte at `pos` of the current line; NUL past its end.
  uint8_t LineByte(int pos) const;
  int LineLength() const { return lineLength_; }

  Engine& engine_;
  std::unique_ptr<CommandSet> commands_;
  // The decoded scripts, each at most kScriptBufferSize bytes.
  Bytes mainScript_;
  Bytes dataScript_;
  int mainSize_ = 0;
  int lineLength_ = 0;  // bytes in LineBuffer before its NUL
  std::string inject_;
  size_t injectPos_ = 0;
  ScriptTrace* trace_ = nullptr;
  // LineNumber's place: the script counted in (by the number of scripts
  // installed), how far, and the line there.
  int scriptsInstalled_ = 0;
  mutable int lineCountScript_ = -1;
  mutable int lineCountOffset_ = 0;
  mutable int lineCountNumber_ = 1;
  std::string traceScript_;  // where the line last traced came from
  int traceOffset_ = 0;
};

}  // namespace vellum
