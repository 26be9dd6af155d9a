// The editor's undo and redo: the scene as its saved text plus the selected
// node's name, one snapshot per completed edit, in a bounded list with a
// cursor. Only the current state's text is kept whole; each step keeps the
// stretch of text it changed (an edit touches one node or two, so a step of
// a large scene costs a few hundred bytes). Restoring rebuilds the scene from
// the text; the view stays where the user has it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Scene;
class SceneNode;
class GfxModifier;

class EditorHistory {
 public:
  // At least this many steps can be undone.
  static constexpr int kDefaultSteps = 200;

  explicit EditorHistory(int maxSteps = kDefaultSteps) : maxSteps_(maxSteps) {}

  // One recorded state of the scene.
  struct Snapshot {
    std::string text;          // SaveSceneToText
    std::string selectedName;  // "" when nothing was selected
    std::string selectedPath;  // the selected node's folder (names may repeat)
    int selectedGfx = -1;      // index of the selected modifier, -1 for the node itself
    // Where the selected node stood: a renamed node is found by its place.
    bool selectedController = false;
    int selectedIndex = -1;
  };

  // Forgets every step and records the scene as the first state.
  void Reset(Scene& scene);
  // Records the scene when its text differs from the current state's (a new
  // edit): drops the steps that could be redone and, past the limit, the
  // oldest. True when a step was recorded.
  bool Record(Scene& scene);
  // Moves the cursor one state back or forward and rebuilds the scene from
  // it (the caller deselects first and selects FindSelection afterwards);
  // null (scene untouched) when there is nothing to undo or redo.
  const Snapshot* Undo(Scene& scene);
  const Snapshot* Redo(Scene& scene);

  bool CanUndo() const { return cursor_ > 0; }
  bool CanRedo() const { return cursor_ + 1 < int(marks_.size()); }
  int StateCount() const { return int(marks_.size()); }
  int MaxSteps() const { return maxSteps_; }
  const Snapshot* Current() const { return cursor_ >= 0 ? &current_ : nullptr; }
  // The bytes all kept states hold (for the report of the cost).
  size_t Bytes() const;

  // The scene's state as a snapshot (text and selection).
  static Snapshot Take(Scene& scene);
  // Rebuilds the scene from a snapshot, keeping the Viewpoint.
  static void Restore(Scene& scene, const Snapshot& snapshot);
  // The node and modifier the snapshot had selected, in the scene as it is
  // now: by name and folder, else by name, else by its place in its list
  // (nulls when gone).
  static void FindSelection(Scene& scene, const Snapshot& snapshot, SceneNode*& node, GfxModifier*& gfx);

 private:
  // The text between a common prefix and suffix of two neighbouring states.
  struct Patch {
    size_t offset = 0;
    std::string before, after;
  };
  Snapshot current_;               // the state the scene is in: text and selection
  std::vector<Snapshot> marks_;    // every state's selection (texts left empty)
  std::vector<Patch> patches_;     // patches_[i] turns state i into state i + 1
  int cursor_ = -1;
  int maxSteps_;
};
