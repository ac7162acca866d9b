// The engine: the one owner of all game state for the whole run. Each part
// is a class of its own that keeps a reference to the engine and reaches the
// others through it (engine.Scene().PresentComposed()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "common/bytes.h"
#include "common/random.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/picture_loader.h"
#include "script/variables.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "shell/run_state.h"
#include "text/font_locator.h"

namespace vellum {

class Backlog;
class BacklogView;
class CgViewer;
class Choices;
class FontLocator;
class GlyphRasteriser;
class GlyphRenderer;
class Input;
class Interpreter;
class MapMode;
class MessageWindow;
class MoviePlayer;
class ModeInput;
class Objects;
class QuickButtons;
class Recollection;
class SaveLoadDialog;
class SaveSlots;
class Scene;
class ScreenEffects;
class SelectionTree;
class Sound;
class StaffRoll;
class SystemData;
class TextOut;
class SystemMenu;
class TouchGame;
class Transitions;

struct EngineOptions {
  std::filesystem::path gameDir = ".";  // where the archives lie
  std::filesystem::path configPath;     // the settings file
  std::filesystem::path saveDir;        // system data and save slots (default: gameDir)
  std::string title;                    // window title, UTF-8 (default: the game's)
  std::optional<uint32_t> seed;         // fixed random seed (headless)
  std::vector<std::filesystem::path> fontFiles;  // only these fonts; empty: the system's
  bool verbose = false;
  // --text-socket: the text socket on this port for the run (0: any free
  // port), whatever the settings say.
  std::optional<int> textSocketPort;
};

// One message box shown to the player (kept for the headless dump).
struct MessageRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};

class Engine : public PlatformHandler {
 public:
  static constexpr const char* kGameTitle = "ヴェラム";
  // The exit status of a run whose start could not go on (data missing or
  // damaged, setup not run, no font, damaged system data).
  static constexpr int kExitCannotStart = 3;

  Engine(vellum::Platform& platform, EngineOptions options);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Start-up: the first settings read, the start-up routine, and the
  // opening step queued for the first idle pass.
  void Create();
  // Runs idle passes until the platform says the run is over, then shuts
  // down. Returns the process exit status.
  int RunMainLoop();

  // One idle pass (paced to 30 ms, or 5·S026 + 15 ms in auto play).
  void IdlePass();
  // The 55 ms timer.
  void TimerTick();
  // Redraws the picture area from the composed screen picture.
  void Paint();
  // Asks whether the window may close (the quit question). False: refused.
  // While something holds the engine (a blocking effect, a dialog, the
  // cover) the request is put off, not dropped: see AskPendingClose.
  bool CloseQuery();
  // Asks the close question now if a close request was put off while the
  // engine was held; true when one was. Every blocking effect and dialog
  // calls it as it ends (whatever does not, the next idle pass asks for).
  // OK ends the run. The picture area is put back as it was after the
  // question.
  bool AskPendingClose();
  // Closes the main window through the close question (or without one when
  // QuitRequested is set).
  void CloseMainWindow();
  // The last words: music stops, full screen is left.
  void Destroy();
  // Ends the program now, without the question, as a signal or the
  // session's end asks: the system data are saved as a close saves them.
  void Terminate();
  void ResetRunState();
  void EnterFullScreen();
  void LeaveFullScreen();
  // The player's full-screen key: full screen on or off, kept in SMode as
  // the settings dialog keeps it.
  void ToggleFullScreen();
  // The screenshot key: a PNG of the picture area in the pictures folder,
  // then the notice banner.
  void TakeScreenshot();

  // A message box, recorded for the dump. Caption and text in UTF-8.
  MessageBoxAnswer ShowMessage(const std::string& caption, const std::string& text,
                               MessageBoxKind kind,
                               MessageBoxButtons buttons = MessageBoxButtons::Ok);

  // The parts.
  vellum::Platform& Platform() { return platform_; }
  RunState& Run() { return run_; }
  const EngineOptions& Options() const { return options_; }
  // How the game's text is held: UTF-8 in a translated game, else CP932.
  TextCodec Codec() const { return codec_; }
  bool Translated() const { return codec_ == TextCodec::Utf8; }
  // A translated game's text face: the language's face over the Japanese
  // one (after start-up and after the settings change the face; the
  // caller prepares the glyph set for it).
  void ApplyTranslationFace();
  // Game text as UTF-8 for the edges (dumps, the window's layer, the text
  // socket).
  std::string TextToUtf8(std::string_view text) const;
  // Text the settings keep (CP932: the configured names) in the game's
  // encoding.
  std::string SettingsTextToGame(std::string_view cp932) const;
  vellum::Archives& Archives() { return archives_; }
  SettingsStore& Store() { return store_; }
  vellum::Settings& Settings() { return settings_; }
  RandomSource& Random() { return random_; }
  Variables& Vars() { return vars_; }
  vellum::SystemPictures& SystemPictures() { return systemPictures_; }
  // A picture by name from the picture archives; false leaves `out` as it was.
  bool LoadPicture(std::string_view name, Picture& out);
  // With --verbose: a picture or sound the game asked for that is not in
  // the archives (or is there but cannot be read), said once per name on
  // stderr. `kind` is "picture", "sound" or "music"; the name is CP932.
  void NoteMissingAsset(const char* kind, std::string_view name, bool damaged);
  vellum::Scene& Scene() { return *scene_; }
  vellum::Transitions& Transitions() { return *transitions_; }
  // The blending operations and their shared fade level.
  vellum::Blender& Blender() { return blender_; }
  vellum::Interpreter& Interpreter() { return *interpreter_; }
  vellum::MessageWindow& MessageWindow() { return *messageWindow_; }
  // The text glyphs (a renderer that draws nothing until start-up found
  // the font) and the installed fonts by face name.
  GlyphRenderer& Glyphs() { return *glyphs_; }
  FontLocator& Fonts();
  // A face the game names for text it draws apart from the message window
  // (the recollection list's Gothic, the rolls' and title cards' Mincho),
  // opened; in a translated game the translation's face stands in front of
  // it, as it does for the message window's text. Nullptr when neither
  // opens (the caller then draws with the text face).
  std::unique_ptr<GlyphRasteriser> OpenFace(std::string_view cp932Name);
  vellum::Sound& Sound() { return *sound_; }
  vellum::Input& Input() { return *input_; }
  vellum::SystemMenu& SystemMenu() { return *systemMenu_; }
  vellum::QuickButtons& QuickButtons() { return *quickButtons_; }
  vellum::Backlog& Backlog() { return *backlog_; }
  vellum::BacklogView& BacklogView() { return *backlogView_; }
  vellum::Choices& Choices() { return *choices_; }
  vellum::Objects& Objects() { return *objects_; }
  vellum::ScreenEffects& ScreenEffects() { return *screenEffects_; }
  vellum::MoviePlayer& Movies() { return *movies_; }
  vellum::SystemData& SystemData() { return *systemData_; }
  vellum::SaveLoadDialog& SaveLoadDialog() { return *saveLoadDialog_; }
  vellum::SaveSlots& SaveSlots() { return *saveSlots_; }
  vellum::CgViewer& CgViewer() { return *cgViewer_; }
  vellum::Recollection& Recollection() { return *recollection_; }
  vellum::SelectionTree& SelectionTree() { return *selectionTree_; }
  vellum::MapMode& MapMode() { return *mapMode_; }
  vellum::TouchGame& TouchGame() { return *touchGame_; }
  vellum::StaffRoll& StaffRoll() { return *staffRoll_; }
  vellum::TextOut& TextOut() { return *textOut_; }
  // The input side of the extra mode numbered as EngineMode.
  ModeInput& Mode(int engineMode);

  // What the lower parts (pictures, text, sound) ask of the parts above
  // them, through the engine that owns both.
  // The menu state changed (a lock, a mode): the strip follows.
  void MenuStateChanged();
  // An expression of the script language over the variables (0 when
  // malformed).
  int32_t Evaluate(std::string_view expression);
  // The data script `name` loaded (empty when there is none).
  std::optional<ByteSpan> LoadDataScript(std::string_view name);
  // The last voice the story played (the V key replays it).
  const std::string& LastVoice();
  // A background was shown: the gallery marks it seen.
  void MarkPictureSeen(std::string_view upperName);
  // The quick-button panel: redrawn (0 into the composed picture, 1 there
  // and onto the screen, 2 composed only), rebuilt from the scene under it,
  // or laid over a frame of an animated background just shown.
  void RedrawQuickButtons(int target);
  void RebuildQuickButtons();
  void ShowQuickButtonsOverAnimation();
  // The backlog closed: the panel's LOG button shows released again.
  void ReleaseBacklogButton();

  const std::vector<MessageRecord>& Messages() const { return messages_; }

  // PlatformHandler
  void OnMouseDown(MouseButton button, int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseUp(MouseButton button, int x, int y) override;
  void OnKeyDown(Key key, char ch, KeyModifiers mods) override;
  void OnKeyPress(char ch) override;
  void OnMouseWheel(int delta) override;
  void OnPadButton(PadButton button, bool down) override;
  void OnCloseRequest() override;
  void OnCloseRequestWhileAsleep() override;
  void OnTerminate() override { Terminate(); }
  void OnTimerTick() override { TimerTick(); }
  void OnPaint() override { Paint(); }
  void OnFocusChange(bool focused) override;
  std::string DumpState() override;
  int TextClientCount() override;

 private:
  void StartupRoutine();
  // The translation's face (the setting TranslationFont, else fontconfig's
  // choice for English); nullptr when none opens.
  std::unique_ptr<GlyphRasteriser> OpenTranslationFace();
  // Notes a close request that cannot be asked now; a running effect ends
  // early on it, as after a click.
  void PutOffClose();
  // A cover, backlog, page history, hidden window or prompt has the
  // picture area: nothing under it may draw there.
  bool OverlayShown() const;
  // A start that cannot go on: the original's message, then what failed
  // and why on stderr; the program closes at the first idle pass with
  // kExitCannotStart.
  void FailStart(const std::string& caption, const std::string& message, const std::string& why);
  // Opens the archives; false (with the start failed) when the script
  // archive cannot be used.
  bool OpenArchives();
  // Whether the patch archive holds a translation, its language and its
  // table of the player's own words.
  void ReadTranslation();
  std::filesystem::path ScriptArchivePath() const;
  void OpeningStep();
  void TellWriteFailures();
  void ApplyStartValues();
  void InitGlyphRenderer();
  void WriteDumpRunState(class JsonWriter& json);
  void WriteDumpVariables(class JsonWriter& json);
  void WriteDumpSettings(class JsonWriter& json);
  // S026 (auto-play speed, 0 off) and S150 (full-screen text mode).
  int AutoPlaySpeed() const;
  bool FullScreenTextMode() const;

  vellum::Platform& platform_;
  EngineOptions options_;
  TextCodec codec_ = TextCodec::Cp932;
  std::string language_ = "en";  // of a translation
  std::optional<ResolvedFont> translationFont_;  // its face, once looked up
  RunState run_;
  vellum::Archives archives_;
  SettingsStore store_;
  vellum::Settings settings_;
  RandomSource random_;
  Variables vars_;
  vellum::SystemPictures systemPictures_;
  vellum::Blender blender_;
  std::unique_ptr<vellum::Scene> scene_;
  std::unique_ptr<vellum::Transitions> transitions_;
  std::unique_ptr<vellum::Interpreter> interpreter_;
  std::unique_ptr<vellum::MessageWindow> messageWindow_;
  std::unique_ptr<FontLocator> fonts_;
  std::unique_ptr<GlyphRenderer> glyphs_;
  std::unique_ptr<vellum::Sound> sound_;
  std::unique_ptr<vellum::Input> input_;
  std::unique_ptr<vellum::SystemMenu> systemMenu_;
  std::unique_ptr<vellum::QuickButtons> quickButtons_;
  std::unique_ptr<vellum::Backlog> backlog_;
  std::unique_ptr<vellum::BacklogView> backlogView_;
  std::unique_ptr<vellum::Choices> choices_;
  std::unique_ptr<vellum::Objects> objects_;
  std::unique_ptr<vellum::ScreenEffects> screenEffects_;
  std::unique_ptr<vellum::MoviePlayer> movies_;
  std::unique_ptr<vellum::SystemData> systemData_;
  std::unique_ptr<vellum::SaveLoadDialog> saveLoadDialog_;
  std::unique_ptr<vellum::SaveSlots> saveSlots_;
  std::unique_ptr<vellum::CgViewer> cgViewer_;
  std::unique_ptr<vellum::Recollection> recollection_;
  std::unique_ptr<vellum::SelectionTree> selectionTree_;
  std::unique_ptr<vellum::MapMode> mapMode_;
  std::unique_ptr<vellum::TouchGame> touchGame_;
  std::unique_ptr<vellum::StaffRoll> staffRoll_;
  std::unique_ptr<vellum::TextOut> textOut_;
  std::unique_ptr<ModeInput> noMode_;

  std::vector<MessageRecord> messages_;
  std::set<std::string> notedAssets_;  // "kind:NAME" said once under --verbose
  bool closed_ = false;       // the window has been closed
  bool swallowKeyPress_ = false;  // the key just handled types nothing
  bool takingScreenshot_ = false;
  int exitStatus_ = 0;
};

}  // namespace vellum
