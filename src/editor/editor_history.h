// The editor's undo and redo: the scene as its saved text plus the selected
// node's name, one snapshot per completed edit, in a bounded list with a
// cursor. Restoring rebuilds the scene from the text; the view stays where
// the user has it.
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
  bool CanRedo() const { return cursor_ + 1 < int(states_.size()); }
  int StateCount() const { return int(states_.size()); }
  int MaxSteps() const { return maxSteps_; }
  const Snapshot* Current() const { return cursor_ >= 0 ? &states_[size_t(cursor_)] : nullptr; }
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
  std::vector<Snapshot> states_;
  int cursor_ = -1;
  int maxSteps_;
};
