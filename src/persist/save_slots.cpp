/*
 * Turns the running game into a slot file of one fixed size and back again. For a save, Capture
 * gathers the engine's state into a SlotContents, EncodeSlot lays that out at the slot_layout
 * offsets, and SaveSlot writes the bytes in one go. For a load, ReadForLoading decodes the file
 * and has Unplayable judge it while the game is still untouched; LoadSlot then quiets the engine
 * and hands the contents to Restore. Encoding and decoding must agree on every offset and size,
 * and a state entry that Capture fills needs its counterpart in Restore. Checking is shared out:
 * DecodeSlot looks at the size alone, Unplayable refuses what cannot go on, and Restore clamps
 * many of the numbers it takes over.
 */
#include "persist/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "archive/archives.h"
#include "common/file_io.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "modes/touch_game.h"
#include "persist/system_data.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/message_window.h"
#include "text/player_text.h"
#include "ui/quick_buttons.h"
#include "ui/system_menu.h"

namespace vellum {

namespace L = slot_layout;

namespace {

// The names block: field offsets and sizes inside its 1,024 bytes.
struct NameField {
  // The offset counts from L::kNames, not from the start of the file. The size includes the
  // terminating zero, so a field of 30 holds 29 bytes of text.
  size_t offset, size;
};
// The call names lie at the front of the block, one every 30 bytes. The first named field starts
// at 270, so nine of them fit (9 × 30 = 270); a tenth would overlap the script name.
constexpr size_t kCallNameSize = 30;
constexpr NameField kScriptNameField{270, 30};
constexpr NameField kLoadedNameField{300, 30};
constexpr NameField kBackgroundField{330, 30};
constexpr NameField kCharacterField{360, 60};
constexpr NameField kReservedField{420, 30};
constexpr NameField kRecordedField{450, 30};
constexpr NameField kLoopingField{480, 30};
constexpr NameField kLastVoiceField{510, 30};
constexpr NameField kNameBufferField{540, 20};

// Strides as well as sizes: page i's names start i × 128 bytes into their block and its voices i ×
// 256 bytes into theirs.
constexpr size_t kPageNameSize = 128;
constexpr size_t kPageVoiceSize = 256;
// The characters of one backlog page; page i starts at i × 2000 in the page ring, both in Capture
// and in Restore.
constexpr size_t kPageSize = 2000;

// Text into a zeroed field, cut so that its terminating zero fits and no
// two-byte character is split.
void PutText(Bytes& out, size_t offset, size_t size, std::string_view text, TextCodec codec) {
  std::string_view cut = TextPrefix(codec, text, size - 1);
  // No zero is written after the text, so the field must be zeroed beforehand. EncodeSlot starts
  // from a zeroed buffer, and WriteSlotComment clears its field first.
  std::memcpy(out.data() + offset, cut.data(), cut.size());
}

// Reads up to the first zero, or the whole field when it has none. The span must reach offset +
// size; DecodeSlot's size check comes first for that reason.
std::string GetText(ByteSpan in, size_t offset, size_t size) {
  return std::string(FieldText(in.data() + offset, size));
}

// The length comes from the array's type, so resizing an array in SlotContents changes how many
// bytes land in the file and may run into the next field.
template <size_t N>
void PutBytes(Bytes& out, size_t offset, const std::array<uint8_t, N>& a) {
  std::memcpy(out.data() + offset, a.data(), N);
}

template <size_t N>
void GetBytes(ByteSpan in, size_t offset, std::array<uint8_t, N>& a) {
  std::memcpy(a.data(), in.data() + offset, N);
}

// Each number takes four bytes, lowest byte first, whatever the machine's own order; a negative
// one passes through as its unsigned pattern, so -1 is stored as four bytes of 255 and GetInts
// reads -1 back.
template <size_t N>
void PutInts(Bytes& out, size_t offset, const std::array<int32_t, N>& a) {
  for (size_t i = 0; i < N; ++i) StoreLE32(out.data() + offset + 4 * i, uint32_t(a[i]));
}

template <size_t N>
void GetInts(ByteSpan in, size_t offset, std::array<int32_t, N>& a) {
  for (size_t i = 0; i < N; ++i) a[i] = int32_t(LoadLE32(in.data() + offset + 4 * i));
}

}  // namespace

// The date and time take 19 characters and two blanks follow, so the title starts at byte 21. The
// dialog relies on this: it reads bytes 0 to 18 as the date, and from byte 20 on (one blank and
// the title) as the detail.
std::string SlotHeaderText(const std::tm& when, std::string_view title, bool onMap,
                           TextCodec codec) {
  char date[64];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d:%02d  ", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string text = date;
  text += title;
  // Titles are at most 63 bytes, so "(Map)" always fits after the cut at
  // 94; a longer text gives way to it rather than running into the comment.
  static constexpr std::string_view kMap = "(Map)";
  // The room for "(Map)" is set aside before the cut, so that the mark stays whole and the title
  // is what gets shortened. With a title of 63 bytes the text is 21 + 63 = 84 bytes, 89 with the
  // mark.
  const size_t room = onMap ? L::kHeaderTextEnd - kMap.size() : L::kHeaderTextEnd;
  std::string out(TextPrefix(codec, text, room));
  if (onMap) out += kMap;
  return out;
}

// Every byte not written below stays zero, which is what ends the texts and what an unset field
// reads as.
Bytes EncodeSlot(const SlotContents& c) {
  Bytes out(L::kFileSize, 0);
  // Cuts must follow the encoding of the texts themselves, so the codec comes from the contents
  // being written; the state array therefore has to be filled before this is called.
  const TextCodec codec = c.state[kStTranslated] != 0 ? TextCodec::Utf8 : TextCodec::Cp932;
  // Hides the function of the same name so that the calls below need not pass the codec.
  const auto PutText = [&](Bytes& to, size_t offset, size_t size, std::string_view text) {
    vellum::PutText(to, offset, size, text, codec);
  };
  // PutText keeps one byte for the zero, so the extra 1 lets the text use all of its
  // kHeaderTextEnd bytes.
  PutText(out, L::kHeader, L::kHeaderTextEnd + 1, c.headerText);
  PutText(out, L::kComment, L::kCommentSize - 1, c.comment);  // 30 bytes of text at most
  PutBytes(out, L::kFFlags, c.fFlags);
  PutBytes(out, L::kKeptBlock, c.keptBlock);
  PutInts(out, L::kV, c.v);
  PutInts(out, L::kS, c.s);
  PutBytes(out, L::kReadMarks, c.readMarks);
  PutBytes(out, L::kTFlags, c.tFlags);
  PutInts(out, L::kState, c.state);
  PutBytes(out, L::kLineLog, c.lineLog);
  PutBytes(out, L::kLineBuffer, c.lineBuffer);
  for (size_t i = 0; i < c.callNames.size(); ++i)
    PutText(out, L::kNames + i * kCallNameSize, kCallNameSize, c.callNames[i]);
  // Adds the start of the names block to the field's own offset; the lambda of the same name in
  // DecodeSlot does the reverse.
  auto name = [&](NameField f, const std::string& text) {
    PutText(out, L::kNames + f.offset, f.size, text);
  };
  name(kScriptNameField, c.scriptName);
  name(kLoadedNameField, c.loadedName);
  name(kBackgroundField, c.backgroundName);
  name(kCharacterField, c.characterText);
  name(kReservedField, c.reserved);
  name(kRecordedField, c.recordedSceneName);
  name(kLoopingField, c.loopingEffect);
  name(kLastVoiceField, c.lastVoice);
  name(kNameBufferField, c.nameBuffer);
  PutBytes(out, L::kNameTable, c.nameTable);
  PutBytes(out, L::kPageChars, c.pageChars);
  PutBytes(out, L::kPageAttrs, c.pageAttrs);
  PutBytes(out, L::kPageRing, c.pageRing);
  PutInts(out, L::kPageS023, c.pageS023);
  for (size_t i = 0; i < 20; ++i) {
    PutText(out, L::kPageNames + i * kPageNameSize, kPageNameSize, c.pageNames[i]);
    PutText(out, L::kPageVoices + i * kPageVoiceSize, kPageVoiceSize, c.pageVoices[i]);
  }
  PutInts(out, L::kPageFull, c.pageFullScreen);
  // At three bytes a pixel, 160 × 120 comes to 57,600 bytes. A shorter thumbnail leaves the rest
  // zero, and a longer one is cut so that it cannot run past the end of the buffer.
  const size_t thumbBytes = size_t(L::kThumbWidth) * L::kThumbHeight * 3;
  std::memcpy(out.data() + L::kThumbnail, c.thumbnail.data(),
              std::min(thumbBytes, c.thumbnail.size()));
  return out;
}

// The size is the one thing checked here, and it must match exactly, since every read below uses
// fixed offsets without looking at the length again. The values themselves are taken as they are.
// `why` may be null; it is written only on refusal.
std::optional<SlotContents> DecodeSlot(ByteSpan in, std::string* why) {
  if (in.size() != L::kFileSize) {
    if (why) {
      *why = "not a save slot: " + std::to_string(in.size()) + " bytes instead of " +
             std::to_string(L::kFileSize);
    }
    return std::nullopt;
  }
  SlotContents c;
  c.headerText = GetText(in, L::kHeader, L::kHeaderTextEnd);
  c.comment = GetText(in, L::kComment, L::kCommentSize);
  GetBytes(in, L::kFFlags, c.fFlags);
  GetBytes(in, L::kKeptBlock, c.keptBlock);
  GetInts(in, L::kV, c.v);
  GetInts(in, L::kS, c.s);
  GetBytes(in, L::kReadMarks, c.readMarks);
  GetBytes(in, L::kTFlags, c.tFlags);
  GetInts(in, L::kState, c.state);
  GetBytes(in, L::kLineLog, c.lineLog);
  GetBytes(in, L::kLineBuffer, c.lineBuffer);
  for (size_t i = 0; i < c.callNames.size(); ++i)
    c.callNames[i] = GetText(in, L::kNames + i * kCallNameSize, kCallNameSize);
  auto name = [&](NameField f) { return GetText(in, L::kNames + f.offset, f.size); };
  c.scriptName = name(kScriptNameField);
  c.loadedName = name(kLoadedNameField);
  c.backgroundName = name(kBackgroundField);
  c.characterText = name(kCharacterField);
  c.reserved = name(kReservedField);
  c.recordedSceneName = name(kRecordedField);
  c.loopingEffect = name(kLoopingField);
  c.lastVoice = name(kLastVoiceField);
  c.nameBuffer = name(kNameBufferField);
  GetBytes(in, L::kNameTable, c.nameTable);
  GetBytes(in, L::kPageChars, c.pageChars);
  GetBytes(in, L::kPageAttrs, c.pageAttrs);
  GetBytes(in, L::kPageRing, c.pageRing);
  GetInts(in, L::kPageS023, c.pageS023);
  for (size_t i = 0; i < 20; ++i) {
    c.pageNames[i] = GetText(in, L::kPageNames + i * kPageNameSize, kPageNameSize);
    c.pageVoices[i] = GetText(in, L::kPageVoices + i * kPageVoiceSize, kPageVoiceSize);
  }
  GetInts(in, L::kPageFull, c.pageFullScreen);
  // The thumbnail is the last field, so it takes everything to the end of the file.
  c.thumbnail.assign(in.begin() + L::kThumbnail, in.end());
  return c;
}

// ---------------------------------------------------------------------------

SaveSlots::SaveSlots(Engine& engine) : engine_(engine) {}

std::filesystem::path SaveSlots::SlotFile(int n) const {
  char name[16];
  std::snprintf(name, sizeof name, "save%02d.dat", std::clamp(n, 0, 99));
  return engine_.Options().saveDir / "save" / name;
}

// Lists the slots in ascending order. A file that cannot be examined counts as absent; the error
// code is there so that the test does not throw.
std::vector<int> SaveSlots::ExistingSlots() const {
  std::vector<int> slots;
  std::error_code ec;
  for (int n = 1; n <= kMaxSlot; ++n)
    if (std::filesystem::is_regular_file(SlotFile(n), ec)) slots.push_back(n);
  return slots;
}

namespace {

// The scene shrunk to the thumbnail: each thumbnail pixel is the mean of the
// block of scene pixels it covers (5 × 5 for the 800 × 600 scene).
std::vector<uint8_t> Thumbnail(const Picture& scene) {
  const int tw = L::kThumbWidth, th = L::kThumbHeight;
  std::vector<uint8_t> out(size_t(tw) * th * 3, 0);
  // A scene smaller than the thumbnail gives a black one. Past this test each block holds at least
  // one pixel, so the division by `count` below cannot be by zero.
  if (scene.Width() < tw || scene.Height() < th) return out;
  for (int ty = 0; ty < th; ++ty) {
    // The end of one block is computed just as the start of the next, so the blocks meet without
    // gap or overlap even when the sizes do not divide evenly. For 600 rows, ty = 119 covers rows
    // 595 to 599.
    const int y0 = ty * scene.Height() / th, y1 = (ty + 1) * scene.Height() / th;
    for (int tx = 0; tx < tw; ++tx) {
      const int x0 = tx * scene.Width() / tw, x1 = (tx + 1) * scene.Width() / tw;
      int sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = scene.Row(y) + x0 * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const int count = (y1 - y0) * (x1 - x0);
      uint8_t* t = out.data() + (size_t(ty) * tw + tx) * 3;
      // Adding half the count rounds to the nearest value instead of down: with 25 pixels, a sum
      // of 312 gives 324 / 25 = 12 and a sum of 313 gives 325 / 25 = 13.
      for (int k = 0; k < 3; ++k) t[k] = uint8_t((sum[k] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace

// Reads the engine without changing it. The comment is left empty; SaveSlot fills it in when it is
// given one.
SlotContents SaveSlots::Capture() const {
  Engine& e = engine_;
  const RunState& run = e.Run();
  const Variables& vars = e.Vars();
  const Interpreter& in = e.Interpreter();
  const MessageWindow& window = e.MessageWindow();
  const Backlog& log = e.Backlog();
  const Scene& scene = e.Scene();
  constexpr int kMapMode = 4;
  const bool onMap = run.EngineMode == kMapMode;

  SlotContents c;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  c.headerText = SlotHeaderText(local, vars.Name(Variables::kTitleEntry), onMap, e.Codec());
  // Copies no more than the smaller of the two sizes; array bytes beyond the engine's flags stay
  // as SlotContents made them.
  auto copyFlags = [&](FlagSet set, auto& a) {
    auto bytes = vars.FlagBytes(set);
    std::copy_n(bytes.begin(), std::min(bytes.size(), a.size()), a.begin());
  };
  copyFlags(FlagSet::F, c.fFlags);
  copyFlags(FlagSet::T, c.tFlags);
  copyFlags(FlagSet::ReadMarks, c.readMarks);
  // The block is not interpreted here: what Restore took from the loaded slot goes into the next
  // save as it was.
  c.keptBlock = keptBlock_;
  for (int i = 0; i < 1000; ++i) c.v[size_t(i)] = vars.V(i);
  for (int i = 0; i < 200; ++i) c.s[size_t(i)] = vars.S(i);

  auto& st = c.state;
  // All return positions are stored, not just those below the current depth; the depth says how
  // many of them count.
  st[kStCallDepth] = in.CallDepth;
  for (int i = 0; i < Interpreter::kMaxCallDepth; ++i)
    st[size_t(kStCallReturns + i)] = in.CallReturns[size_t(i)];
  st[kStWindowShown] = run.WindowShown;
  st[kStWaitTicks] = run.WaitTicks;
  st[kStCharDelay] = run.CharDelay;
  st[kStTextWait] = run.TextWait;
  // The map screen is stored as normal play, and the resume offset below points at its line, so
  // running that line again brings the map back.
  st[kStEngineMode] = onMap ? 0 : run.EngineMode;
  st[kStNoUpdateMark] = scene.NoUpdateMark;
  st[kStTextCol] = window.TextCol();
  st[kStTextRow] = window.TextRow();
  st[kStCharSize] = window.Page().CharSize();
  st[kStTextColour] = window.Page().Colour();
  st[kStLogLineCount] = log.LineCount();
  st[kStLogWritePos] = log.WritePos();
  st[kStScriptRunning] = run.ScriptRunning;
  st[kStLineDone] = run.LineDone;
  st[kStLineStart] = in.LineStart;
  // A waiting choice or click map is read again on loading, so that it
  // waits again; so is the map screen's line.
  int resume = in.ReadPos;
  // S(10) gives the position when it is not zero, otherwise the start of the current line does.
  // With S(10) = 0, LineStart = 340 and ReadPos = 372, the slot resumes at 340. The map test comes
  // after this and overrides it.
  if (run.InputWait != 0) resume = vars.S(10) != 0 ? vars.S(10) : in.LineStart;
  if (onMap) resume = in.LineStart;
  st[kStResumeOffset] = resume;
  st[kStScriptLength] = int32_t(in.MainScript().size());
  st[kStLinePos] = in.LinePos;
  st[kStFullScreenText] = vars.S(150);
  st[kStPageCount] = log.PageCount();
  st[kStWindowEmpty] = window.Page().Empty();
  // Read back in two places: EncodeSlot chooses its codec by it, and Unplayable compares it with
  // the game that wants to load the slot.
  st[kStTranslated] = e.Translated() ? 1 : 0;

  auto logBytes = log.LogBytes();
  // The length is that of the slot's array, so the log must supply at least that many bytes.
  std::copy_n(logBytes.begin(), c.lineLog.size(), c.lineLog.begin());
  c.lineBuffer = in.LineBuffer;
  for (int i = 0; i < Interpreter::kMaxCallDepth; ++i) c.callNames[size_t(i)] = in.CallNames[size_t(i)];
  c.scriptName = in.ScriptName;
  c.loadedName = in.LoadedName;
  c.backgroundName = scene.BackgroundName;
  c.characterText = scene.CharacterText;
  c.recordedSceneName = in.RecordedSceneName;
  c.lastVoice = in.LastVoice;
  c.nameBuffer = in.NameBuffer;
  auto table = vars.NameTable();
  std::copy(table.begin(), table.end(), c.nameTable.begin());
  std::copy(window.Page().Chars().begin(), window.Page().Chars().end(), c.pageChars.begin());
  std::copy(window.Page().Attributes().begin(), window.Page().Attributes().end(),
            c.pageAttrs.begin());
  for (int i = 0; i < Backlog::kPages; ++i) {
    const Backlog::Page& page = log.PageAt(i);
    // Pages keep their index in the ring; Restore puts each back under the same number, so that
    // the saved page count still fits them.
    std::copy(page.chars.begin(), page.chars.end(), c.pageRing.begin() + ptrdiff_t(i) * kPageSize);
    c.pageS023[size_t(i)] = page.s023;
    c.pageFullScreen[size_t(i)] = page.fullScreen;
    c.pageNames[size_t(i)] = page.pictureNames;
    c.pageVoices[size_t(i)] = page.voices;
  }
  c.thumbnail = Thumbnail(scene.ScenePicture());
  return c;
}

// `silent` leaves out the sound, the notice and the reset of S(26), for the dialog; a failure is
// reported either way. False means that the slot was not written, and then neither the system data
// nor the last-slot setting is touched.
bool SaveSlots::SaveSlot(int n, bool silent, std::optional<std::string_view> comment) {
  if (n < 1 || n > kMaxSlot) return false;
  Engine& e = engine_;
  RunState& run = e.Run();
  // Done before Capture, so that the slot holds the reset value.
  if (!silent) e.Vars().SetS(26, 0);
  const std::filesystem::path file = SlotFile(n);
  std::error_code ec;
  // The error is not looked at here: without the folder the write below fails, and that failure is
  // what the player hears about.
  std::filesystem::create_directories(file.parent_path(), ec);
  // Both ways out below must clear this again, the failed write included.
  run.Busy = true;
  if (!silent && n <= 20) e.Sound().PlaySound("SSE05");
  SlotContents contents = Capture();
  // The comment goes into the same write as the rest: written after it, a
  // kill between the two would leave the slot without its comment.
  if (comment) contents.comment = std::string(*comment);
  std::string error;
  const bool written = WriteFileAtomic(file, EncodeSlot(contents), &error);
  if (!written) {
    std::cerr << "vellum: " << file.string() << ": the game could not be saved: " << error << "\n";
    // The player asked for the save, from a key, a button or the dialog:
    // say so in the window too. The slot's old file is untouched.
    e.ShowMessage(e.Options().title,
                  PlayerText("セーブできませんでした。") + std::string("\n") + error,
                  MessageBoxKind::Error);
    run.Busy = false;
    return false;
  }
  e.SystemData().Sync();
  if (!silent) e.SystemMenu().ShowNotice(PlayerText("セーブしました"), 500);
  run.Busy = false;
  // Slots above 60 are not remembered as the last one. The number goes into the settings in memory
  // and into the store, so both agree.
  if (n <= 60) {
    e.Settings().lastSaveSlot = n;
    e.Store().WriteInt("LastSaveSlot", n);
  }
  return true;
}

// Not silent, so the player gets the notice. The result can be dropped because SaveSlot has
// already reported a failure.
void SaveSlots::QuickSave() { SaveSlot(kQuickSlot, false, std::string_view("Quick Save")); }

// Normal play and the map are the two modes that Capture and Restore can bring back. SaveSlot does
// not ask this itself; the question is for whoever offers the save.
bool SaveSlots::StateCanBeSaved() const {
  constexpr int kMapMode = 4;
  const int mode = engine_.Run().EngineMode;
  return (mode == 0 || mode == kMapMode) && !engine_.TouchGame().Running();
}

// Changes the comment alone by rewriting the whole file with that one field replaced. A slot that
// is missing or has the wrong size gives false without a message and is left as it is.
bool SaveSlots::WriteSlotComment(int n, std::string_view text) {
  if (n < 1 || n > kMaxSlot) return false;
  const std::filesystem::path file = SlotFile(n);
  std::string error;
  std::optional<Bytes> bytes = ReadWholeFile(file, &error);
  if (!bytes || bytes->size() != L::kFileSize) return false;
  // The old text must go first, because PutText writes no zero of its own: "A" over "Quick Save"
  // would otherwise read "Auick Save".
  std::fill_n(bytes->begin() + L::kComment, L::kCommentSize, 0);
  PutText(*bytes, L::kComment, L::kCommentSize - 1, text, engine_.Codec());
  if (!WriteFileAtomic(file, *bytes, &error)) {
    std::cerr << "vellum: " << file.string() << ": the comment could not be written: " << error
              << "\n";
    return false;
  }
  return true;
}

// Changes nothing in the game, so the dialog can call it to test a slot before closing; LoadSlot
// then reads the file afresh and decides for itself. An empty slot returns nullopt quietly, while
// a file that is there but refused is also reported to the player.
std::optional<SlotContents> SaveSlots::ReadForLoading(int n) {
  if (n < 1 || n > kMaxSlot) return std::nullopt;
  Engine& e = engine_;
  const std::filesystem::path file = SlotFile(n);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  // The whole file is read and checked before anything changes: a slot
  // that is not whole would mix two games into one state.
  std::string why;
  // `why` gathers the reason from whichever step fails: reading, decoding or the check for
  // playability.
  std::optional<Bytes> bytes = ReadWholeFile(file, &why);
  std::optional<SlotContents> contents;
  if (bytes) contents = DecodeSlot(*bytes, &why);
  if (contents) {
    // An empty answer means playable. Otherwise the contents are dropped, so that one test below
    // covers every kind of refusal.
    why = Unplayable(*contents);
    if (!why.empty()) contents.reset();
  }
  if (!contents) {
    std::cerr << "vellum: " << file.string() << ": not loaded: " << why << "\n";
    // Asked for and refused: the player is told, and plays on as before.
    e.ShowMessage(e.Options().title,
                  PlayerText("ロードできませんでした。") + std::string("\n") +
                      file.filename().string() + ": " + why,
                  MessageBoxKind::Error);
  }
  return contents;
}

// The one point of failure is the read at the top. Once the contents are in hand the load runs to
// its end, so the input hold and the busy flag set on the way are released again.
bool SaveSlots::LoadSlot(int n, bool silent) {
  Engine& e = engine_;
  const std::optional<SlotContents> contents = ReadForLoading(n);
  if (!contents) return false;

  // From here until the loaded game runs, nothing the player gives (a
  // key still held, a click on the fading picture) is meant for it.
  e.Platform().HoldInput(true);
  RunState& run = e.Run();
  e.Sound().ReleaseAllChannels();
  run.WindowShown = false;
  e.SystemMenu().CancelSkipAndAuto(true);
  e.Sound().StopLoopingEffect();
  // A choice on screen goes with the state it belonged to.
  run.InputWait = 0;

  run.Busy = true;
  run.ScriptRunning = false;
  // Runs while the variables still belong to the game being left; Restore calls it again once the
  // loaded flags are in place.
  e.SystemData().Sync();
  // Stops the old track before Restore, which starts the slot's own track if it has one.
  e.Sound().PlayMusic(0);
  if (n <= 20) e.Sound().PlaySound("SSE06");
  if (!silent) e.SystemMenu().ShowNotice(PlayerText("ロードします"), 300);
  Restore(*contents);
  run.Busy = false;
  e.SystemMenu().UpdateMenuBar();
  e.Platform().HoldInput(false);
  return true;
}

// Returns the reason a slot cannot be continued, or an empty string when it can. ReadForLoading
// shows the text after the file's name, so each reason is worded to follow "save05.dat: ".
std::string SaveSlots::Unplayable(const SlotContents& c) const {
  const Archives& archives = engine_.Archives();
  // Script names are looked up in upper case, whatever case the slot holds.
  auto missing = [&](const std::string& name) {
    return !archives.FindScript(Cp932UpperCase(name)).Found();
  };
  // Names in the slot are CP932 and the message is UTF-8; bytes that do not convert must not spoil
  // the message, hence the lossy conversion.
  auto quoted = [](const std::string& name) { return "\"" + Cp932ToUtf8Lossy(name) + "\""; };
  // The script it continues in must be there, or nothing can go on; so
  // must every script the calls return to.
  // A translation's text (UTF-8, laid out by its own rules) and the
  // original's cannot stand in for each other.
  if ((c.state[kStTranslated] != 0) != engine_.Translated())
    return c.state[kStTranslated] != 0
               ? "it was saved with a translation, which this game folder does not have"
               : "it was saved without the translation this game folder now plays";
  // This is the script that Restore passes to LoadScript.
  if (missing(c.loadedName))
    return "its script " + quoted(c.loadedName) + " is not in the archives";
  // Clamped as in Restore, so that just the calls that will be returned to are checked; names
  // beyond the depth may be stale. A negative depth checks none.
  const int depth = std::clamp(c.state[kStCallDepth], 0, Interpreter::kMaxCallDepth);
  for (int i = 0; i < depth; ++i) {
    const std::string& name = c.callNames[size_t(i)];
    if (missing(name))
      return "the script " + quoted(name) + " its call " + std::to_string(i + 1) +
             " returns to is not in the archives";
  }
  // Refused rather than clamped, since a huge wait would look like a hang. Negative waits pass
  // here and become 0 in Restore.
  if (c.state[kStWaitTicks] > kMaxWaitTicks)
    return "it waits " + std::to_string(c.state[kStWaitTicks]) + " ticks, longer than any scene";
  if (c.state[kStCharDelay] > kMaxWaitTicks)
    return "its text waits " + std::to_string(c.state[kStCharDelay]) +
           " ticks a character, longer than any scene";
  return {};
}

// The order matters: plain state first, then the scene and music that are built from it, and last
// the script with its position. It cannot report failure, so it expects contents that
// ReadForLoading has accepted.
void SaveSlots::Restore(const SlotContents& c) {
  Engine& e = engine_;
  RunState& run = e.Run();
  Variables& vars = e.Vars();
  Interpreter& in = e.Interpreter();
  MessageWindow& window = e.MessageWindow();
  Backlog& log = e.Backlog();
  Scene& scene = e.Scene();

  auto putFlags = [&](FlagSet set, const auto& a) {
    auto bytes = vars.FlagBytes(set);
    std::copy_n(a.begin(), std::min(bytes.size(), a.size()), bytes.begin());
  };
  putFlags(FlagSet::F, c.fFlags);
  keptBlock_ = c.keptBlock;
  for (int i = 0; i < 1000; ++i) vars.SetV(i, c.v[size_t(i)]);
  for (int i = 0; i < 200; ++i) vars.SetS(i, c.s[size_t(i)]);
  putFlags(FlagSet::ReadMarks, c.readMarks);
  putFlags(FlagSet::T, c.tFlags);
  // These resets must follow the loop over S, which would otherwise put the saved values back.
  vars.SetS(26, 0);
  vars.SetS(60, 0);
  run.SkipActive = 0;

  // The interpreter state; numbers from the file are kept within what the
  // engine can hold.
  const auto& st = c.state;
  // The depth serves as an index into the fixed call arrays, so a number from the file must not
  // exceed them.
  in.CallDepth = std::clamp(st[kStCallDepth], 0, Interpreter::kMaxCallDepth);
  for (int i = 0; i < Interpreter::kMaxCallDepth; ++i)
    in.CallReturns[size_t(i)] = std::max(0, st[size_t(kStCallReturns + i)]);
  run.WindowShown = st[kStWindowShown] != 0;
  run.WaitTicks = std::max(0, st[kStWaitTicks]);
  run.CharDelay = std::max(0, st[kStCharDelay]);
  run.TextWait = std::clamp(st[kStTextWait], 0, 5);
  // Games are saved in normal play (the map screen saves 0), so any other
  // mode would find its screen's state missing: it is read as normal play.
  run.EngineMode = 0;
  scene.NoUpdateMark = st[kStNoUpdateMark] != 0;
  // The last column and row are the highest allowed, as the position is used within the page's
  // grid.
  window.Page().SetPosition(std::clamp(st[kStTextCol], 0, PageGrid::kColumns - 1),
                            std::clamp(st[kStTextRow], 0, PageGrid::kRows - 1));
  window.Page().SetCharSize(std::clamp(st[kStCharSize], 0, 2));
  window.SetTextColour(st[kStTextColour]);
  const int lineCount = st[kStLogLineCount], writePos = st[kStLogWritePos];
  // Held in locals and applied after LoadScript at the end, so that the slot's values have the
  // last word over anything loading a script sets.
  const bool heldRunning = st[kStScriptRunning] != 0, heldLineDone = st[kStLineDone] != 0;
  const int heldResume = st[kStResumeOffset];
  in.LineStart = std::max(0, st[kStLineStart]);
  in.LinePos = std::clamp(st[kStLinePos], 0, Interpreter::kLineBufferSize - 1);
  run.InputWait = 0;

  log.RestoreLog(c.lineLog, lineCount, writePos);
  in.RestoreLineBuffer(c.lineBuffer);
  auto table = vars.NameTable();
  std::copy(c.nameTable.begin(), c.nameTable.end(), table.begin());
  // Worked out from the name table just copied, replacing the S(6) of the slot: 0 when the first
  // entry is the name given here, 1 for any other. It has to come after the copy.
  vars.SetS(6, vars.Name(0) == Cp932Text("真城") ? 0 : 1);

  std::copy(c.pageChars.begin(), c.pageChars.end(), window.Page().Chars().begin());
  std::copy(c.pageAttrs.begin(), c.pageAttrs.end(), window.Page().Attributes().begin());
  // Set after the characters and attributes are in, from the slot's own flag rather than from what
  // the page holds.
  window.Page().SetEmpty(st[kStWindowEmpty] != 0);
  for (int i = 0; i < Backlog::kPages; ++i) {
    Backlog::Page page;
    std::copy_n(c.pageRing.begin() + ptrdiff_t(i) * kPageSize, kPageSize, page.chars.begin());
    page.s023 = c.pageS023[size_t(i)];
    page.fullScreen = c.pageFullScreen[size_t(i)];
    page.pictureNames = c.pageNames[size_t(i)];
    page.voices = c.pageVoices[size_t(i)];
    log.RestorePage(i, std::move(page));
  }
  log.SetPageCount(std::max(0, st[kStPageCount]));
  for (int i = 0; i < Interpreter::kMaxCallDepth; ++i) in.CallNames[size_t(i)] = c.callNames[size_t(i)];
  in.ScriptName = c.scriptName;
  in.LoadedName = c.loadedName;
  scene.BackgroundName = c.backgroundName;
  scene.CharacterText = c.characterText;
  in.RecordedSceneName = c.recordedSceneName;
  in.LastVoice = c.lastVoice;
  in.NameBuffer = c.nameBuffer;
  // The page was filled directly through its arrays, so an image drawn earlier would still show
  // the old text.
  window.InvalidateWindowImage();

  e.SystemData().Sync();
  // The loop over S has already put the slot's track number here, though nothing is playing yet.
  // It is set back to 0 before the track is requested, so that the request does not find its own
  // number in S(5).
  const int track = vars.S(5);
  if (track != 0) {
    vars.SetS(5, 0);
    e.Sound().PlayMusic(track);
  }

  // S(9) is 1 just while the scene is rebuilt and shown, and ends at 0 whatever the slot held. The
  // picture names must be in place by now, because the rebuild starts from them.
  vars.SetS(9, 1);
  scene.RebuildScene();
  scene.UpdateScreen(7);
  vars.SetS(9, 0);

  in.LoadScript(in.LoadedName, 1);
  run.LineDone = heldLineDone;
  run.ScriptRunning = heldRunning;
  // The jump comes after LoadScript because the offset is a position in that script.
  in.JumpTo(heldResume);

  // Looks up the mark numbered by S(25); both the marks and S(25) come from the slot, so this must
  // follow their restoring.
  in.LineAlreadyRead = vars.TestFlag(FlagSet::ReadMarks, vars.S(25));
  if (!in.LineAlreadyRead) run.SkipActive = 0;
  if (!c.loopingEffect.empty()) e.Sound().PlayNamedSound(c.loopingEffect);
}

}  // namespace vellum
