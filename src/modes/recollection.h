// Recollection mode: replaying scenes already reached. Scenes unlock when
// the story loads their scripts; the screen lists them in six tabs, and the
// player plays one alone or builds up to ten named record slots of 30
// scenes that play back to back. A scene plays as ordinary play with the
// replay flag at 2; its end (or シーンスキップ) moves to the next scene of the
// queue, and after the last (or 回想モード終了) the screen comes back.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/picture.h"
#include "modes/mode_input.h"
#include "modes/recollection_list.h"
#include "script/interpreter.h"

namespace vellum {

class Engine;
class GlyphRasteriser;
class JsonWriter;

class Recollection : public ModeInput {
 public:
  // The hover target: a scene cell (0..149) or these bases plus a number.
  static constexpr int kHoverNone = -1;
  static constexpr int kHoverSlotEntry = 200;
  static constexpr int kHoverButton = 300;
  static constexpr int kHoverSlotButton = 400;

  explicit Recollection(Engine& engine);
  ~Recollection() override;

  // Start-up: the list from the data script "sys_flashbak" (none when it
  // cannot be loaded: nothing unlocks and the screen lists nothing).
  void LoadRecollectionList();
  // Every loaded script: unlocks the scene of that name and its header.
  void UnlockRecollection(std::string_view upperName);
  // The `kaisou` command.
  void Enter();

  // Input in EngineMode 8.
  void Press(MouseButton button, int x, int y) override;
  void Hover(int x, int y) override;

  // The end of a scene (the end of its script or `exit` while the replay
  // flag is 2, シーンスキップ): the next scene of the queue, or the screen.
  // `leave` (回想モード終了) goes back to the screen at once.
  void EndScene(bool leave);

  const RecollectionList& List() const { return list_; }

  // "recollection": null, or {tab, hovered, queue, position, scene_skip,
  // end_replay, slot, slot_name, slot_entries, scene, entry, cells} while
  // the screen is shown or a scene of it plays.
  void WriteDump(JsonWriter& json) const;

 private:
  bool Active() const;
  RecordSlot& Slot();
  std::array<uint8_t, kRecordNameField>& SlotNameField();

  // Drawing into the composed screen picture.
  void DrawTabs();
  void DrawSceneList();
  void DrawSlotPanel();
  void RedrawScreen();
  void Show();
  // Puts back the composed screen on the paint box (no highlight).
  void Repaint();
  // Copies `area` of ss_kaiso2 onto a picture.
  void Highlight(Picture& target, const Rect& area);
  void HighlightOnPaintBox(const Rect& area);
  // A scene's text on the paint box (the pointer's highlight).
  void TextOnPaintBox(std::string_view text, int x, int y, int cellHeight, Colour colour);

  // The actions of the buttons (1..7).
  void RunButton(int button);
  void Leave();
  void PlaySlot();
  void PlaySelectedScene();
  void AddSelectedScene();
  void NameSlot();

  // Plays the queue from `position`: the first scene there whose script
  // loads; none left: back to the screen.
  void PlayFrom(int position);
  bool StartScene(int entry);
  bool ScenePlayable(int entry) const;
  void ReturnToScreen();
  // The entry of the selected cell (0: none).
  int SelectedSceneEntry() const;

  GlyphRasteriser& Face();

  Engine& engine_;
  RecollectionList list_;
  // The screen, the screen with every control lit, the third picture (kept,
  // never drawn) and the slot panel as drawn.
  Picture screen_, lit_, spare_, panel_;
  std::unique_ptr<GlyphRasteriser> face_;
  bool faceTried_ = false;

  bool shown_ = false;  // the screen is up (EngineMode 8) or a scene of it plays
  int tab_ = 0;
  int slot_ = 0;
  int selectedCell_ = kHoverNone;  // the selected scene's cell
  int selectedEntry_ = 0;          // the selected place of the slot, 1..30
  int hover_ = kHoverNone;
  SceneListLayout layout_;
  std::array<int, kRecordSlotPlaces> queue_{};
  int position_ = 0;
  // The return record: where the script that ran `kaisou` stood.
  Interpreter::Place return_;
};

}  // namespace vellum
