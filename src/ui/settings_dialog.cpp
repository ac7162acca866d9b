/*
 * Loads the stored settings into a block of control values, takes each change as the player makes
 * it, and finishes the slower ones when the modal loop ends. Open runs the whole course: Show
 * fills the controls, the setters are called while RunModal loops, and ApplyAfterClose does the
 * rest. The setters for screen mode, graphic mode and text speed touch the controls and the store
 * but not the engine's settings, and ApplyAfterClose reads these three back from the store. The
 * font setters also leave a mark, textAppearanceChanged_, that decides whether the message window
 * is rebuilt on closing.
 */
#include "ui/settings_dialog.h"

#include <algorithm>
#include <cstdio>

#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "text/text_out.h"

namespace vellum {

// Each name is converted to CP932 first, as both tests look at CP932 bytes, and the names that
// pass keep the order they came in.
std::vector<std::string> JapaneseFontNames(const std::vector<std::string>& utf8Names) {
  std::vector<std::string> names;
  for (const std::string& utf8 : utf8Names) {
    std::optional<std::string> cp932 = Utf8ToCp932(utf8);
    // Emptiness is tested before the first byte is read, so an empty name never reaches the index.
    if (!cp932 || cp932->empty() || (*cp932)[0] == '@') continue;
    // The cast matters where char is signed: a lead byte 0x82 would be −126 there and would count
    // as below 0x80, dropping a Japanese name.
    if (std::none_of(cp932->begin(), cp932->end(), [](char c) { return uint8_t(c) >= 0x80; }))
      continue;
    names.push_back(std::move(*cp932));
  }
  return names;
}

// Blocks until the dialog is closed. The setters are reached from inside RunModal, so they see the
// engine busy and the script stopped.
void SettingsDialog::Open() {
  if (open_) return;  // one dialog at a time
  RunState& run = engine_.Run();
  run.Busy = true;
  run.ScriptRunning = false;
  // Must come before the modal loop: it clears closeRequested_, which the previous closing left
  // true and which would end the loop at once.
  Show();
  open_ = true;
  engine_.Platform().RunModal([this] { return !closeRequested_; });
  open_ = false;
  // Set here as well because RunModal may come back without a request to close, and CloseRequested
  // has to be true then too.
  closeRequested_ = true;
  // Runs before the script is let go, so the script's next step already finds the new text speed,
  // face and screen mode.
  ApplyAfterClose();
  run.ScriptRunning = true;
  run.Busy = false;
  // The close button while the dialog was open.
  engine_.AskPendingClose();
}

// Starts a fresh session: the close request and the font mark of the last one are dropped, then
// each control but the master volume is filled from the store.
void SettingsDialog::Show() {
  closeRequested_ = false;
  textAppearanceChanged_ = false;
  const SettingsStore& store = engine_.Store();
  const Settings& s = engine_.Settings();
  SettingsControls& c = controls_;
  // The engine's present value is the fallback, so a name missing from the file shows what is in
  // force and not a fixed default.
  c.screenMode = ReadSetting(store, "SMode", s.sMode);
  c.graphicMode = ReadSetting(store, "GMode", s.gMode);
  c.textSpeed = ReadSetting(store, "Delay", s.delay);
  c.seen = ReadSetting(store, "Seen", s.seen);
  c.breakOnSelect = ReadSetting(store, "BreakonSelect", s.breakOnSelect);
  c.memorySave = ReadSetting(store, "MemorySaveMode", s.memorySaveMode);
  c.rightClick = ReadSetting(store, "RightClickMode", s.rightClickMode);
  c.music = ReadSetting(store, "BGM_ENA", s.bgmEnabled);
  c.femaleVoices = ReadSetting(store, "CV1", s.cv1);
  c.maleVoices = ReadSetting(store, "CV2", s.cv2);
  c.effects = ReadSetting(store, "SE_ENA", s.seEnabled);
  c.adultEffects = ReadSetting(store, "SE_ENA2", s.seEnabled2);
  // The master volume is never stored: it starts where the device was.
  c.masterVolume = engine_.Sound().MasterVolume();
  c.voiceVolume = ReadSetting(store, "Vol1", s.vol1);
  c.effectVolume = ReadSetting(store, "Vol2", s.vol2);
  c.musicVolume = ReadSetting(store, "Vol3", s.vol3);
  c.cvThrough = ReadSetting(store, "CV_THROUGH", s.cvThrough);
  c.bold = ReadSetting(store, "FONTBOLD", s.fontBold);
  c.fontSize = ReadSetting(store, "FONTSIZE", s.fontSize);
  c.smoothing = ReadSetting(store, "FONTAA", s.fontAA);
  c.textSocket = ReadSetting(store, "TextSocket", s.textSocket) != 0;
  c.textSocketPort = ReadSetting(store, "TextSocketPort", s.textSocketPort);
  c.textOutUnit = ReadSetting(store, "TextOutUnit", s.textOutUnit);
  c.textClipboard = ReadSetting(store, "TextClipboard", s.textClipboard) != 0;
  const std::string current = store.ReadStr("FontName", s.fontName);
  fontNames_ = JapaneseFontNames(engine_.Fonts().FamilyNames());
  auto it = std::find(fontNames_.begin(), fontNames_.end(), current);
  // The position in the list is the control's value. The name third in the list gives 2, and a
  // name not found gives −1 and goes on to the search below.
  c.font = it == fontNames_.end() ? -1 : int(it - fontNames_.begin());
  faceShown_ = current;
  if (c.font >= 0) return;
  // A stored name that is not installed (the original's "ＭＳ 明朝") is
  // drawn with a stand-in: the list shows the face really in use, under
  // its listed name when it has one.
  std::string error;
  // A failed lookup ends the search with font at −1 and faceShown_ still holding the stored name.
  const std::optional<ResolvedFont> used = engine_.Fonts().Resolve(current, &error);
  if (!used) return;
  // One family can go by several names, so each is converted and looked for in the list. The first
  // hit decides both the index and the name shown.
  for (const std::string& name : engine_.Fonts().NamesOfFamily(used->family)) {
    const std::optional<std::string> cp932 = Utf8ToCp932(name);
    if (!cp932) continue;
    it = std::find(fontNames_.begin(), fontNames_.end(), *cp932);
    if (it != fontNames_.end()) {
      c.font = int(it - fontNames_.begin());
      faceShown_ = *it;
      return;
    }
  }
  // No name of the family is listed, so the index stays −1 and only the shown name changes. A
  // family name without a CP932 form leaves the stored name in place.
  if (std::optional<std::string> cp932 = Utf8ToCp932(used->family)) faceShown_ = *cp932;
}

// A tab outside 0..4 is ignored and the present one stays.
void SettingsDialog::SetActiveTab(int tab) {
  if (tab >= 0 && tab < kTabCount) tab_ = tab;
}

// Integers and check boxes both go through here, and a check box arrives as 0 or 1.
void SettingsDialog::WriteSetting(std::string_view name, int value) {
  engine_.Store().WriteInt(name, value);
}

// The engine's own sMode is left alone here, as ApplyAfterClose compares the stored mode with the
// actual screen state to see if a switch is due.
void SettingsDialog::SetScreenMode(int item) {
  controls_.screenMode = item;
  WriteSetting("SMode", item);
}

void SettingsDialog::SetGraphicMode(int item) {
  controls_.graphicMode = item;
  WriteSetting("GMode", item);
}

void SettingsDialog::SetTextSpeed(int item) {
  controls_.textSpeed = item;
  WriteSetting("Delay", item);
}

void SettingsDialog::SetSeen(bool on) {
  // Assignment runs from right to left: the engine's setting is changed first and the control
  // takes its value from there, so the two agree. The setters below use the same form.
  controls_.seen = engine_.Settings().seen = on;
  WriteSetting("Seen", on);
}

void SettingsDialog::SetBreakOnSelect(bool on) {
  controls_.breakOnSelect = engine_.Settings().breakOnSelect = on;
  WriteSetting("BreakonSelect", on);
}

void SettingsDialog::SetMemorySave(bool on) {
  controls_.memorySave = engine_.Settings().memorySaveMode = on;
  WriteSetting("MemorySaveMode", on);
}

void SettingsDialog::SetRightClick(int item) {
  controls_.rightClick = engine_.Settings().rightClickMode = item;
  WriteSetting("RightClickMode", item);
}

void SettingsDialog::SetMusic(bool on) {
  controls_.music = engine_.Settings().bgmEnabled = on;
  WriteSetting("BGM_ENA", on);
  // Off stops the music; on brings back the track the script asked for
  // last, not whatever played before.
  engine_.Sound().RestartMusic();
}

void SettingsDialog::SetFemaleVoices(bool on) {
  controls_.femaleVoices = engine_.Settings().cv1 = on;
  WriteSetting("CV1", on);
}

void SettingsDialog::SetMaleVoices(bool on) {
  controls_.maleVoices = engine_.Settings().cv2 = on;
  WriteSetting("CV2", on);
}

void SettingsDialog::SetEffects(bool on) {
  controls_.effects = engine_.Settings().seEnabled = on;
  WriteSetting("SE_ENA", on);
}

void SettingsDialog::SetAdultEffects(bool on) {
  controls_.adultEffects = engine_.Settings().seEnabled2 = on;
  WriteSetting("SE_ENA2", on);
}

// Nothing is written to the store here. The clamped value goes to the device and the volumes are
// applied again.
void SettingsDialog::SetMasterVolume(int volume) {
  controls_.masterVolume = std::clamp(volume, kVolumeMin, kVolumeMax);
  engine_.Sound().SetMasterVolume(controls_.masterVolume);
  engine_.Sound().ApplyVolumes();
}

void SettingsDialog::SetVoiceVolume(int volume) {
  // The clamped value is what the control, the engine and the store receive: −5000 becomes −3000
  // in all three, and 20 becomes 0.
  controls_.voiceVolume = engine_.Settings().vol1 = std::clamp(volume, kVolumeMin, kVolumeMax);
  WriteSetting("Vol1", controls_.voiceVolume);
  engine_.Sound().ApplyVolumes();
}

void SettingsDialog::SetEffectVolume(int volume) {
  controls_.effectVolume = engine_.Settings().vol2 = std::clamp(volume, kVolumeMin, kVolumeMax);
  WriteSetting("Vol2", controls_.effectVolume);
  engine_.Sound().ApplyVolumes();
}

void SettingsDialog::SetMusicVolume(int volume) {
  controls_.musicVolume = engine_.Settings().vol3 = std::clamp(volume, kVolumeMin, kVolumeMax);
  WriteSetting("Vol3", controls_.musicVolume);
  engine_.Sound().ApplyVolumes();
}

void SettingsDialog::PlaySampleVoice() {
  // Straight to the lookup: PlaySound would stay silent during skip.
  engine_.Sound().PlayNamedSound("SAMPLECV");
}

void SettingsDialog::SetCvThrough(bool on) {
  controls_.cvThrough = engine_.Settings().cvThrough = on;
  WriteSetting("CV_THROUGH", on);
}

// Callers must have changed the engine's settings already, since the glyph set is prepared from
// them. The face itself is opened later, in ApplyAfterClose.
void SettingsDialog::RedoGlyphs() {
  textAppearanceChanged_ = true;
  engine_.Glyphs().PrepareGlyphSet(GlyphSettingsOf(engine_.Settings()));
}

void SettingsDialog::SetFont(int index) {
  // This also turns away −1, the value the control holds when no listed face is chosen.
  if (index < 0 || index >= int(fontNames_.size())) return;
  controls_.font = index;
  faceShown_ = fontNames_[size_t(index)];
  engine_.Settings().fontName = fontNames_[size_t(index)];
  engine_.Store().WriteStr("FontName", fontNames_[size_t(index)]);
  RedoGlyphs();
}

void SettingsDialog::SetBold(bool on) {
  controls_.bold = engine_.Settings().fontBold = on;
  WriteSetting("FONTBOLD", on);
  RedoGlyphs();
}

void SettingsDialog::SetFontSize(int points) {
  // Sizes are held to 12..18, so 20 is stored as 18 and the glyph set is prepared at 18.
  controls_.fontSize = engine_.Settings().fontSize =
      std::clamp(points, kFontSizeMin, kFontSizeMax);
  WriteSetting("FONTSIZE", controls_.fontSize);
  RedoGlyphs();
}

void SettingsDialog::SetSmoothing(int item) {
  controls_.smoothing = engine_.Settings().fontAA = item;
  WriteSetting("FONTAA", item);
  RedoGlyphs();
}

void SettingsDialog::SetTextSocket(bool on) {
  controls_.textSocket = engine_.Settings().textSocket = on;
  WriteSetting("TextSocket", on);
}

void SettingsDialog::SetTextSocketPort(int port) {
  // Port 0 becomes 1 and 70000 becomes 65535. The new port is only noted here, and listening
  // changes in ApplyAfterClose.
  controls_.textSocketPort = engine_.Settings().textSocketPort = std::clamp(port, 1, 65535);
  WriteSetting("TextSocketPort", controls_.textSocketPort);
}

void SettingsDialog::SetTextOutUnit(int item) {
  // Clamped to 0..1 before the cast below, so TextOut gets one of the two units the control
  // offers.
  controls_.textOutUnit = engine_.Settings().textOutUnit = std::clamp(item, 0, 1);
  WriteSetting("TextOutUnit", controls_.textOutUnit);
  engine_.TextOut().SetUnit(TextOut::Unit(controls_.textOutUnit));
}

void SettingsDialog::SetTextClipboard(bool on) {
  controls_.textClipboard = engine_.Settings().textClipboard = on;
  WriteSetting("TextClipboard", on);
  engine_.TextOut().SetClipboardCopies(on);
}

// The order counts: the text's look is settled first, then the speed and modes, and last the
// switch of screen mode, which pumps messages.
void SettingsDialog::ApplyAfterClose() {
  RunState& run = engine_.Run();
  Settings& s = engine_.Settings();
  // Listening (or not) on the port the dialog was left with.
  engine_.TextOut().ApplySettings();
  const SettingsStore& store = engine_.Store();
  // Without a font change the window image, the face and the screen are left as they are.
  if (textAppearanceChanged_) {
    MessageWindow& window = engine_.MessageWindow();
    window.InvalidateWindowImage();
    window.ComposeWindowImage();
    std::string error;
    // The translation's face goes in front of the new Japanese face (the
    // old one, kept when the new one cannot open, has it already).
    if (engine_.Glyphs().SetFace(engine_.Fonts(), s.fontName, &error))
      engine_.ApplyTranslationFace();
    else if (engine_.Options().verbose)
      std::fprintf(stderr, "vellum: %s\n", error.c_str());
    // Prepared again after the attempt to change faces, whether or not the new one opened, so the
    // set belongs to the face now in use.
    engine_.Glyphs().PrepareGlyphSet(GlyphSettingsOf(s));
    // The screen is redrawn only in mode 0 with no input waited for; otherwise the new look is not
    // put on screen from here.
    if (run.EngineMode == 0 && run.InputWait == 0) engine_.Scene().RefreshScreen();
  }
  s.delay = store.ReadInt("Delay", 0);
  // Typing is on only for a delay of 0, so the second choice, 1, turns it off.
  run.TypingEnabled = s.delay == 0;
  s.gMode = store.ReadInt("GMode", 0);
  s.sMode = ReadSetting(store, "SMode", 0);
  // Compares the wish with the actual state. Mode 1 while already full screen, or 0 while in a
  // window, does nothing.
  if ((s.sMode == 1) != run.FullScreenActive) {
    run.Busy = true;
    vellum::Platform& platform = engine_.Platform();
    // Only one of the two branches applies in practice: being full screen here means that the
    // wanted mode is not 1.
    if (run.FullScreenActive) {
      platform.SleepMs(100);
      platform.PumpMessages();
      engine_.LeaveFullScreen();
    }
    if (s.sMode == 1) {
      engine_.EnterFullScreen();
      platform.SleepMs(100);
      platform.PumpMessages();
    }
    run.Busy = false;
    // Stored once more after the switch, from s.sMode as it stands by then.
    WriteSetting("SMode", s.sMode);
  }
}

}  // namespace vellum
