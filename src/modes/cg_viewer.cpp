/*
 * Runs the gallery, scene replay, music room and music player screens, all described by sections
 * of the "view" script. BuildCgList has to run first, because a picture's place in that list is
 * its seen flag number; Open then reads a section, builds the pages and enters engine mode 6.
 * DrawPage loads a page's three layers into the shared Scene pictures and composes them. Hover,
 * Press and IdleTick then work on the composed picture from those layers. Leave ends the viewer,
 * while StartReplay only suspends it until EndReplay restores the saved script place and redraws
 * the page.
 */
#include "modes/cg_viewer.h"

#include <algorithm>
#include <cstdio>

#include "common/json_writer.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "text/plain_text.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

// Glow counts drop by one per idle tick before they are drawn, so an item left by the pointer
// starts at 15 × 8 = 120 and ends at 0.
constexpr int kGlowStart = 16;
constexpr int kPlayingGlow = 32;
constexpr int kBlinkPeriod = 32;  // idle ticks between the music player's blinks
constexpr int kGlowStep = 8;      // blend weight per glow count
constexpr uint32_t kButtonPressMs = 100;

// The digit strip: ten 32 × 48 cells side by side, their masks below.
constexpr int kDigitWidth = 32;
constexpr int kDigitHeight = 48;
// DrawCompletion writes rows here without clipping. Three cells end at x = 326 and the rows at y =
// 585, inside the 800 × 600 page; a move must keep them inside.
constexpr int kCompletionX = 230;
constexpr int kCompletionY = 537;

// The scene replay's caption strip, restored from the hover layer before
// each title is printed centred on x = 584.
constexpr Rect kCaptionStrip{454, 40, 246, 20};
// This is not the middle of the strip, which is x = 577. Only 116 pixels lie between the centre
// and the strip's right edge, so a title wider than 232 pixels runs out of it.
constexpr int kCaptionCentre = 584;
constexpr int kCaptionPoints = 16;
constexpr Colour kWhite = 0xFFFFFF;

constexpr int kNameEntries = 7;  // Name1..Name7 become $0..$6

}  // namespace

// One empty page exists from the start, and BuildPages keeps at least one, so indexing with page 0
// is valid even for a section without sets.
CgViewer::CgViewer(Engine& engine) : engine_(engine), pages_(1) {}

// The lists are emptied first, so when the script or section can't be read every lookup gives −1
// and no flag is read or set by name.
void CgViewer::BuildCgList() {
  cgList_.clear();
  cgNumbers_.clear();
  Interpreter& interpreter = engine_.Interpreter();
  if (!interpreter.LoadScript("view", 2)) return;
  std::optional<ViewSection> section =
      ReadViewSection(interpreter.DataScript(), "VIEW_1", engine_.Codec());
  if (!section) return;
  cgList_ = CgPictureList(*section);
  // emplace keeps the first entry of a repeated name, so a duplicate always resolves to its lowest
  // flag number.
  for (size_t i = 0; i < cgList_.size(); ++i) cgNumbers_.emplace(cgList_[i], int(i));
}

// The match is exact, so the name must come in the same case as the list holds it. Returns −1 for
// an unknown name; test for that before using the result as a flag number.
int CgViewer::CgNumber(std::string_view upperName) const {
  auto it = cgNumbers_.find(std::string(upperName));
  return it == cgNumbers_.end() ? -1 : it->second;
}

void CgViewer::MarkSeen(std::string_view upperName) {
  if (int n = CgNumber(upperName); n >= 0) engine_.Vars().SetFlag(FlagSet::Cg, n);
}

// Only the flags change. Slot states are worked out in BuildPages, so pages already built keep
// theirs until the next Open.
void CgViewer::UnlockAll() {
  for (size_t i = 0; i < cgList_.size(); ++i) engine_.Vars().SetFlag(FlagSet::Cg, int(i));
}

// Loads into a temporary first: on failure `out` keeps its old pixels and false is returned.
bool CgViewer::LoadScreenPicture(std::string_view name, Picture& out) {
  Picture loaded;
  if (!engine_.LoadPicture(name, loaded)) return false;
  if (loaded.Width() == Scene::kWidth && loaded.Height() == Scene::kHeight) {
    out = std::move(loaded);
  } else {
    // The viewer reads whole screens from its pictures: another size is
    // put at the top left over black rather than read past.
    out.Resize(Scene::kWidth, Scene::kHeight);
    out.CopyFrom(loaded);
  }
  return true;
}

// A missing script or section returns before the mode changes, so the engine stays in the mode it
// was in. The names and the digit strip have already been replaced by then.
void CgViewer::Open(std::string_view section) {
  Interpreter& interpreter = engine_.Interpreter();
  Variables& vars = engine_.Vars();
  if (!interpreter.LoadScript("view", 2)) return;
  const vellum::Settings& settings = engine_.Settings();
  for (int i = 0; i < kNameEntries; ++i)
    vars.SetName(i, engine_.SettingsTextToGame(settings.names[size_t(i)]));
  // Emptied before loading so that a strip from an earlier opening is not kept when the load
  // fails; DrawCompletion checks the size and then draws no digits.
  digits_ = Picture();
  engine_.LoadPicture("sys_vwnum", digits_);

  std::optional<ViewSection> parsed =
      ReadViewSection(interpreter.DataScript(), section, engine_.Codec());
  if (!parsed) return;

  // S000 stays 2 while the viewer is open and Leave sets it to 1; both set it before updating the
  // menu bar.
  vars.SetS(0, 2);
  engine_.SystemMenu().UpdateMenuBar();

  type_ = parsed->type;
  setCount_ = parsed->setCount;
  thumbWidth_ = parsed->thumbWidth;
  thumbHeight_ = parsed->thumbHeight;
  slotX_ = parsed->slotX;
  slotY_ = parsed->slotY;
  next_ = parsed->next;
  prev_ = parsed->prev;
  exit_ = parsed->exit;
  plate_ = Picture();
  if (!parsed->plate.empty()) engine_.LoadPicture(parsed->plate, plate_);
  // Needs type_ and setCount_ from above: the first selects how a slot line is read, the second
  // sizes the page list.
  BuildPages(*parsed);

  // An old page number could lie past the end of the new page list, so it is reset before DrawPage
  // indexes with it.
  page_ = 0;
  viewing_ = false;
  trackPlaying_ = 0;
  hovered_ = 0;
  idleTicks_ = 0;
  engine_.Run().EngineMode = 6;
  DrawPage();
}

// Turns the parsed sets into pages and slot states: 1 is locked and gets the plate, 2 can be
// clicked but has nothing drawn over the page, 3 is unlocked and gets its thumbnail. Page 0 starts
// with the header's layer names, which its own set may replace. Sets beyond the page count are
// ignored.
void CgViewer::BuildPages(const ViewSection& section) {
  Variables& vars = engine_.Vars();
  pages_.assign(size_t(std::max(setCount_, 1)), Page{});
  pages_[0].gra = section.headerGra;
  totalPictures_ = 0;
  unlockedPictures_ = 0;
  for (size_t k = 0; k < section.sets.size() && k < pages_.size(); ++k) {
    const ViewSet& set = section.sets[k];
    Page& page = pages_[k];
    if (set.hasGra) page.gra = set.gra;
    for (const ViewSlotLine& line : set.slots) {
      Slot& slot = page.slots[size_t(line.slot)];
      switch (type_) {
        case kViewGallery: {
          // One seen picture unlocks the slot, and with it all its pictures.
          // Seen marks are looked up by name in the CG list, so that a
          // gallery other than VIEW_1 never reads or sets the marks of
          // pictures it does not hold.
          bool seen = false;
          for (const std::string& name : line.fields) {
            const int n = CgNumber(name);
            if (n >= 0 && vars.TestFlag(FlagSet::Cg, n)) seen = true;
          }
          // Marking the whole slot matters later, as ShowNextPicture tests each name's flag again.
          // It also reaches slots read afterwards: one that shares a name with this slot now
          // counts as seen.
          if (seen)
            for (const std::string& name : line.fields)
              if (int n = CgNumber(name); n >= 0) vars.SetFlag(FlagSet::Cg, n);
          slot.status = seen ? 3 : 1;
          slot.names = line.fields;
          // Pictures are counted per slot, not per distinct name. A slot of three with one seen
          // adds 3 to both totals, and a name listed in two slots counts twice.
          totalPictures_ += int(line.fields.size());
          if (seen) unlockedPictures_ += int(line.fields.size());
          break;
        }
        case kViewSceneReplay:
          if (std::optional<ReplaySlot> replay = ParseReplaySlot(line, engine_.Codec())) {
            slot.status = vars.TestFlag(FlagSet::E, replay->eventFlag) ? 3 : 1;
            slot.names = {replay->script};
            slot.title = replay->title;
          }
          break;
        case kViewMusicRoom:
          slot.status = 2;
          slot.names = line.fields;
          break;
        default:  // the music player's slots are all its own
          break;
      }
    }
  }
}

// The page, hover and thumbnail layers live in Scene pictures that other code also draws into;
// Transitions::Fade, for one, writes EffectWork. Whatever overwrites them must be followed by
// another DrawPage. A layer that fails to load keeps the picture's previous content. With `show`
// false the page is composed but not presented, so a caller can add to it first.
void CgViewer::DrawPage(bool show) {
  Scene& scene = engine_.Scene();
  Picture& page = scene.ScenePicture();
  Picture& hover = scene.Background();
  Picture& thumbs = scene.EffectWork();
  glow_.fill(0);
  captionSlot_ = 0;
  captionInk_ = {};
  const Page& current = pages_[size_t(page_)];
  LoadScreenPicture(current.gra[0], page);
  LoadScreenPicture(current.gra[1], hover);
  LoadScreenPicture(current.gra[2], thumbs);
  // The scene picture now holds the page: a window image built from it
  // before is stale.
  engine_.MessageWindow().InvalidateWindowImage();

  if (type_ == kViewMusicPlayer) {
    // BuildPages leaves these slots without a state, and HitTest accepts only 2 and 3, so without
    // this no track could be clicked.
    for (int n = 1; n <= kViewSlots; ++n) pages_[0].slots[size_t(n)].status = 2;
  } else {
    const Blender& blender = engine_.Blender();
    for (int n = 1; n <= kViewSlots; ++n) {
      const int x = slotX_[size_t(n)], y = slotY_[size_t(n)];
      switch (current.slots[size_t(n)].status) {
        case 1:
          blender.DrawSheetSideBySide(page, x, y, plate_);
          break;
        case 3:
          // The thumbnail layer is a full screen with each thumbnail already in its slot's place,
          // hence the same coordinates on both sides.
          page.CopyFrom(thumbs, x, y, thumbWidth_, thumbHeight_, x, y);
          break;
        default:
          break;
      }
    }
    if (type_ == kViewGallery) DrawCompletion(page);
  }
  // The scene picture keeps the page without highlights, because Glow needs it as the unlit end of
  // its blend.
  scene.Composed().CopyFrom(page);
  if (show) scene.PresentComposed();
}

// The division rounds down, so 100 appears only when everything is unlocked: 199 of 200 gives 99.
// With no pictures at all the first test gives 100 and avoids dividing by zero. The text is
// right-aligned in three cells, so 66 is drawn at x = 262 and 294.
void CgViewer::DrawCompletion(Picture& page) {
  const int percent =
      unlockedPictures_ >= totalPictures_ ? 100 : unlockedPictures_ * 100 / totalPictures_;
  char text[8];
  std::snprintf(text, sizeof text, "%3d", percent);
  // The rows below are read without bounds checks, so a strip too small for ten digits and their
  // masks is not used.
  if (digits_.Width() < 10 * kDigitWidth || digits_.Height() < 2 * kDigitHeight) return;
  const Blender& blender = engine_.Blender();
  const int groups = GroupsForPixels(kDigitWidth);
  for (int i = 0; text[i] != '\0'; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;  // blanks are not drawn
    const int d = text[i] - '0';
    const int x = kCompletionX + kDigitWidth * i;
    for (int r = 0; r < kDigitHeight; ++r) {
      uint8_t* out = page.Row(kCompletionY + r) + x * 3;
      blender.MaskBlendRow(out, digits_.Row(r) + d * kDigitWidth * 3, groups,
                           digits_.Row(kDigitHeight + r) + d * kDigitWidth * 3, out);
    }
  }
}

// Slots and buttons share one numbering, with 0 for nothing; the glow counts are indexed by it
// too. The slot's state is not considered here, that is HitTest's part.
Rect CgViewer::ItemArea(int item) const {
  if (item >= 1 && item <= kViewSlots)
    return {slotX_[size_t(item)], slotY_[size_t(item)], thumbWidth_, thumbHeight_};
  if (item == kNext) return next_.Area();
  if (item == kPrev) return prev_.Area();
  if (item == kExit) return exit_.Area();
  return {};
}

// Slots win over buttons, and where buttons overlap the last one tested wins, so exit comes before
// previous and previous before next. Locked and unused slots are passed over, which lets a button
// beneath one still be hit. Right and bottom edges are exclusive: a slot at x = 100 and 120 wide
// covers 100 to 219.
int CgViewer::HitTest(int x, int y) const {
  for (int n = 1; n <= kViewSlots; ++n) {
    const int status = CurrentSlot(n).status;
    if ((status == 2 || status == 3) && slotX_[size_t(n)] <= x &&
        x < slotX_[size_t(n)] + thumbWidth_ && slotY_[size_t(n)] <= y &&
        y < slotY_[size_t(n)] + thumbHeight_)
      return n;
  }
  int item = 0;
  if (next_.Contains(x, y)) item = kNext;
  if (prev_.Contains(x, y)) item = kPrev;
  if (exit_.Contains(x, y)) item = kExit;
  return item;
}

// Draws to the paint box only and leaves the composed picture alone. The area is marked but not
// presented, so a caller about to block must call Present itself.
void CgViewer::ShowOnScreen(const Picture& source, const Rect& area) {
  Platform& platform = engine_.Platform();
  const Rect r = Intersect(Intersect(area, source.Bounds()), platform.PaintBox().Bounds());
  if (r.Empty()) return;
  platform.PaintBox().CopyFrom(source, r.x, r.y, r.w, r.h, r.x, r.y);
  platform.Invalidate(r);
}

// Going through the composed picture makes the change last, since IdleTick presents that picture
// on every tick.
void CgViewer::CopyToComposedAndShow(const Picture& source, const Rect& area) {
  Picture& composed = engine_.Scene().Composed();
  composed.CopyFrom(source, area.x, area.y, area.w, area.h, area.x, area.y);
  ShowOnScreen(composed, area);
}

void CgViewer::RestoreCaption() {
  Picture& composed = engine_.Scene().Composed();
  // The strip, and whatever of the last title lay outside it (a long
  // title, or a face whose letters reach below the strip): restoring the
  // strip alone would leave that ink behind under the next title.
  const Rect r = Intersect(Union(kCaptionStrip, captionInk_), composed.Bounds());
  composed.CopyFrom(engine_.Scene().Background(), r.x, r.y, r.w, r.h, r.x, r.y);
  ShowOnScreen(composed, r);
  captionSlot_ = 0;
  captionInk_ = {};
}

// Call RestoreCaption first, because captionInk_ remembers one title only. A title 260 pixels wide
// starts at 584 − 130 = 454 and ends at 714, 14 pixels past the strip; the recorded area lets the
// next restore remove that part.
void CgViewer::DrawCaption(int slot) {
  const std::string& title = CurrentSlot(slot).title;
  GlyphRenderer& glyphs = engine_.Glyphs();
  const PlainFont font{&glyphs.Rasteriser(), kCaptionPoints, glyphs.Settings().bold,
                       glyphs.Codec()};
  Picture& composed = engine_.Scene().Composed();
  const int x = kCaptionCentre - PlainTextWidth(font, title) / 2;
  const Rect changed = DrawPlainText(composed, font, title, x, kCaptionStrip.y, kWhite);
  ShowOnScreen(composed, changed);
  captionSlot_ = slot;
  captionInk_ = changed;
}

void CgViewer::Hover(int x, int y) {
  if (viewing_) return;
  const Picture& hover = engine_.Scene().Background();
  const int item = HitTest(x, y);
  if (((item == kNext || item == kPrev) && setCount_ != 1) || item == kExit) {
    CopyToComposedAndShow(hover, ItemArea(item));
  } else if (item >= 1 && item <= kViewSlots) {
    CopyToComposedAndShow(hover, ItemArea(item));
    // The title is redrawn only when the pointer reaches another slot, not on every movement
    // within one.
    if (type_ == kViewSceneReplay && item != hovered_) {
      RestoreCaption();
      DrawCaption(item);
    }
  }
  if (item == 0 && type_ == kViewSceneReplay && hovered_ >= 1 && hovered_ <= kViewSlots)
    RestoreCaption();
  // IdleTick holds the count of the hovered item, so the fade starts once the pointer has left.
  // hovered_ is updated last because the tests above compare against the previous item.
  if (item != 0) glow_[size_t(item)] = kGlowStart;
  hovered_ = item;
}

// Mixes the page and hover layers into the composed picture for one item; showing the result is
// left to IdleTick.
void CgViewer::Glow(int item, int level) {
  Scene& scene = engine_.Scene();
  const Picture& page = scene.ScenePicture();
  const Picture& hover = scene.Background();
  Picture& composed = scene.Composed();
  Rect area = Intersect(ItemArea(item), composed.Bounds());
  if (area.Empty()) return;
  // The blend runs over the width rounded up to whole groups of 8 pixels,
  // kept inside the picture.
  const int rounded = std::min((area.w + 7) / 8 * 8, composed.Width() - area.x);
  // A group is 8 bytes and a pixel 3. The second limit rounds down to stay in the row: with 100
  // pixels left, 300 bytes hold 37 whole groups, and the last 4 bytes are left unblended.
  const int groups = std::min(GroupsForPixels(rounded), (composed.Width() - area.x) * 3 / 8);
  Blender& blender = engine_.Blender();
  // The level is state shared by the blender's row calls, so it must be set before the loop.
  blender.SetFadeLevel(level);
  for (int r = area.y; r < area.Bottom(); ++r) {
    const int offset = area.x * 3;
    blender.FadeRowShared(page.Row(r) + offset, hover.Row(r) + offset, groups,
                          composed.Row(r) + offset);
  }
}

// Does nothing while a full picture is shown, as the composed picture then holds that picture and
// a glow would draw over it.
void CgViewer::IdleTick() {
  if (viewing_) return;
  idleTicks_ += 1;
  // The playing track is relit every 32 ticks, drawn at 31 × 8 = 248 in the same tick, and reaches
  // 0 on the tick before the next relight. The next button starts at 16 and is dark for the second
  // half of the period.
  if (type_ == kViewMusicPlayer && idleTicks_ % kBlinkPeriod == 0 && trackPlaying_ != 0) {
    glow_[kNext] = kGlowStart;
    if (trackPlaying_ >= 1 && trackPlaying_ <= kViewSlots)
      glow_[size_t(trackPlaying_)] = kPlayingGlow;
  }
  for (int item = 1; item <= kExit; ++item) {
    int& g = glow_[size_t(item)];
    if (g <= 0 || item == hovered_) continue;
    g -= 1;
    Glow(item, kGlowStep * g);
  }
  engine_.Scene().PresentComposed();
}

// While a full picture is shown, left steps on and right or middle goes back to the page, which
// has to be redrawn because the picture replaced it. On a page, right does nothing and the other
// buttons all act alike.
void CgViewer::Press(MouseButton button, int x, int y) {
  if (button == MouseButton::Right) {
    if (viewing_) {
      viewing_ = false;
      DrawPage();
    }
    return;
  }
  if (viewing_) {
    if (button == MouseButton::Left) {
      ShowNextPicture();
    } else if (button == MouseButton::Middle) {
      viewing_ = false;
      DrawPage();
    }
    return;
  }
  const int item = HitTest(x, y);
  const bool slot = item >= 1 && item <= kViewSlots;
  if (type_ == kViewSceneReplay && slot) {
    StartReplay(item);
    return;
  }
  if (type_ == kViewMusicRoom && slot) {
    // Recomposing the page removes the mark of the track chosen before. It is not shown yet, so
    // the old mark's removal and the new one are presented together.
    DrawPage(false);
    const Rect area = ItemArea(item);
    CopyToComposedAndShow(engine_.Scene().EffectWork(), area);
    engine_.Scene().PresentComposed();
    engine_.Sound().PlayMusic(item);
    trackPlaying_ = item;
    return;
  }
  if (type_ == kViewMusicPlayer) {
    MusicPlayerPress(item);
    return;
  }
  if (slot && type_ == kViewGallery) {
    viewedSlot_ = item;
    pictureIndex_ = 0;
    viewing_ = true;
    ShowNextPicture();
  } else if (item == kNext) {
    // Pages wrap both ways: with three sets, next on page 2 leads to page 0 and previous on page 0
    // to page 2.
    page_ = page_ + 1 >= setCount_ ? 0 : page_ + 1;
    DrawPage();
  } else if (item == kPrev) {
    // Without sets there is only page 0 to go back to.
    page_ = page_ == 0 ? std::max(setCount_ - 1, 0) : page_ - 1;
    DrawPage();
  } else if (item == kExit) {
    Leave();
  }
}

// The page buttons have other roles here: next starts the last track again if none is playing,
// previous stops the music. Open clears trackPlaying_ but not lastTrack_, so the last track is
// remembered across visits.
void CgViewer::MusicPlayerPress(int item) {
  Sound& sound = engine_.Sound();
  Platform& platform = engine_.Platform();
  const Picture& thumbs = engine_.Scene().EffectWork();
  if (item >= 1 && item <= kViewSlots) {
    sound.PlayMusic(item);
    trackPlaying_ = lastTrack_ = item;
  } else if (item == kNext) {
    if (trackPlaying_ == 0) {
      sound.PlayMusic(lastTrack_);
      trackPlaying_ = lastTrack_;
    }
  } else if (item == kPrev) {
    ShowOnScreen(thumbs, prev_.Area());
    // The sleep below blocks, so the pressed button has to be presented before it or it would not
    // be seen in time.
    platform.Present();
    sound.PlayMusic(0);
    trackPlaying_ = 0;
    platform.SleepMs(kButtonPressMs);
  } else if (item == kExit) {
    ShowOnScreen(thumbs, exit_.Area());
    platform.Present();
    platform.SleepMs(kButtonPressMs);
    Leave();
  }
}

void CgViewer::Leave() {
  RunState& run = engine_.Run();
  engine_.Sound().PlayMusic(0);
  plate_ = Picture();
  digits_ = Picture();
  viewing_ = false;
  run.EngineMode = 0;
  run.ReplayFlag = 0;
  // Saving and loading come back with play; the music player leaves this
  // way too, so that no page of it leaves the menu bar shut.
  engine_.Vars().SetS(0, 1);
  engine_.SystemMenu().UpdateMenuBar();
}

// pictureIndex_ names the picture to try next and moves on before the flag test. With three names
// of which the second is not in the CG list, clicks show the first, the third, then the first
// again. The loop tries each name at most once, so it ends even if none can be shown.
void CgViewer::ShowNextPicture() {
  const Slot& slot = CurrentSlot(viewedSlot_);
  const int count = int(slot.names.size());
  if (count == 0) return;
  // Names not seen are passed over; the list wraps round, so clicks cycle
  // through the seen ones.
  for (int tries = 0; tries < count; ++tries) {
    if (pictureIndex_ >= count) pictureIndex_ = 0;
    const std::string& name = slot.names[size_t(pictureIndex_)];
    pictureIndex_ += 1;
    const int n = CgNumber(name);
    if (n < 0 || !engine_.Vars().TestFlag(FlagSet::Cg, n)) continue;
    Picture full;
    if (LoadScreenPicture(name, full)) {
      engine_.Scene().Composed().CopyFrom(full);
      engine_.Scene().PresentComposed();
    }
    return;
  }
}

void CgViewer::StartReplay(int slotNumber) {
  const Slot& slot = CurrentSlot(slotNumber);
  if (slot.names.empty()) return;
  const std::string script = slot.names[0];
  Interpreter& interpreter = engine_.Interpreter();
  // The place must be read before LoadScript changes it, and it goes into record_ only after the
  // load succeeds. EndReplay returns to it.
  Interpreter::Place record = interpreter.Where();
  // A scene whose script is missing stays on the page.
  if (!interpreter.LoadScript(script, 1)) return;
  record_ = std::move(record);

  RunState& run = engine_.Run();
  run.EngineMode = 0;
  run.ReplayFlag = 1;
  interpreter.CallDepth = 0;
  interpreter.ScriptName = script;
  engine_.ResetRunState();
  // S028 is 1 for as long as the replay runs; EndReplay sets it back to 0.
  engine_.Vars().SetS(28, 1);
  run.WindowShown = false;
  engine_.SystemMenu().EndReplayShown = true;
}

// Safe to call with no replay running, since flag 0 returns at once. Flag 1 marks a replay started
// from the viewer and is the only one that returns to it. The pages and page_ were left in place
// by StartReplay, so the same page comes back, but its layers are loaded again.
void CgViewer::EndReplay() {
  RunState& run = engine_.Run();
  if (run.ReplayFlag == 0) return;
  engine_.Sound().StopLoopingEffect();
  // A recollection's scenes end in the recollection mode.
  if (run.ReplayFlag == 2) return;

  Interpreter& interpreter = engine_.Interpreter();
  Variables& vars = engine_.Vars();
  run.ReplayFlag = 0;
  engine_.ResetRunState();
  interpreter.ReturnTo(record_);
  run.WindowShown = false;
  engine_.MessageWindow().WindowStyle = 0;
  vars.SetS(150, 0);
  vars.SetS(4, 0);
  vars.SetS(28, 0);
  run.EngineMode = 6;
  engine_.Sound().PlayMusic(1);
  viewing_ = false;
  DrawPage();
  SystemMenu& menu = engine_.SystemMenu();
  menu.SceneSkipShown = false;
  menu.EndReplayShown = false;
}

// Writes null outside mode 6, which includes the time a replay runs, because the viewer's fields
// then describe a page that is not on screen.
void CgViewer::WriteDump(JsonWriter& json) const {
  json.Key("viewer");
  if (engine_.Run().EngineMode != 6) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("type");
  json.Int(type_);
  json.Key("page");
  json.Int(page_);
  json.Key("hovered");
  json.Int(hovered_);
  json.Key("viewing");
  json.Bool(viewing_);
  json.Key("caption");
  json.String(captionSlot_ != 0 ? engine_.TextToUtf8(CurrentSlot(captionSlot_).title) : "");
  json.EndObject();
}

}  // namespace vellum
