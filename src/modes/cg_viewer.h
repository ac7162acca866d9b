// The CG viewer: gallery, scene replay and music rooms, all served by one
// machinery of pages of thumbnails laid out by the description script
// "view". The viewer also owns the numbering of gallery pictures (the CG
// list, built at start-up from the section "VIEW_1"): the seen mark of a
// picture is the bit at its number.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/picture.h"
#include "modes/mode_input.h"
#include "modes/view_script.h"
#include "script/interpreter.h"

namespace vellum {

class Engine;
class JsonWriter;

class CgViewer : public ModeInput {
 public:
  // Items under the pointer besides slots 1..30.
  static constexpr int kNext = 31, kPrev = 32, kExit = 33;

  explicit CgViewer(Engine& engine);

  // Start-up: the CG list from the section "VIEW_1".
  void BuildCgList();
  const std::vector<std::string>& CgList() const { return cgList_; }
  // A picture's number in the CG list (upper-case name); -1 when absent.
  int CgNumber(std::string_view upperName) const;

  // The `viewer` command.
  void Open(std::string_view section);
  // `cgfull`: every entry of the CG list unlocked.
  void UnlockAll();
  // A background was shown: when it is in the CG list, its seen flag is set.
  void MarkSeen(std::string_view upperName);
  // Ends a scene replay (replay flag 1) or hands a recollection (2) over.
  void EndReplay();

  // The idle pass in EngineMode 6: glows fade, the music player blinks.
  void IdleTick();
  void Press(MouseButton button, int x, int y) override;
  void Hover(int x, int y) override;

  // "viewer": null, or {type, page, hovered, viewing, caption} while the
  // mode runs; caption is the scene title the caption strip shows (UTF-8).
  void WriteDump(JsonWriter& json) const;

 private:
  struct Slot {
    int status = 0;                  // 0 empty, 1 locked, 2 available, 3 unlocked
    std::vector<std::string> names;  // gallery pictures, or the replay script
    std::string title;               // scene replay: the caption
  };
  struct Page {
    std::array<std::string, 3> gra;
    std::array<Slot, kViewSlots + 1> slots;
  };

  void BuildPages(const ViewSection& section);
  // The page drawn into the composed screen picture (and shown).
  void DrawPage(bool show = true);
  void DrawCompletion(Picture& page);
  int HitTest(int x, int y) const;
  // The rectangle of a slot or button item.
  Rect ItemArea(int item) const;
  void CopyToComposedAndShow(const Picture& source, const Rect& area);
  void ShowOnScreen(const Picture& source, const Rect& area);
  void RestoreCaption();
  void DrawCaption(int slot);
  void Glow(int item, int level);
  void ShowNextPicture();
  void StartReplay(int slot);
  void MusicPlayerPress(int item);
  // Back to play after the viewer's own exit.
  void Leave();
  // A picture by name at the screen's size (another size is put at the top
  // left over black); false leaves `out` as it was.
  bool LoadScreenPicture(std::string_view name, Picture& out);
  Slot& CurrentSlot(int n) { return pages_[size_t(page_)].slots[size_t(n)]; }
  const Slot& CurrentSlot(int n) const { return pages_[size_t(page_)].slots[size_t(n)]; }

  Engine& engine_;
  std::vector<std::string> cgList_;
  std::unordered_map<std::string, int> cgNumbers_;

  // The section shown.
  int type_ = kViewGallery;
  int setCount_ = 0;
  int page_ = 0;
  int thumbWidth_ = 0, thumbHeight_ = 0;
  std::array<int, kViewSlots + 1> slotX_{}, slotY_{};
  ViewButton next_, prev_, exit_;
  std::vector<Page> pages_;  // at least one
  int totalPictures_ = 0, unlockedPictures_ = 0;
  Picture plate_;
  Picture digits_;

  std::array<int, kExit + 1> glow_{};
  int hovered_ = 0;
  int captionSlot_ = 0;  // the scene whose title the caption strip shows
  Rect captionInk_;      // where that title drew
  bool viewing_ = false;
  int viewedSlot_ = 0;    // the gallery slot whose pictures are shown
  int pictureIndex_ = 0;  // its next picture
  int idleTicks_ = 0;
  int trackPlaying_ = 0;
  int lastTrack_ = 1;
  // What the interpreter was doing when a replay began.
  Interpreter::Place record_;
};

}  // namespace vellum
