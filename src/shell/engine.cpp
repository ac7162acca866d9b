#include "shell/engine.h"

#include <cstdio>
#include <ctime>

#include "archive/script_text.h"
#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/movie_player.h"
#include "graphics/objects.h"
#include "graphics/scene.h"
#include "graphics/screen_effects.h"
#include "graphics/transitions.h"
#include "modes/cg_viewer.h"
#include "modes/map_mode.h"
#include "modes/mode_input.h"
#include "modes/recollection.h"
#include "modes/selection_tree.h"
#include "modes/staff_roll.h"
#include "modes/touch_game.h"
#include "persist/save_load_dialog.h"
#include "persist/save_location.h"
#include "persist/save_slots.h"
#include "persist/screenshots.h"
#include "persist/system_data.h"
#include "script/choices.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/backlog.h"
#include "text/backlog_view.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "text/player_text.h"
#include "text/text_out.h"
#include "ui/quick_buttons.h"
#include "ui/system_menu.h"

namespace vellum {

namespace {

constexpr uint32_t kIdlePeriodMs = 30;
// The message of every start that finds the script archive unusable.
constexpr const char* kDataUnreadable = "ゲームデータを読み込めません。";

// Stands in for the text font until start-up has found it (or when it
// could not): every character is blank.
class NoFace final : public GlyphRasteriser {
 public:
  int Ascent(int, bool) override { return 0; }
  bool Rasterise(char32_t, int, bool, bool, GreyGlyph&) override { return false; }
};

std::string DirWithSeparator(const std::filesystem::path& dir) {
  std::string s = std::filesystem::absolute(dir).lexically_normal().string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

Engine::Engine(vellum::Platform& platform, EngineOptions options)
    : platform_(platform), options_(std::move(options)) {
  if (options_.configPath.empty()) options_.configPath = SettingsStore::DefaultPath();
  options_.saveDir = PrepareSaveDir(options_.gameDir, options_.saveDir);
  if (options_.title.empty()) options_.title = kGameTitle;
  store_ = SettingsStore(options_.configPath);
  settings_ = vellum::Settings::Defaults();
  scene_ = std::make_unique<vellum::Scene>(*this);
  transitions_ = std::make_unique<vellum::Transitions>(*this);
  interpreter_ = std::make_unique<vellum::Interpreter>(*this);
  messageWindow_ = std::make_unique<vellum::MessageWindow>(*this);
  glyphs_ = std::make_unique<GlyphRenderer>(std::make_unique<NoFace>(), GlyphSettingsOf(settings_));
  sound_ = std::make_unique<vellum::Sound>(*this);
  input_ = std::make_unique<vellum::Input>(*this);
  systemMenu_ = std::make_unique<vellum::SystemMenu>(*this);
  quickButtons_ = std::make_unique<vellum::QuickButtons>(*this);
  backlog_ = std::make_unique<vellum::Backlog>(*this);
  backlogView_ = std::make_unique<vellum::BacklogView>(*this);
  choices_ = std::make_unique<vellum::Choices>(*this);
  objects_ = std::make_unique<vellum::Objects>(*this);
  screenEffects_ = std::make_unique<vellum::ScreenEffects>(*this);
  movies_ = std::make_unique<vellum::MoviePlayer>(*this);
  systemData_ = std::make_unique<vellum::SystemData>(*this);
  saveLoadDialog_ = std::make_unique<vellum::SaveLoadDialog>(*this);
  saveSlots_ = std::make_unique<vellum::SaveSlots>(*this);
  cgViewer_ = std::make_unique<vellum::CgViewer>(*this);
  recollection_ = std::make_unique<vellum::Recollection>(*this);
  selectionTree_ = std::make_unique<vellum::SelectionTree>(*this);
  mapMode_ = std::make_unique<vellum::MapMode>(*this);
  touchGame_ = std::make_unique<vellum::TouchGame>(*this);
  staffRoll_ = std::make_unique<vellum::StaffRoll>(*this);
  textOut_ = std::make_unique<vellum::TextOut>(*this);
  noMode_ = std::make_unique<ModeInput>();
  platform_.SetHandler(this);
}

Engine::~Engine() { platform_.SetHandler(nullptr); }

MessageBoxAnswer Engine::ShowMessage(const std::string& caption, const std::string& text,
                                     MessageBoxKind kind, MessageBoxButtons buttons) {
  messages_.push_back({caption, text});
  return platform_.ShowMessageBox(caption, text, kind, buttons);
}

void Engine::Create() {
  run_.QuitRequested = false;
  // Before anything is written: what a killed run left half-written goes.
  RemoveAbandonedWrites(options_.saveDir, options_.configPath);
  store_.Load();
  settings_.ReadInstallPaths(store_, DirWithSeparator(options_.gameDir));
  if (settings_.gameDir == "NULL") {
    FailStart("Warning", "先にセットアップを実行してください。",
              options_.configPath.string() + ": GameDir is NULL: the game's setup has not been run");
  }
  StartupRoutine();
  platform_.SetTitle(options_.title);
}

void Engine::StartupRoutine() {
  random_.Seed(options_.seed ? *options_.seed : uint32_t(std::time(nullptr)));
  for (int i = 0; i < 200; ++i) vars_.SetS(i, 0);
  run_.SoundDevicePresent = true;

  // Without the script archive nothing can run: say so once and close at
  // the first idle pass, reading no archive at all.
  std::error_code ec;
  const bool dataMissing = !std::filesystem::exists(ScriptArchivePath(), ec);
  if (dataMissing) FailStart("Error!", kDataUnreadable, ScriptArchivePath().string() + ": missing");

  std::vector<std::string> outOfRange;
  settings_.ReadAll(store_, &outOfRange);
  if (options_.verbose)
    for (const std::string& note : outOfRange)
      std::fprintf(stderr, "vellum: %s: %s\n", options_.configPath.string().c_str(), note.c_str());
  // Not one of the original's settings: how the picture is scaled up.
  platform_.SetSmoothScaling(store_.ReadInt("Scaling", 0) != 0);
  // The window where the settings put it, when that is on a display.
  if (settings_.left >= 0 && settings_.top >= 0) platform_.PlaceWindow(settings_.left, settings_.top);
  run_.TypingEnabled = settings_.delay == 0;
  if (!dataMissing) textOut_->ApplySettings();

  scene_->CreatePictures();
  platform_.PaintBox().Fill(0);
  platform_.InvalidateAll();

  if (!dataMissing && OpenArchives()) systemPictures_.LoadAll(archives_);
  InitGlyphRenderer();
  cgViewer_->BuildCgList();
  selectionTree_->Load();
  mapMode_->Load();

  ResetRunState();
  ApplyStartValues();
  // The marks kept across runs (a start that already failed writes nothing
  // into a folder that may not even be the game's).
  if (exitStatus_ == 0) systemData_->Load();
  recollection_->LoadRecollectionList();
  backlog_->Clear();
  run_.StartupPending = true;
}

void Engine::ApplyStartValues() {
  // A fresh store: flags, the unlock sets and V000..V999.
  vars_.ClearFlags(FlagSet::F);
  vars_.ClearFlags(FlagSet::E);
  vars_.ClearFlags(FlagSet::Cg);
  vars_.ClearFlags(FlagSet::Recollection);
  vars_.ClearV();
  vars_.SetS(100, settings_.clear);
  vars_.SetS(50, settings_.datePanel);
  vars_.SetS(51, settings_.txwStyle);
  for (int i = 0; i < 10; ++i) vars_.SetG(i, settings_.gv[size_t(i)]);

  vars_.SetS(0, 3);  // the menu bar in its title state
  vars_.SetS(5, 0);
  vars_.SetS(8, 8);
  systemMenu_->UpdateMenuBar();
  vars_.SetS(20, 250);
  vars_.SetS(21, 550);
  vars_.SetS(27, 5);
  // Character x-centres for one, two, three and four positions.
  static constexpr int kCentres[] = {400, 250, 550, 200, 400, 600, 100, 300, 500, 700};
  for (int i = 0; i < 10; ++i) vars_.SetS(80 + i, kCentres[i]);
  vars_.SetS(150, 0);
  vars_.SetS(151, 0);
  vars_.SetS(152, 0);
  vars_.SetS(153, 0);
  run_.WindowShown = false;
  run_.SystemMenuOpen = 0;
  run_.BacklogOpen = false;
  run_.EffectRunning = false;
  run_.EffectInterrupt = 0;
  scene_->BackgroundName.clear();
  scene_->LastPictureName.clear();

  // $0..$9 cleared, then the seven configured names.
  for (int i = 0; i < 10; ++i) vars_.SetName(i, "");
  // The settings keep names in CP932; a translated game's text is UTF-8.
  for (int i = 0; i < 7; ++i) vars_.SetName(i, SettingsTextToGame(settings_.names[size_t(i)]));
}

std::string Engine::SettingsTextToGame(std::string_view cp932) const {
  return Translated() ? Cp932ToUtf8Lossy(cp932) : std::string(cp932);
}

bool Engine::LoadPicture(std::string_view name, Picture& out) {
  if (vellum::LoadPicture(archives_, name, out)) return true;
  if (options_.verbose) NoteMissingAsset("picture", name, archives_.FindPicture(name).Found());
  return false;
}

void Engine::NoteMissingAsset(const char* kind, std::string_view name, bool damaged) {
  if (!options_.verbose || name.empty()) return;
  if (!notedAssets_.insert(std::string(kind) + ":" + std::string(name)).second) return;
  std::fprintf(stderr, "vellum: the %s %s the game asks for %s\n", kind,
               Cp932ToUtf8Lossy(name).c_str(),
               damaged ? "cannot be read (damaged)" : "is not in the archives");
}

FontLocator& Engine::Fonts() {
  if (!fonts_) {
    fonts_ = options_.fontFiles.empty() ? std::make_unique<FontLocator>()
                                        : std::make_unique<FontLocator>(options_.fontFiles);
  }
  return *fonts_;
}

void Engine::InitGlyphRenderer() {
  // The face named in the settings, or its stand-in; without any Japanese
  // face no text could be shown, so the program ends as without its data.
  std::string error, notice;
  std::unique_ptr<GlyphRenderer> glyphs = GlyphRenderer::Create(
      Fonts(), settings_.fontName, GlyphSettingsOf(settings_), &error, &notice);
  if (!notice.empty()) std::fprintf(stderr, "vellum: %s\n", notice.c_str());
  if (!glyphs) {
    FailStart("Error!", "フォントを読み込めません。\n" + error, "no font can draw Japanese: " + error);
    return;
  }
  glyphs_ = std::move(glyphs);
  if (Translated()) {
    ApplyTranslationFace();
    glyphs_->PrepareGlyphSet(GlyphSettingsOf(settings_));
  }
}

void Engine::ApplyTranslationFace() {
  if (!Translated()) return;
  glyphs_->SetCodec(codec_);
  // A translation's text is set in a face for its language (the setting
  // TranslationFont names one), the Japanese face standing in for what it
  // lacks. The face is looked up here, once; the modes open it again.
  const std::string family = Cp932ToUtf8Lossy(store_.ReadStr("TranslationFont", ""));
  translationFont_ = Fonts().ResolveForLanguage(family, language_);
  if (translationFont_ && !translationFont_->notice.empty() && options_.verbose)
    std::fprintf(stderr, "vellum: %s\n", translationFont_->notice.c_str());
  if (std::unique_ptr<GlyphRasteriser> latin = OpenTranslationFace())
    glyphs_->SetRasteriser(
        std::make_unique<FallbackRasteriser>(std::move(latin), glyphs_->ReleaseRasteriser()));
}

std::unique_ptr<GlyphRasteriser> Engine::OpenTranslationFace() {
  if (!translationFont_) return nullptr;
  std::string error;
  std::unique_ptr<GlyphRasteriser> face = OpenResolvedFace(*translationFont_, &error);
  if (!face) std::fprintf(stderr, "vellum: %s\n", error.c_str());
  return face;
}

std::unique_ptr<GlyphRasteriser> Engine::OpenFace(std::string_view cp932Name) {
  std::string error;
  std::unique_ptr<GlyphRasteriser> named = OpenNamedFace(Fonts(), cp932Name, &error);
  if (!Translated()) return named;
  std::unique_ptr<GlyphRasteriser> latin = OpenTranslationFace();
  if (!latin) return named;
  if (!named) return latin;
  return std::make_unique<FallbackRasteriser>(std::move(latin), std::move(named));
}

bool Engine::OpenArchives() {
  archives_.OpenScriptArchives(options_.gameDir);
  const ArchiveSet& scripts = archives_.Set(ArchiveId::Scripts);
  if (!scripts.problem.empty()) {
    FailStart("Error!", kDataUnreadable, ScriptArchivePath().string() + ": " + scripts.problem);
    return false;
  }
  archives_.OpenDataArchives(options_.gameDir, settings_.cdDir);
  ReadTranslation();
  vars_.SetCodec(codec_);
  return true;
}

void Engine::ReadTranslation() {
  // A translation is a patch archive whose scripts declare UTF-8 on their
  // first line; one such script makes the whole game's text UTF-8. A
  // declared script's second line may name the translation's language
  // (";language fr"); without one it is English.
  codec_ = TextCodec::Cp932;
  language_ = "en";
  bool languageNamed = false;
  const ArchiveSet& patch = archives_.Set(ArchiveId::ScriptPatch);
  for (size_t i = 0; i < patch.names.size(); ++i) {
    // The first lines are all it takes.
    Bytes bytes;
    if (!archives_.Read({ArchiveId::ScriptPatch, int(i)}, bytes, 64)) continue;
    NegateScriptBytes(bytes);
    if (!IsUtf8ScriptEntry(bytes)) continue;
    codec_ = TextCodec::Utf8;
    if (!languageNamed) {
      if (auto language = DeclaredLanguage(bytes)) {
        language_ = *language;
        languageNamed = true;
      }
    }
  }
  SetPlayerTextTable({});
  if (!Translated()) return;
  // The player's own words in the translation's, when the patch has a table.
  const int table = patch.FindEntry(kPlayerTextEntry);
  Bytes bytes;
  if (table < 0 || !archives_.Read({ArchiveId::ScriptPatch, table}, bytes)) return;
  NegateScriptBytes(bytes);
  if (!IsUtf8ScriptEntry(bytes)) return;
  std::vector<std::string> problems;
  SetPlayerTextTable(ParsePlayerTextTable(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &problems));
  if (options_.verbose)
    for (const std::string& problem : problems)
      std::fprintf(stderr, "vellum: %s: %s\n", std::string(kPlayerTextEntry).c_str(),
                   problem.c_str());
}

std::string Engine::TextToUtf8(std::string_view text) const { return GameTextToUtf8(codec_, text); }

void Engine::FailStart(const std::string& caption, const std::string& message,
                       const std::string& why) {
  ShowMessage(caption, message, MessageBoxKind::Error);
  std::fprintf(stderr, "vellum: %s\n", why.c_str());
  run_.QuitRequested = true;
  exitStatus_ = kExitCannotStart;
}

std::filesystem::path Engine::ScriptArchivePath() const {
  return options_.gameDir / Archives::FileName(ArchiveId::Scripts);
}

int Engine::AutoPlaySpeed() const { return vars_.S(26); }
bool Engine::FullScreenTextMode() const { return vars_.S(150) != 0; }

void Engine::ResetRunState() {
  run_.CharDelay = 1;
  run_.PageFinish = false;
  run_.TextWait = 0;
  run_.WaitTicks = 0;
  run_.InputWait = 0;
  messageWindow_->Page().SetPosition(0, 0);
}

void Engine::OpeningStep() {
  if (run_.QuitRequested) {
    CloseMainWindow();
    return;
  }
  platform_.PaintBox().Fill(0);
  scene_->Composed().Fill(0);
  platform_.InvalidateAll();
  // EnterFullScreen itself treats a window too wide for the screen as the
  // borderless mode.
  EnterFullScreen();
  interpreter_->ClearCallStack();
  interpreter_->ScriptName = "main";
  if (!interpreter_->LoadScript("main", 1)) {
    FailStart("Error!", kDataUnreadable,
              ScriptArchivePath().string() + ": no script \"main\" (nor in " +
                  Archives::FileName(ArchiveId::ScriptPatch) + ")");
    CloseMainWindow();
    return;
  }
  run_.SoundDevicePresent = sound_->OpenSoundDevice();

  if (systemData_->CheckDamage()) {
    exitStatus_ = kExitCannotStart;
    run_.QuitRequested = true;
    CloseMainWindow();
  }
}

void Engine::IdlePass() {
  run_.IdlePasses += 1;
  const uint64_t t0 = platform_.NowMs();
  if (run_.ClickGuard > 0) run_.ClickGuard -= 1;
  // A close request noted while the platform slept, or put off by
  // something that has ended without asking: the close button's own
  // question, now that nothing holds the engine.
  if (run_.ClosePending && !run_.Busy && !run_.EffectRunning) {
    run_.ClosePending = false;
    if (run_.EffectInterrupt == 2) run_.EffectInterrupt = 0;
    CloseMainWindow();
    if (closed_) return;
  }
  if (!run_.QuitRequested) TellWriteFailures();

  bool scenario = !run_.BacklogOpen && run_.SystemMenuOpen == 0 && run_.EngineMode == 0;
  if (scenario) {
    if (run_.StartupPending) {
      OpeningStep();
      run_.StartupPending = false;
    } else if (!run_.Busy) {
      random_.Next(100);  // the sequence advances with every pass
      if (run_.QuitRequested) CloseMainWindow();
      if (run_.SkipActive) {
        if (run_.TextWait == 1 || run_.TextWait == 4 || run_.TextWait == 5)
          messageWindow_->OpenPage();
        run_.TextWait = 0;
      }
      if (run_.InputWait || run_.WaitTicks || run_.TextWait || run_.VoiceWait) {
        // waiting for the player, a tick count or the voice
      } else if (run_.SleepPasses != 0) {
        if (run_.SleepPasses > 0) run_.SleepPasses -= 1;
      } else {
        if (run_.ScriptRunning) interpreter_->ScriptStep();
        // Auto play paces each step to 5·S026 + 15 ms instead of 30 ms.
        int autoSpeed = AutoPlaySpeed();
        if (autoSpeed != 0) {
          platform_.SleepUntil(t0 + 5 * uint64_t(autoSpeed) + 15);
          return;
        }
      }
    }
  }
  // The viewer's glows and an animated background draw straight onto the
  // picture area: not while a cover, the backlog, the page history, the
  // hidden window or a prompt has it.
  if (!OverlayShown()) {
    if (run_.EngineMode == 6) cgViewer_->IdleTick();
    objects_->IdleAnimationStep(run_.IdlePasses);
  }
  platform_.SleepUntil(t0 + kIdlePeriodMs);
}

void Engine::TellWriteFailures() {
  // A full disk or a folder that cannot be written: said once per file
  // kind, at a quiet moment rather than inside whatever wrote.
  if (auto error = systemData_->TakeWriteFailure())
    ShowMessage(options_.title,
                PlayerText("セーブデータを書き込めませんでした。") + std::string("\n") + *error,
                MessageBoxKind::Error);
  if (auto error = store_.TakeWriteFailure())
    ShowMessage(options_.title,
                PlayerText("設定を書き込めませんでした。") + std::string("\n") + *error,
                MessageBoxKind::Error);
}

void Engine::TimerTick() {
  run_.TimerTicks += 1;
  sound_->TimerHousekeeping();
  if (run_.EngineMode == 3) {
    staffRoll_->TimerTick();
    return;
  }
  if (run_.EngineMode == 11) return;  // the touch game's tick
  if (run_.BacklogOpen || run_.Busy || run_.EngineMode != 0) return;
  if (run_.InputWait != 0 && run_.SystemMenuOpen == 0) return;
  if (!sound_->IsVoicePlaying()) run_.VoiceWait = false;
  if (run_.WaitTicks != 0) {
    run_.WaitTicks -= 1;
    return;
  }
  if (run_.TextWait == 0 || run_.Busy || run_.EngineMode != 0) return;
  if (AutoPlaySpeed() == 0) {
    if (run_.TextWait != 5) messageWindow_->AnimateClickIcon();
    return;
  }
  // Auto play: hold at 1 while the voice still plays.
  if (run_.AutoCountdown > 0) {
    run_.AutoCountdown -= 1;
    if (run_.AutoCountdown == 0 && sound_->IsVoicePlaying()) run_.AutoCountdown = 1;
  } else if (sound_->IsVoicePlaying()) {
    run_.AutoCountdown = 1;
  }
  if (run_.AutoCountdown > 0) return;
  if ((run_.TextWait == 1 || run_.TextWait == 4 || run_.TextWait == 5) &&
      (run_.WindowShown || FullScreenTextMode()))
    messageWindow_->OpenPage();
  run_.TextWait = 0;
}

void Engine::Paint() {
  scene_->PaintPictureArea();
  sound_->ApplyVolumes();
}

bool Engine::CloseQuery() {
  if (run_.QuitRequested) return true;
  systemData_->Save();
  if (run_.Busy || run_.EffectRunning) {
    PutOffClose();
    return false;
  }
  run_.ScriptRunning = false;
  // A roll waits while the question is up, and ends when the answer is to quit.
  staffRoll_->QuestionOpened();
  MessageBoxAnswer answer = ShowMessage(options_.title, PlayerText("ゲームを終了しますか？"),
                                        MessageBoxKind::Question, MessageBoxButtons::OkCancel);
  if (answer == MessageBoxAnswer::Ok) run_.EffectInterrupt = 1;
  staffRoll_->QuestionClosed(answer == MessageBoxAnswer::Ok);
  run_.ScriptRunning = true;
  return answer == MessageBoxAnswer::Ok;
}

void Engine::PutOffClose() {
  // The player asked once; the question comes when whatever holds the
  // engine lets go, however many times the button was pressed.
  if (run_.EffectRunning) run_.EffectInterrupt = 2;
  run_.ClosePending = true;
}

bool Engine::AskPendingClose() {
  if (!run_.ClosePending) return false;
  run_.ClosePending = false;
  // The interrupt the request posted has done its work.
  if (run_.EffectInterrupt == 2) run_.EffectInterrupt = 0;
  if (closed_) return true;
  if (run_.QuitRequested) {
    CloseMainWindow();
    return true;
  }
  const bool scriptWasRunning = run_.ScriptRunning;
  run_.ScriptRunning = false;
  staffRoll_->QuestionOpened();
  // Whatever the question does to the picture area, it is put back.
  const Picture kept = platform_.PaintBox();
  const MessageBoxAnswer answer =
      ShowMessage(PlayerText("確認"), PlayerText("ゲームを終了しますか？"),
                  MessageBoxKind::Question, MessageBoxButtons::OkCancel);
  platform_.PaintBox().CopyFrom(kept);
  platform_.InvalidateAll();
  staffRoll_->QuestionClosed(answer == MessageBoxAnswer::Ok);
  run_.ScriptRunning = scriptWasRunning;
  if (answer == MessageBoxAnswer::Ok) {
    run_.QuitRequested = true;
    // At once, whatever mode the game is in: the idle pass closes only in
    // scenario play.
    CloseMainWindow();
  }
  return true;
}

bool Engine::OverlayShown() const {
  return backlogView_->CoverShown() || run_.BacklogOpen || run_.SystemMenuOpen != 0 ||
         run_.EngineMode == 1 || run_.EngineMode == 9;
}

void Engine::CloseMainWindow() {
  if (closed_) return;
  if (!CloseQuery()) return;
  Destroy();
  platform_.RequestExit();
}

void Engine::Terminate() {
  if (closed_) return;
  systemData_->Save();
  run_.QuitRequested = true;
  // A running effect ends at its next step, as after a click.
  if (run_.EffectRunning) run_.EffectInterrupt = 1;
  Destroy();
  platform_.RequestExit();
}

void Engine::Destroy() {
  if (closed_) return;
  closed_ = true;
  sound_->PlayMusic(0);
  if (run_.FullScreenActive) LeaveFullScreen();
}

int Engine::RunMainLoop() {
  while (!platform_.Finished()) {
    platform_.PumpMessages();
    if (platform_.Finished()) break;
    IdlePass();
    platform_.Present();
  }
  Destroy();
  return exitStatus_;
}

void Engine::EnterFullScreen() {
  int mode = settings_.sMode;
  // A screen too narrow for the framed window gets the borderless one.
  if (mode == 0 && platform_.ScreenWidth() <= 600) mode = 2;
  if (run_.FullScreenActive || mode == 0) return;
  if (mode == 2) {
    // The borderless window does not count as full screen: nothing undoes it
    // but the settings dialog.
    platform_.SetDisplayMode(DisplayMode::Borderless);
    return;
  }
  if (platform_.SetDisplayMode(DisplayMode::FullScreen)) {
    run_.FullScreenActive = true;
  } else {
    platform_.SetDisplayMode(DisplayMode::Window);
  }
}

void Engine::LeaveFullScreen() {
  if (!run_.FullScreenActive) return;
  platform_.SetDisplayMode(DisplayMode::Window);
  run_.FullScreenActive = false;
}

void Engine::ToggleFullScreen() {
  // The dialog's switch and this key agree: the setting follows the screen,
  // so the dialog shows it and the next start comes back to it.
  const bool wanted = !run_.FullScreenActive;
  if (run_.FullScreenActive) {
    LeaveFullScreen();
  } else if (platform_.SetDisplayMode(DisplayMode::FullScreen)) {
    run_.FullScreenActive = true;
  } else {
    return;
  }
  settings_.sMode = wanted ? 1 : 0;
  store_.WriteInt("SMode", settings_.sMode);
}

void Engine::TakeScreenshot() {
  // The notice's own frames pump messages: a press meanwhile is dropped
  // (its shot would show the banner).
  if (takingScreenshot_) return;
  takingScreenshot_ = true;
  std::string error;
  if (SaveScreenshot(platform_.PaintBox(), ScreenshotFolder(), std::time(nullptr), &error)) {
    // The banner draws over the picture and puts back what it covered:
    // only where nothing else is drawing or showing a notice.
    if (!run_.MenuLocked && !run_.Busy && !run_.EffectRunning && !closed_)
      systemMenu_->ShowNotice(PlayerText("スクリーンショットを保存しました"), 500);
  } else {
    std::fprintf(stderr, "vellum: screenshot not saved: %s\n", error.c_str());
  }
  takingScreenshot_ = false;
}

void Engine::MenuStateChanged() { systemMenu_->UpdateMenuBar(); }

int32_t Engine::Evaluate(std::string_view expression) {
  return vellum::Evaluate(expression, vars_, random_);
}

std::optional<ByteSpan> Engine::LoadDataScript(std::string_view name) {
  if (!interpreter_->LoadScript(std::string(name), 2)) return std::nullopt;
  return interpreter_->DataScript();
}

const std::string& Engine::LastVoice() { return interpreter_->LastVoice; }

void Engine::MarkPictureSeen(std::string_view upperName) { cgViewer_->MarkSeen(upperName); }

void Engine::RedrawQuickButtons(int target) { quickButtons_->Redraw(target); }
void Engine::RebuildQuickButtons() { quickButtons_->BuildPanel(); }
void Engine::ShowQuickButtonsOverAnimation() { quickButtons_->ShowOverAnimation(); }

void Engine::ReleaseBacklogButton() {
  vars_.SetS(QuickButtons::StateVariable(QuickButtons::kBacklog), 0);
  quickButtons_->Redraw(1);
}

ModeInput& Engine::Mode(int engineMode) {
  switch (engineMode) {
    case 3: return *staffRoll_;
    case 4: return *mapMode_;
    case 6: return *cgViewer_;
    case 8: return *recollection_;
    case 11: return *touchGame_;
    default: return *noMode_;
  }
}

namespace {
// The side buttons (back, forward) mean nothing to the game.
bool IsSideButton(MouseButton b) { return b == MouseButton::X1 || b == MouseButton::X2; }
}  // namespace

void Engine::OnMouseDown(MouseButton button, int x, int y) {
  if (!IsSideButton(button)) input_->PBMouseDown(button, x, y);
}
void Engine::OnMouseMove(int x, int y) { input_->PBMouseMove(x, y); }
void Engine::OnMouseUp(MouseButton button, int x, int y) {
  if (!IsSideButton(button)) input_->PBMouseUp(button, x, y);
}
void Engine::OnKeyDown(Key key, char ch, KeyModifiers mods) {
  swallowKeyPress_ = false;
  // The player's own keys come before the game's: no scene uses them.
  if (key == Key::F12 || key == Key::PrintScreen) {
    TakeScreenshot();
    return;
  }
  if (key == Key::Character && mods.ctrl && (ch == 'c' || ch == 'C')) {
    // Ctrl+C: the page's text for a dictionary or a translator's notes.
    swallowKeyPress_ = true;
    // In the backlog, the line under the pointer; in the page history,
    // the page it shows.
    if (run_.BacklogOpen) {
      const std::string line = backlogView_->HoveredLine();
      if (!line.empty()) textOut_->CopyText(line);
    } else if (run_.EngineMode == 9) {
      const std::string page = backlogView_->HistoryPageText();
      if (!page.empty()) textOut_->CopyText(page);
    } else {
      textOut_->CopyPage();
    }
    return;
  }
  if (key == Key::F11 || (key == Key::Enter && mods.alt)) {
    // Alt+Enter is no Enter for the page or the choices.
    swallowKeyPress_ = key == Key::Enter;
    ToggleFullScreen();
    return;
  }
  input_->FormKeyDown(key);
}
void Engine::OnKeyPress(char ch) {
  if (swallowKeyPress_) {
    swallowKeyPress_ = false;
    return;
  }
  input_->FormKeyPress(ch);
}
void Engine::OnMouseWheel(int delta) { input_->FormMouseWheel(delta); }
void Engine::OnPadButton(PadButton button, bool down) { input_->PadButton(button, down); }

void Engine::OnCloseRequest() { CloseMainWindow(); }

void Engine::OnCloseRequestWhileAsleep() {
  // Somewhere inside a step: never a question from here. The system data
  // are saved as any close request saves them.
  if (closed_) return;
  if (!run_.QuitRequested) systemData_->Save();
  PutOffClose();
}

void Engine::OnFocusChange(bool focused) { sound_->OnFocusChange(focused); }

int Engine::TextClientCount() { return textOut_->ClientCount(); }

void Engine::WriteDumpRunState(JsonWriter& json) {
  auto i = [&](const char* name, int v) {
    json.Key(name);
    json.Int(v);
  };
  auto b = [&](const char* name, bool v) {
    json.Key(name);
    json.Bool(v);
  };
  i("EngineMode", run_.EngineMode);
  i("InputWait", run_.InputWait);
  i("TextWait", run_.TextWait);
  i("WaitTicks", run_.WaitTicks);
  i("CharDelay", run_.CharDelay);
  i("ClickGuard", run_.ClickGuard);
  // Where the game last saw the pointer, in picture coordinates.
  json.Key("pointer");
  json.BeginArray();
  json.Int(input_->PointerX);
  json.Int(input_->PointerY);
  json.EndArray();
  i("SkipActive", run_.SkipActive);
  i("AutoCountdown", run_.AutoCountdown);
  i("PageCharCount", run_.PageCharCount);
  b("PageFinish", run_.PageFinish);
  b("VoiceWait", run_.VoiceWait);
  b("ScriptRunning", run_.ScriptRunning);
  b("LineDone", run_.LineDone);
  b("Busy", run_.Busy);
  b("EffectRunning", run_.EffectRunning);
  i("EffectInterrupt", run_.EffectInterrupt);
  b("ClosePending", run_.ClosePending);
  i("ReplayFlag", run_.ReplayFlag);
  b("QuitRequested", run_.QuitRequested);
  b("StartupPending", run_.StartupPending);
  i("SleepPasses", run_.SleepPasses);
  b("WindowShown", run_.WindowShown);
  b("TypingEnabled", run_.TypingEnabled);
  b("MenuPopupOpen", run_.MenuPopupOpen);
  b("MenuLocked", run_.MenuLocked);
  b("BacklogOpen", run_.BacklogOpen);
  i("SystemMenuOpen", run_.SystemMenuOpen);
  b("FullScreenActive", run_.FullScreenActive);
  b("SoundDevicePresent", run_.SoundDevicePresent);
  i("IdlePasses", run_.IdlePasses);
  i("TimerTicks", run_.TimerTicks);
}

void Engine::WriteDumpVariables(JsonWriter& json) {
  // Values as objects of their non-zero cells (index to value).
  auto cells = [&](const char* name, int count, auto get) {
    json.Key(name);
    json.BeginObject();
    for (int i = 0; i < count; ++i) {
      if (int32_t v = get(i); v != 0) {
        json.Key(std::to_string(i));
        json.Int(v);
      }
    }
    json.EndObject();
  };
  cells("V", Variables::kVCount, [&](int i) { return vars_.V(i); });
  cells("S", Variables::kSCount, [&](int i) { return vars_.S(i); });
  json.Key("G");
  json.BeginArray();
  for (int i = 0; i < Variables::kGCount; ++i) json.Int(vars_.G(i));
  json.EndArray();
  auto flags = [&](const char* name, FlagSet set) {
    json.Key(name);
    json.BeginArray();
    for (int i = 0; i < Variables::AddressableBits(set); ++i)
      if (vars_.TestFlag(set, i)) json.Int(i);
    json.EndArray();
  };
  flags("F", FlagSet::F);
  flags("E", FlagSet::E);
  flags("T", FlagSet::T);
  json.Key("strings");
  json.BeginArray();
  for (int i = 0; i < Variables::kNameEntries; ++i) json.String(TextToUtf8(vars_.Name(i)));
  json.EndArray();
}

void Engine::WriteDumpSettings(JsonWriter& json) {
  // The settings as the engine read them, under their stored names.
  struct Writer {
    JsonWriter& json;
    void operator()(const std::string& name, int value) const {
      json.Key(name);
      json.Int(value);
    }
    void operator()(const std::string& name, const std::string& value) const {
      json.Key(name);
      json.String(Cp932ToUtf8Lossy(value));
    }
  };
  const Writer write{json};
  json.Key("settings");
  json.BeginObject();
  write("CDDir", settings_.cdDir);
  write("GameDir", settings_.gameDir);
  vellum::Settings::ForEachValue(settings_, write);
  json.EndObject();
}

std::string Engine::DumpState() {
  JsonWriter json;
  json.BeginObject();
  json.Key("time_ms");
  json.Int(int64_t(platform_.NowMs()));
  WriteDumpRunState(json);
  WriteDumpVariables(json);
  interpreter_->WriteDump(json);
  messageWindow_->WriteDump(json);
  json.Key("background");
  json.String(Cp932ToUtf8Lossy(scene_->BackgroundName));
  json.Key("characters");
  json.String(TextToUtf8(scene_->CharacterText));
  json.Key("translated");
  json.Bool(Translated());
  json.Key("clipboard");
  json.String(platform_.ClipboardText());
  json.Key("display");
  json.BeginObject();
  json.Key("fullscreen");
  json.Bool(run_.FullScreenActive);
  json.Key("scale");
  json.Number(platform_.DisplayScale());
  json.EndObject();
  sound_->WriteDump(json);
  systemMenu_->WriteDump(json);
  quickButtons_->WriteDump(json);
  choices_->WriteDump(json);
  backlog_->WriteDump(json);
  backlogView_->WriteDump(json);
  objects_->WriteDump(json);
  screenEffects_->WriteDump(json);
  movies_->WriteDump(json);
  staffRoll_->WriteDump(json);
  cgViewer_->WriteDump(json);
  selectionTree_->WriteDump(json);
  mapMode_->WriteDump(json);
  touchGame_->WriteDump(json);
  recollection_->WriteDump(json);
  WriteDumpSettings(json);
  json.Key("slots");
  json.BeginArray();
  for (int n : saveSlots_->ExistingSlots()) json.Int(n);
  json.EndArray();
  json.Key("messages");
  json.BeginArray();
  for (const auto& m : messages_) {
    json.BeginObject();
    json.Key("caption");
    json.String(m.caption);
    json.Key("text");
    json.String(m.text);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text() + "\n";
}

}  // namespace vellum
