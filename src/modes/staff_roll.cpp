#include "modes/staff_roll.h"

#include <algorithm>

#include "common/json_writer.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "modes/roll_frames.h"
#include "modes/roll_scripts.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/plain_text.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

// "ＭＳ Ｐ明朝" and "ＭＳ 明朝" in CP932: the staff roll's text, and the
// slide show's and the credit column's.
constexpr std::string_view kProportionalMincho = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";
constexpr std::string_view kMincho = kDefaultFaceName;

constexpr int kSrollTextPoints = 26;
constexpr int kSrollTextInitialHeight = 360;
constexpr uint32_t kSrollPollMs = 10;

constexpr int kRollLineHeight = 32;
constexpr int kRollFramePeriodMs = 30;
constexpr int kRollPutStep = 8;
constexpr uint32_t kRollPollMs = 100;
// More lines than ever fit a window of the screen's height.
constexpr size_t kMaxRollBlockLines = 64;

constexpr int kEndRollFontHeight = 30;
constexpr int kEndRollPanelWidth = kEndRollColumnX;
constexpr int kEndRollFadeFrames = 65;  // a count from 64 to 0 (or 0 to 64)

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;

// The script name of a command's argument: up to a NUL, without the blanks
// after it.
std::string ScriptNameOf(std::string_view text) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

struct StaffRoll::Sroll {
  // The two pictures it cross-fades between (borrowed, see RunScrollingRoll).
  Picture* pictures[2] = {nullptr, nullptr};
  int current = 0;
  int baseZoom[2] = {0, 0};
  uint64_t lastChange = 0;
  Picture text;
  std::vector<std::string> block;
  int fadeMode = 0;
  uint64_t fadeStart = 0;
  int level = 0;
  int64_t waited = 0;  // tenths of a second since the start
  uint64_t start = 0;
  bool drawing = false;
};

struct StaffRoll::Roll {
  Rect window{200, 200, 400, 400};
  Picture rendered;  // the window as drawn
  Picture blend;     // the window's fade frames
  std::vector<std::string> block;
  bool commandSeen = false;  // the next text line starts a new block
  int align = 1;
  bool verticalCentre = true;
  // Unset until the first RESET or HOOK: a WAIT before them returns at once
  // (it counted from the system's start).
  std::optional<uint64_t> timeBase;
};

StaffRoll::StaffRoll(Engine& engine) : engine_(engine) {}
StaffRoll::~StaffRoll() = default;

bool StaffRoll::Ended() const { return ended_ || engine_.Platform().Finished(); }

void StaffRoll::WhilePaused() {
  Platform& platform = engine_.Platform();
  while (paused_ && !platform.Finished()) {
    platform.PumpMessages();
    platform.SleepMs(kRollPollMs);
  }
}

void StaffRoll::QuestionOpened() { paused_ = true; }

void StaffRoll::QuestionClosed(bool quitting) {
  if (quitting) ended_ = true;
  paused_ = false;
}

void StaffRoll::Press(MouseButton, int, int) {
  // Only the staff roll proper ends on a press; the slide show uses the
  // same mode but takes no clicks.
  if (sroll_) ended_ = true;
}

GlyphRasteriser& StaffRoll::Face(std::string_view cp932Name) {
  if (!face_ || faceName_ != cp932Name) {
    face_.reset();
    faceName_ = std::string(cp932Name);
    face_ = engine_.OpenFace(cp932Name);
  }
  return face_ ? *face_ : engine_.Glyphs().Rasteriser();
}

bool StaffRoll::LoadScreenPicture(std::string_view name, Picture& out) {
  Picture loaded;
  if (!engine_.LoadPicture(name, loaded)) return false;
  if (loaded.Width() == kSrollWidth && loaded.Height() == kSrollHeight) {
    out = std::move(loaded);
  } else {
    // The rolls read whole screens from their pictures: another size is
    // put at the top left over black rather than read past.
    out.Resize(kSrollWidth, kSrollHeight);
    out.Fill(0);
    out.CopyFrom(loaded);
  }
  return true;
}

void StaffRoll::Show(const Picture& source, const Rect& area) {
  Platform& platform = engine_.Platform();
  platform.PaintBox().CopyFrom(source, area.x, area.y, area.w, area.h, area.x, area.y);
  platform.Invalidate(area);
  platform.Present();
}

// --- `sroll` -----------------------------------------------------------------

void StaffRoll::RunScrollingRoll(std::string_view text) {
  if (sroll_ || roll_) return;
  Interpreter& interpreter = engine_.Interpreter();
  if (!interpreter.LoadScript(ScriptNameOf(text), 2)) return;
  const Bytes script(interpreter.DataScript().begin(), interpreter.DataScript().end());
  RunState& run = engine_.Run();
  Platform& platform = engine_.Platform();
  run.MenuLocked = true;
  engine_.SystemMenu().UpdateMenuBar();

  sroll_ = std::make_unique<Sroll>();
  Sroll& s = *sroll_;
  // The pictures borrow the scene's previous-screen and spare pictures:
  // nothing else draws into them while a roll holds the script (a
  // transition or a choice fills them afresh before use), and the roll
  // spares two screens' worth of memory at the height of the credits.
  s.pictures[0] = &engine_.Scene().Previous();
  s.pictures[1] = &engine_.Scene().Spare();
  for (Picture* picture : s.pictures) {
    picture->Resize(kSrollWidth, kSrollHeight);
    picture->Fill(0);
  }
  s.text.Resize(kSrollTextWidth, kSrollTextInitialHeight);
  s.start = s.lastChange = s.fadeStart = platform.NowMs();
  ended_ = false;
  kind_ = "sroll";
  line_ = frames_ = offset_ = 0;
  frameMs_ = 0;
  run.EngineMode = 3;

  const std::vector<std::string_view> lines = RollScriptLines(script);
  for (size_t i = 0; i < lines.size() && !Ended(); ++i) {
    line_ = int(i) + 1;
    const SrollLine line = ParseSrollLine(lines[i]);
    const uint64_t now = platform.NowMs();
    switch (line.kind) {
      case SrollLine::Kind::OpenBlock:
        s.block.clear();
        s.text.Fill(kBlack);
        break;
      case SrollLine::Kind::CloseBlock:
        RenderSrollText();
        break;
      case SrollLine::Kind::Text:
        if (s.block.size() < size_t(kMaxSrollBlockLines)) s.block.push_back(line.text);
        break;
      case SrollLine::Kind::Picture: {
        // The outgoing picture keeps the zoom it reached; the new one
        // starts from none.
        const SrollMix mix = SrollMixAt(int64_t(now - s.lastChange), s.current);
        const int other = s.current;
        s.current ^= 1;
        LoadScreenPicture(line.text, *s.pictures[s.current]);
        s.baseZoom[s.current] = 0;
        s.baseZoom[other] += mix.zoom;
        s.lastChange = now;
        break;
      }
      case SrollLine::Kind::Wait:
        SrollWait(line.value);
        break;
      case SrollLine::Kind::TextFade:
        s.fadeMode = line.value;
        if (line.value == 0) s.level = s.level == 0 ? 255 : 0;
        s.fadeStart = now;
        break;
      case SrollLine::Kind::End:
        ended_ = true;
        break;
      case SrollLine::Kind::None:
        break;
    }
  }

  run.EngineMode = 0;
  // Ticks reach the roll only through message pumps, so no frame is half
  // drawn here; the flag says so should that ever change.
  while (s.drawing && !platform.Finished()) platform.PumpMessages();
  run.MenuLocked = false;
  engine_.SystemMenu().UpdateMenuBar();
  sroll_.reset();
  kind_.clear();
  text_.clear();
  ended_ = false;
}

void StaffRoll::SrollWait(int tenths) {
  // Every wait counts from the roll's start, so the roll keeps its pace
  // however long the lines between took.
  Sroll& s = *sroll_;
  Platform& platform = engine_.Platform();
  s.waited += tenths;
  const uint64_t target = s.start + uint64_t(s.waited) * 100;
  while (true) {
    platform.PumpMessages();
    const uint64_t now = platform.NowMs();
    if (Ended() || now >= target) break;
    platform.SleepUntil(std::min<uint64_t>(now + kSrollPollMs, target));
  }
}

void StaffRoll::RenderSrollText() {
  Sroll& s = *sroll_;
  const PlainFont font{&Face(kProportionalMincho), kSrollTextPoints, true, engine_.Codec()};
  // The block is as tall as its lines; a face whose letters reach further
  // below the last line than the line's height (a translation's, with its
  // descenders) gets the room they need rather than losing them.
  const int overhang = std::max(0, PlainLineHeight(font) - kSrollTextLineHeight);
  s.text.Resize(kSrollTextWidth,
                int(s.block.size()) * kSrollTextLineHeight + (s.block.empty() ? 0 : overhang));
  text_ = s.block;
  for (size_t i = 0; i < s.block.size(); ++i) {
    const int x = (kSrollTextWidth - PlainTextWidth(font, s.block[i])) / 2;
    DrawPlainText(s.text, font, s.block[i], x, kSrollTextLineHeight * int(i), kWhite);
  }
}

void StaffRoll::TimerTick() {
  // A slide show shares the mode but draws itself.
  if (!sroll_ || sroll_->drawing) return;
  Sroll& s = *sroll_;
  s.drawing = true;
  Platform& platform = engine_.Platform();
  const uint64_t now = platform.NowMs();
  const SrollMix mix = SrollMixAt(int64_t(now - s.lastChange), s.current);
  Picture& composed = engine_.Scene().Composed();
  DrawSrollPictures(engine_.Blender(), *s.pictures[0], *s.pictures[1], s.baseZoom[0] + mix.zoom,
                    s.baseZoom[1] + mix.zoom, mix.weight, composed,
                    [&] { platform.PumpMessages(); });
  s.level = SrollTextLevel(s.fadeMode, int64_t(now - s.fadeStart), s.level);
  AddSrollText(engine_.Blender(), s.text, s.level, composed);
  Show(composed, composed.Bounds());
  frames_ += 1;
  frameMs_ = now;
  s.drawing = false;
}

// --- `roll` ------------------------------------------------------------------

void StaffRoll::RunRoll(std::string_view text) {
  if (sroll_ || roll_) return;
  Interpreter& interpreter = engine_.Interpreter();
  if (!interpreter.LoadScript(ScriptNameOf(text), 2)) return;
  const Bytes script(interpreter.DataScript().begin(), interpreter.DataScript().end());
  RunState& run = engine_.Run();
  run.EngineMode = 3;
  roll_ = std::make_unique<Roll>();
  roll_->rendered.Resize(roll_->window.w, roll_->window.h);
  roll_->blend.Resize(roll_->window.w, roll_->window.h);
  ended_ = false;
  kind_ = "roll";
  line_ = frames_ = offset_ = 0;
  frameMs_ = 0;

  const std::vector<std::string_view> lines = RollScriptLines(script);
  for (size_t i = 0; i < lines.size(); ++i) {
    line_ = int(i) + 1;
    const RollLine line = ParseRollLine(lines[i]);
    if (line.kind == RollLine::Kind::Text) {
      Roll& r = *roll_;
      if (r.commandSeen) r.block.clear();
      r.commandSeen = false;
      if (r.block.size() < kMaxRollBlockLines) r.block.push_back(line.text);
    } else {
      RollCommand(line);
      roll_->commandSeen = true;
    }
    WhilePaused();
    if (Ended()) break;
  }

  roll_.reset();
  run.EngineMode = 0;
  kind_.clear();
  text_.clear();
  ended_ = false;
}

void StaffRoll::RollCommand(const RollLine& line) {
  Roll& r = *roll_;
  switch (line.kind) {
    case RollLine::Kind::Music:
      engine_.Sound().PlayMusic(line.values[0]);
      break;
    case RollLine::Kind::Picture:
      RollPicture(line.text, line.values[0]);
      break;
    case RollLine::Kind::Window:
      r.window = {line.values[0], line.values[1], line.values[2] - line.values[0],
                  line.values[3] - line.values[1]};
      r.rendered.Resize(r.window.w, r.window.h);
      r.blend.Resize(r.window.w, r.window.h);
      break;
    case RollLine::Kind::Put:
      RollPut(line.values[0]);
      break;
    case RollLine::Kind::Erase:
      RollErase(line.values[0]);
      break;
    case RollLine::Kind::Reset:
      r.timeBase = engine_.Platform().NowMs();
      break;
    case RollLine::Kind::Wait:
      RollWait(line.values[0]);
      break;
    case RollLine::Kind::Center:
      r.align = line.align;
      r.verticalCentre = line.verticalCentre;
      break;
    case RollLine::Kind::Text:
    case RollLine::Kind::Other:
      break;
  }
}

void StaffRoll::RollPicture(std::string_view name, int mode) {
  Scene& scene = engine_.Scene();
  Picture& composed = scene.Composed();
  LoadScreenPicture(name, scene.ScenePicture());
  if (mode == 1 || mode == 2) {
    // The weight grows by 16 (or 8) a 30 ms frame; late frames count for
    // every period they missed.
    const int step = mode == 1 ? 16 : 8;
    Transitions& clock = engine_.Transitions();
    Picture& work = scene.EffectWork();
    clock.StartFrameClock();
    for (int w = 0; (w += step * clock.WaitFrame(kRollFramePeriodMs)) < 255;) {
      engine_.Blender().FadeScreen(scene.ScenePicture(), composed, w, work);
      Show(work, work.Bounds());
      frames_ += 1;
      frameMs_ = engine_.Platform().NowMs();
      if (Ended()) return;
    }
  }
  composed.CopyFrom(scene.ScenePicture());
  Show(composed, composed.Bounds());
}

void StaffRoll::RenderRollWindow() {
  Roll& r = *roll_;
  const Rect& w = r.window;
  r.rendered.CopyFrom(engine_.Scene().ScenePicture(), w.x, w.y, w.w, w.h, 0, 0);
  GlyphRasteriser& face = Face(kMincho);
  const PlainFont font{&face, PointsForCellHeight(face, kRollLineHeight, false), false,
                       engine_.Codec()};
  const int lines = int(r.block.size());
  text_ = r.block;
  const int top = r.verticalCentre ? (w.h - lines * kRollLineHeight) / 2 : 0;
  for (int i = 0; i < lines; ++i) {
    const std::string& text = r.block[size_t(i)];
    const int width = PlainTextWidth(font, text);
    const int x = r.align == 0 ? 0 : r.align == 1 ? (w.w - width) / 2 : w.w - width;
    const int y = i * kRollLineHeight + top;
    DrawPlainText(r.rendered, font, text, x + 2, y + 2, kBlack);
    DrawPlainText(r.rendered, font, text, x, y, kWhite);
  }
}

void StaffRoll::RollPut(int n) {
  Roll& r = *roll_;
  Picture& composed = engine_.Scene().Composed();
  const Rect& w = r.window;
  if (n == 0 || n == 1) {
    RenderRollWindow();
    if (n == 1) {
      // The window fades in over what the screen shows, 8 a 30 ms frame.
      Picture under(w.w, w.h);
      under.CopyFrom(composed, w.x, w.y, w.w, w.h, 0, 0);
      r.blend.CopyFrom(under);
      Transitions& clock = engine_.Transitions();
      clock.StartFrameClock();
      for (int level = 0; (level += kRollPutStep * clock.WaitFrame(kRollFramePeriodMs)) < 255;) {
        engine_.Blender().FadePictures(under, r.rendered, level, r.blend);
        engine_.Platform().PaintBox().CopyFrom(r.blend, 0, 0, w.w, w.h, w.x, w.y);
        engine_.Platform().Invalidate(w);
        engine_.Platform().Present();
        frames_ += 1;
        frameMs_ = engine_.Platform().NowMs();
        if (engine_.Platform().Finished()) break;
      }
    }
    composed.CopyFrom(r.rendered, 0, 0, w.w, w.h, w.x, w.y);
  }
  Show(composed, composed.Bounds());
}

void StaffRoll::RollErase(int n) {
  Roll& r = *roll_;
  Scene& scene = engine_.Scene();
  Picture& composed = scene.Composed();
  const Rect& w = r.window;
  if (n == 0) {
    composed.CopyFrom(scene.ScenePicture());
  } else if (n == 1) {
    // The window's region fades to the picture under it.
    Picture from(w.w, w.h), to(w.w, w.h);
    from.CopyFrom(composed, w.x, w.y, w.w, w.h, 0, 0);
    to.CopyFrom(scene.ScenePicture(), w.x, w.y, w.w, w.h, 0, 0);
    r.blend.CopyFrom(from);
    Transitions& clock = engine_.Transitions();
    clock.StartFrameClock();
    for (int level = 0; (level += kRollPutStep * clock.WaitFrame(kRollFramePeriodMs)) < 255;) {
      engine_.Blender().FadePictures(from, to, level, r.blend);
      engine_.Platform().PaintBox().CopyFrom(r.blend, 0, 0, w.w, w.h, w.x, w.y);
      engine_.Platform().Invalidate(w);
      engine_.Platform().Present();
      frames_ += 1;
      frameMs_ = engine_.Platform().NowMs();
      if (Ended()) break;
    }
    composed.CopyFrom(scene.ScenePicture(), w.x, w.y, w.w, w.h, w.x, w.y);
  } else {
    return;
  }
  Show(composed, composed.Bounds());
}

void StaffRoll::RollWait(int tenths) {
  Roll& r = *roll_;
  Platform& platform = engine_.Platform();
  if (r.timeBase) {
    const uint64_t target = *r.timeBase + uint64_t(tenths) * 100;
    while (true) {
      platform.PumpMessages();
      const uint64_t now = platform.NowMs();
      if (Ended() || now >= target) break;
      platform.SleepUntil(std::min<uint64_t>(now + kRollPollMs, target));
    }
  }
  r.timeBase = platform.NowMs();
}

// --- The credit column ---------------------------------------------------------

void StaffRoll::RunEndRoll() {
  if (sroll_ || roll_) return;
  Interpreter& interpreter = engine_.Interpreter();
  if (!interpreter.LoadScript("endroll", 2)) return;
  const std::optional<EndRollScript> script = ParseEndRollScript(interpreter.DataScript());
  if (!script) return;
  Platform& platform = engine_.Platform();
  Scene& scene = engine_.Scene();
  Picture& composed = scene.Composed();
  if (composed.Width() < kSrollWidth || composed.Height() < kSrollHeight) return;

  // The credits, white on black without shades, a line every 32 pixels
  // from a screen's height down. The column is a full screen taller than
  // the lines so that the last of them is drawn whole.
  const int count = int(script->credits.size());
  CreditColumn credits;
  credits.height = count * kEndRollLineHeight + kEndRollTopGap;
  credits.lit.assign(size_t(credits.height) * kEndRollCreditsWidth, 0);
  {
    GlyphRasteriser& face = Face(kMincho);
    const PlainFont font{&face, PointsForCellHeight(face, kEndRollFontHeight, false), false,
                         engine_.Codec()};
    Picture line(kEndRollCreditsWidth, kEndRollLineHeight);
    for (int i = 0; i < count; ++i) {
      line.Fill(kBlack);
      DrawPlainText(line, font, script->credits[size_t(i)], 0, 0, kWhite);
      const int top = kEndRollTopGap + kEndRollLineHeight * i;
      for (int y = 0; y < kEndRollLineHeight; ++y)
        for (int x = 0; x < kEndRollCreditsWidth; ++x)
          credits.lit[size_t(top + y) * kEndRollCreditsWidth + size_t(x)] = line.PixelAt(x, y) != 0;
    }
  }

  // The picture panel left of the column: the first listed picture (or the
  // background) fades in over the screen as it was; each later picture
  // takes over at its row, the panel fading to black and up again.
  Picture before(kEndRollPanelWidth, kSrollHeight);
  before.CopyFrom(composed, 0, 0, kEndRollPanelWidth, kSrollHeight, 0, 0);
  Picture panel = scene.Background();
  if (!script->pictures.empty()) LoadScreenPicture(script->pictures[0].name, panel);
  if (panel.Width() < kEndRollPanelWidth || panel.Height() < kSrollHeight) {
    panel.Resize(kSrollWidth, kSrollHeight);
  }
  bool opening = true;  // the first fade
  int changeFrame = 0;  // frames since the panel's fade began; -1: none
  size_t incoming = 0;  // the picture the running change brings in

  const BlendKernels& kernels = engine_.Blender().Kernels();
  const int panelGroups = GroupsForPixels(kEndRollPanelWidth);
  auto drawPanel = [&](int level, bool overBefore) {
    for (int y = 0; y < kSrollHeight; ++y) {
      if (overBefore) {
        kernels.crossFade(panel.Row(y), before.Row(y), panelGroups, level * 4, composed.Row(y));
      } else {
        kernels.scale(panel.Row(y), panelGroups, level * 4, composed.Row(y));
      }
    }
  };

  ended_ = false;
  kind_ = "endroll";
  text_ = script->credits;
  line_ = frames_ = offset_ = 0;
  frameMs_ = 0;
  // The credits hold the game as the other blocking effects do: clicks,
  // keys and the menus wait (a right click would open the backlog or the
  // text menu under the roll). The close button is asked about at once,
  // the roll waiting behind the question and ending on quit.
  RunState& run = engine_.Run();
  const bool wasBusy = run.Busy;
  run.Busy = true;
  Transitions& clock = engine_.Transitions();
  clock.StartFrameClock();
  const int end = count * kEndRollLineHeight + kEndRollTopGap;
  for (int s = 0; s < end; s += 2) {
    bool panelDrawn = false;
    if (changeFrame >= 0) {
      if (opening) {
        drawPanel(changeFrame, true);  // 0 to 64 over the screen as it was
        if (changeFrame == kEndRollFadeFrames - 1) changeFrame = -1;
      } else {
        if (changeFrame == kEndRollFadeFrames)
          LoadScreenPicture(script->pictures[incoming].name, panel);
        drawPanel(changeFrame < kEndRollFadeFrames ? kEndRollFadeFrames - 1 - changeFrame
                                                   : changeFrame - kEndRollFadeFrames,
                  false);
        if (changeFrame == 2 * kEndRollFadeFrames - 1) changeFrame = -1;
      }
      if (changeFrame >= 0) changeFrame += 1;
      panelDrawn = true;
    }
    DrawEndRollColumn(credits, s, composed);
    if (panelDrawn) {
      Show(composed, composed.Bounds());
    } else {
      Show(composed, {kEndRollColumnX, 0, kEndRollColumnWidth, kSrollHeight});
    }
    frames_ += 1;
    offset_ = s;
    frameMs_ = platform.NowMs();
    // The line of the credit that came into view last.
    const int shown = s == 0 ? 0 : std::min(count, (s - 1) / kEndRollLineHeight + 1);
    line_ = shown > 0 ? script->creditLines[size_t(shown - 1)] : 0;
    // A later picture takes over from the frame after the one at its row.
    for (size_t j = 1; j < script->pictures.size(); ++j) {
      if (int64_t(script->pictures[j].row) * kEndRollLineHeight == s) {
        opening = false;
        changeFrame = 0;
        incoming = j;
      }
    }
    clock.WaitFrame(script->periodMs);
    if (run.ClosePending) engine_.AskPendingClose();
    if (Ended()) break;
  }
  kind_.clear();
  text_.clear();
  ended_ = false;
  run.Busy = wasBusy;
}

void StaffRoll::WriteDump(JsonWriter& json) const {
  json.Key("roll");
  if (kind_.empty()) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("kind");
  json.String(kind_);
  json.Key("line");
  json.Int(line_);
  json.Key("frame");
  json.Int(frames_);
  json.Key("frame_ms");
  json.Int(int64_t(frameMs_));
  if (kind_ == "endroll") {
    json.Key("offset");
    json.Int(offset_);
  }
  // The text on the screen: the block the staff roll or the slide show
  // drew last, or the credits in the column's view.
  json.Key("text");
  json.BeginArray();
  for (size_t i = 0; i < text_.size(); ++i) {
    const int top = kEndRollTopGap + kEndRollLineHeight * int(i);
    if (kind_ == "endroll" &&
        (top >= offset_ + kSrollHeight || top + kEndRollLineHeight <= offset_))
      continue;
    json.String(engine_.TextToUtf8(text_[i]));
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace vellum
