// The settings dialog's workings ("設定"): four tabs of controls over the
// stored settings. Every control writes its setting at once; most take
// effect at once too, while the screen mode, the graphic mode and the text
// speed wait for the dialog to close. There is no cancel: what was changed
// stays changed. Drawing it is the interface layer's job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellum {

class Engine;

// The values the dialog's controls show. Choices are item indices, check
// boxes 0 or 1, volumes −3000..0.
struct SettingsControls {
  // システム設定
  int screenMode = 0;   // SMode: ウィンドウ, 全画面
  int graphicMode = 0;  // GMode: 通常, 高速
  int textSpeed = 0;    // Delay: 通常, 高速
  int seen = 1;         // 未読でスキップ等を止める
  int breakOnSelect = 1;  // 選択時にスキップ等を解除
  int memorySave = 0;   // メモリ使用量を節約する
  int rightClick = 4;   // 操作メニュー, オートプレイ, スキップ, バックログ, 枠消去, パニック
  // 音設定
  int music = 1, femaleVoices = 1, maleVoices = 1, effects = 1, adultEffects = 1;
  int masterVolume = 0, voiceVolume = 0, effectVolume = 0, musicVolume = 0;
  int cvThrough = 0;  // クリックで音声再生を止めない
  // テキスト設定
  // Index into FontNames(): the face named in the settings, or the one
  // drawing in its place; -1 when neither is listed.
  int font = -1;
  int bold = 0;
  int fontSize = 16;
  int smoothing = 0;  // FONTAA: アンチ処理あり, アンチ処理なし
  // テキスト出力
  int textSocket = 0;          // TextSocket
  int textSocketPort = 6677;   // TextSocketPort
  int textOutUnit = 0;         // TextOutUnit: ページごと, 行ごと
  int textClipboard = 0;       // TextClipboard
};

// The installed face names the font list offers, in the order given:
// those (CP932) that do not begin with "@" (the vertical-writing faces) and
// hold at least one byte of 0x80 or above (the Japanese names). Names with
// no CP932 form cannot be stored and are left out.
std::vector<std::string> JapaneseFontNames(const std::vector<std::string>& utf8Names);

class SettingsDialog {
 public:
  // The text output tab came after the original's four; it is shown
  // before the copyright notice, which stays last.
  enum Tab { kSystemTab = 0, kSoundTab = 1, kTextTab = 2, kCopyrightTab = 3, kTextOutTab = 4 };
  static constexpr int kTabCount = 5;
  static constexpr int kVolumeMin = -3000, kVolumeMax = 0;
  static constexpr int kFontSizeMin = 12, kFontSizeMax = 18;

  explicit SettingsDialog(Engine& engine) : engine_(engine) {}

  // The strip's button: the engine busy and the script paused while the
  // dialog is open, the settings applied once it closes.
  void Open();
  bool IsOpen() const { return open_; }

  // Loads every control from the settings file (the engine's value where
  // the file has none) and fills the font list.
  void Show();
  const SettingsControls& Controls() const { return controls_; }
  // CP932 face names.
  const std::vector<std::string>& FontNames() const { return fontNames_; }
  // The face the font list shows as chosen (CP932): the listed entry, else
  // the name of the face in use.
  const std::string& FaceShown() const { return faceShown_; }

  // The page shown: the text tab at the first opening, the last one used
  // afterwards.
  int ActiveTab() const { return tab_; }
  void SetActiveTab(int tab);

  // システム設定 (the first three take effect on closing).
  void SetScreenMode(int item);
  void SetGraphicMode(int item);
  void SetTextSpeed(int item);
  void SetSeen(bool on);
  void SetBreakOnSelect(bool on);
  void SetMemorySave(bool on);
  void SetRightClick(int item);
  // 音設定
  void SetMusic(bool on);
  void SetFemaleVoices(bool on);
  void SetMaleVoices(bool on);
  void SetEffects(bool on);
  void SetAdultEffects(bool on);
  void SetMasterVolume(int volume);
  void SetVoiceVolume(int volume);
  void SetEffectVolume(int volume);
  void SetMusicVolume(int volume);
  // The "ボイス" button: the sample voice, even during message skip.
  void PlaySampleVoice();
  void SetCvThrough(bool on);
  // テキスト設定: each redoes the glyph set at once.
  void SetFont(int index);
  void SetBold(bool on);
  void SetFontSize(int points);
  void SetSmoothing(int item);
  // テキスト出力: stored at once; the socket follows on closing, the unit
  // and the clipboard switch at once.
  void SetTextSocket(bool on);
  void SetTextSocketPort(int port);
  void SetTextOutUnit(int item);
  void SetTextClipboard(bool on);

  // 閉じる, the close box or Esc.
  void RequestClose() { closeRequested_ = true; }
  bool CloseRequested() const { return closeRequested_; }
  // What closing does: the text's new look, the text speed, the graphic
  // mode, the screen mode and the text socket.
  void ApplyAfterClose();

 private:
  void WriteSetting(std::string_view name, int value);
  void RedoGlyphs();

  Engine& engine_;
  SettingsControls controls_;
  std::vector<std::string> fontNames_;
  std::string faceShown_;
  int tab_ = kTextTab;
  bool open_ = false;
  bool closeRequested_ = false;
  // A font control was used since the dialog was shown.
  bool textAppearanceChanged_ = false;
};

}  // namespace vellum
