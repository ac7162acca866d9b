#include "modes/selection_tree.h"

#include <algorithm>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "platform/platform.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/engine.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"

namespace vellum {
namespace {

constexpr const char* kPictureNames[] = {"TreeA",  "TreeA'",  "TreeB",  "TreeB'",
                                         "8TreeA", "8TreeA'", "8TreeB", "8TreeB'"};

// The panel, and where the columns stand on it.
constexpr int kPanelX = 16, kPanelY = 14;
constexpr int kRootX = 143, kRootY = 17;
constexpr int kRowX = 151;
constexpr int kFirstCentreX = 233;
constexpr int kChildFirstX = 335, kChildX = 358;
constexpr int kSecondCentreX = 490;
constexpr int kRowPitch = 50;
// The first column reaches right to here, the second from here to kRightEdge.
constexpr int kSecondColumnX = 368;
constexpr int kRightEdge = 680;
// The area the second column is drawn in.
constexpr int kSecondAreaWidth = 345;
// Nothing to the left of this or above kTopEdge belongs to the tree.
constexpr int kLeftEdge = 150;
constexpr int kTopEdge = 16;
// A second column that would run past row 12 is drawn up from the bottom.
constexpr int kLastRowBeforeShift = 12;
constexpr int kNormalColour = 0, kLitColour = 2;

}  // namespace

void SelectionTree::Load() {
  trees_.clear();
  Interpreter& interpreter = engine_.Interpreter();
  if (interpreter.LoadScript("seltree", 2)) trees_ = ParseTreeScript(interpreter.DataScript());
  for (int i = 0; i < kNodePictures; ++i) engine_.LoadPicture(kPictureNames[i], pictures_[i]);
}

bool SelectionTree::IsOpen() const { return engine_.Run().InputWait == 6 && !rows_.empty(); }

void SelectionTree::DrawNode(Picture& target, NodePicture picture, int x, int y,
                             const std::string& name, int centreX, int textY, bool lit) {
  engine_.Blender().DrawSheetSideBySide(target, x, y, pictures_[picture]);
  engine_.Glyphs().DrawCentredText(name, centreX, target, lit ? kLitColour : kNormalColour, textY);
}

void SelectionTree::DrawFirstColumnRow(Picture& target, int row, bool lit) {
  const TreeEntry& e = Current()[size_t(rows_[size_t(row)])];
  if (row == 0) {
    DrawNode(target, lit ? kRootLit : kRoot, kRootX, kRootY, e.name, kFirstCentreX, kRootY + 7, lit);
  } else {
    DrawNode(target, lit ? kRowLit : kRow, kRowX, kRowPitch * row + 10, e.name, kFirstCentreX,
             kRowPitch * row + 24, lit);
  }
}

void SelectionTree::DrawChildRow(Picture& target, int k, bool lit) {
  const TreeEntry& e = Current()[size_t(children_[size_t(k)])];
  const int textY = childOffset_ + kRowPitch * k + 24;
  if (k == 0) {
    DrawNode(target, lit ? kChildFirstLit : kChildFirst, kChildFirstX, childOffset_ + 17, e.name,
             kSecondCentreX, textY, lit);
  } else {
    DrawNode(target, lit ? kChildLit : kChild, kChildX, childOffset_ + kRowPitch * k + 10, e.name,
             kSecondCentreX, textY, lit);
  }
}

void SelectionTree::Open(int tree) {
  // A tree without entries (or a number no tree has) is not opened; the
  // script goes on where it was.
  if (tree < 0 || size_t(tree) >= trees_.size() || trees_[size_t(tree)].empty()) return;
  RunState& run = engine_.Run();
  engine_.MessageWindow().CloseWindow();
  run.Busy = true;
  Scene& scene = engine_.Scene();
  canvas_ = scene.Composed();
  {
    Picture panel;
    if (engine_.LoadPicture("TreeMain", panel))
      engine_.Blender().DrawSheetSideBySide(canvas_, kPanelX, kPanelY, panel);
  }
  current_ = tree;
  selected_.clear();
  rows_.assign(1, 0);
  children_.clear();
  childOffset_ = 0;
  DrawFirstColumnRow(canvas_, 0, false);
  const Tree& t = Current();
  const Variables& vars = engine_.Vars();
  for (size_t i = 1; i < t.size() && rows_.size() < size_t(kMaxTreeRows); ++i) {
    if (t[i].depth != 0 || !vars.TestFlag(FlagSet::T, t[i].flag)) continue;
    rows_.push_back(int(i));
    DrawFirstColumnRow(canvas_, int(rows_.size()) - 1, false);
  }
  scene.Composed().CopyFrom(canvas_);
  scene.PresentComposed();
  run.InputWait = 6;
  run.Busy = false;
}

void SelectionTree::Hover(int x, int y) {
  if (!IsOpen()) return;
  Scene& scene = engine_.Scene();
  Picture& composed = scene.Composed();
  const int rowCount = int(rows_.size());
  if (x <= kLeftEdge || y <= kTopEdge) {
    selected_.clear();
    composed.CopyFrom(canvas_);
    scene.PresentComposed();
    return;
  }
  if (x < kSecondColumnX && y < kRowPitch * rowCount + 10) {
    composed.CopyFrom(canvas_);
    const int n = y > 42 ? std::min((y - 10) / kRowPitch, rowCount - 1) : 0;
    DrawFirstColumnRow(composed, n, true);
    const TreeEntry& e = Current()[size_t(rows_[size_t(n)])];
    // A leaf lists nothing beside it: the children of a branch hovered
    // before must not stay selectable next to it.
    children_.clear();
    if (e.target.empty()) {
      const Variables& vars = engine_.Vars();
      for (int c : TreeChildren(Current(), rows_[size_t(n)])) {
        if (children_.size() >= size_t(kMaxTreeRows)) break;
        if (vars.TestFlag(FlagSet::T, Current()[size_t(c)].flag)) children_.push_back(c);
      }
      const int j = int(children_.size());
      childOffset_ = n + j > kLastRowBeforeShift ? Scene::kHeight - kRowPitch * j : kRowPitch * n;
      for (int k = 0; k < j; ++k) DrawChildRow(composed, k, false);
    }
    scene.PresentComposed();
    selected_ = e.target;
    return;
  }
  if (x >= kSecondColumnX && x < kRightEdge) {
    composed.CopyFrom(canvas_, kChildFirstX, kRootY, kSecondAreaWidth, Scene::kHeight - kRootY,
                      kChildFirstX, kRootY);
    if (y < childOffset_) {
      selected_.clear();
      return;
    }
    const int d = y - 17 < childOffset_ + 43 ? 0 : (y - childOffset_ - 10) / kRowPitch;
    selected_.clear();
    for (int k = 0; k < int(children_.size()); ++k) DrawChildRow(composed, k, k == d);
    if (d >= 0 && d < int(children_.size())) selected_ = Current()[size_t(children_[size_t(d)])].target;
    scene.PresentComposed();
    return;
  }
  selected_.clear();
}

void SelectionTree::AnswerChoice(int) {
  if (!IsOpen() || selected_.empty()) return;
  Interpreter& interpreter = engine_.Interpreter();
  RunState& run = engine_.Run();
  // Called as `call` calls: the end of the script returns after `seltree`.
  // The call stack has nine levels; a tenth call is refused like `call`'s.
  if (interpreter.CallDepth >= 0 && interpreter.CallDepth < Interpreter::kMaxCallDepth) {
    const ScriptTarget target = ParseScriptTarget(selected_);
    const size_t depth = size_t(interpreter.CallDepth);
    const std::string callerName = interpreter.ScriptName;
    interpreter.CallReturns[depth] = interpreter.ReadPos;
    interpreter.CallNames[depth] = callerName;
    const std::string name(target.name.substr(0, Interpreter::kMaxScriptNameBytes));
    if (interpreter.LoadScript(std::string(target.name), 1)) {
      interpreter.ScriptName = name;
      engine_.ResetRunState();
      interpreter.CallDepth += 1;
      if (target.hasLabel) interpreter.GotoLabel(target.label);
      engine_.MessageWindow().SetTextColour(0);
    }
  }
  // Whether or not the script could be loaded, the tree closes: a target
  // that cannot be loaded leaves the caller running where it was.
  Scene& scene = engine_.Scene();
  scene.Composed().CopyFrom(scene.ScenePicture());
  scene.PresentComposed();
  run.InputWait = 0;
  rows_.clear();
  children_.clear();
  selected_.clear();
}

void SelectionTree::WriteDump(JsonWriter& json) const {
  json.Key("tree");
  if (!IsOpen()) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("tree");
  json.Int(current_);
  auto names = [&](const char* key, const std::vector<int>& list) {
    json.Key(key);
    json.BeginArray();
    for (int i : list) json.String(engine_.TextToUtf8(Current()[size_t(i)].name));
    json.EndArray();
  };
  names("rows", rows_);
  names("children", children_);
  json.Key("hovered");
  json.String(engine_.TextToUtf8(selected_));
  json.EndObject();
}

}  // namespace vellum
