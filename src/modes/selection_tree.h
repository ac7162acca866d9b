// The selection tree: a two-level menu of the story branches the player has
// reached (their T flags set), drawn over the current picture. It waits as
// a choice (InputWait 6); a press on an entry with a target calls that
// script, and the end of the called script comes back after `seltree`.
#pragma once

#include <string>
#include <vector>

#include "graphics/picture.h"
#include "modes/mode_input.h"
#include "modes/tree_script.h"

namespace vellum {

class Engine;
class JsonWriter;

class SelectionTree : public ModeInput {
 public:
  explicit SelectionTree(Engine& engine) : engine_(engine) {}

  // Start-up: the data script "seltree" and the node pictures.
  void Load();
  // The `seltree` command. A tree without entries stays closed.
  void Open(int tree);
  // The tree is open while it waits as the choice.
  bool IsOpen() const;
  // Pointer moves while the tree waits.
  void Hover(int x, int y) override;
  // A press (either button) while the tree waits: calls the selected
  // target, if any.
  void AnswerChoice(int button);

  const std::vector<Tree>& Trees() const { return trees_; }

  // "tree": null, or {tree, rows, children, hovered}.
  void WriteDump(JsonWriter& json) const;

 private:
  // Node pictures, primed ("'") the normal look, unprimed the highlighted.
  enum NodePicture { kRootLit, kRoot, kRowLit, kRow, kChildFirstLit, kChildFirst, kChildLit, kChild, kNodePictures };

  void DrawNode(Picture& target, NodePicture picture, int x, int y, const std::string& name,
                int centreX, int textY, bool lit);
  void DrawFirstColumnRow(Picture& target, int row, bool lit);
  void DrawChildRow(Picture& target, int k, bool lit);
  const Tree& Current() const { return trees_[size_t(current_)]; }

  Engine& engine_;
  std::vector<Tree> trees_;
  Picture pictures_[kNodePictures];
  Picture canvas_;
  int current_ = 0;
  std::vector<int> rows_;      // first column: row 0 the root (entry 0)
  std::vector<int> children_;  // second column
  int childOffset_ = 0;
  std::string selected_;       // the selected target; empty: none
};

}  // namespace vellum
