// The editor's undo and redo over snapshots of the scene's saved text (see
// editor_history.h). A snapshot costs one SaveSceneToText; restoring one
// costs a Clear and a LoadSceneFromText, so both scale with the scene.
#include "editor/editor_history.h"

#include "base/fixed_text.h"
#include "scene/scene.h"

EditorHistory::Snapshot EditorHistory::Take(Scene& scene) {
  Snapshot snapshot;
  snapshot.text = scene.SaveSceneToText();
  if (SceneNode* node = scene.selectedNode) {
    snapshot.selectedName = node->GetName();
    snapshot.selectedPath = node->GetTreePath();
    for (size_t i = 0; i < node->modifiers.size(); ++i)
      if (node->modifiers[i] == scene.selectedGfx) snapshot.selectedGfx = int(i);
    for (int i = 0; i < scene.ObjectCount(); ++i)
      if (scene.ObjectAt(i) == node) snapshot.selectedIndex = i;
    for (int i = 0; i < scene.ControllerCount(); ++i)
      if (scene.ControllerAt(i) == node) snapshot.selectedIndex = i, snapshot.selectedController = true;
  }
  return snapshot;
}

void EditorHistory::Restore(Scene& scene, const Snapshot& snapshot) {
  // The view belongs to the user's navigation, not to the edits.
  Viewpoint view = scene.View();
  std::string sceneFolder = scene.sceneFolder, sceneFileName = scene.sceneFileName;
  scene.Clear();
  scene.folderIndex = 0;
  scene.LoadSceneFromText(snapshot.text.data(), snapshot.text.size());
  scene.View() = view;
  scene.sceneFolder = sceneFolder;
  scene.sceneFileName = sceneFileName;
}

void EditorHistory::FindSelection(Scene& scene, const Snapshot& snapshot, SceneNode*& node, GfxModifier*& gfx) {
  node = nullptr;
  gfx = nullptr;
  if (snapshot.selectedName.empty()) return;
  // Names may repeat (or differ only in case): the exact name in the same
  // folder first, then the first node the scene finds by that name.
  for (int list = 0; list < 2 && node == nullptr; ++list) {
    int count = list == 0 ? scene.ObjectCount() : scene.ControllerCount();
    for (int i = 0; i < count && node == nullptr; ++i) {
      SceneNode* candidate = list == 0 ? scene.ObjectAt(i) : scene.ControllerAt(i);
      if (snapshot.selectedName == candidate->GetName() && snapshot.selectedPath == candidate->GetTreePath())
        node = candidate;
    }
  }
  if (node == nullptr) node = scene.FindNodeByName(snapshot.selectedName.c_str());
  if (node == nullptr && snapshot.selectedIndex >= 0) {
    int count = snapshot.selectedController ? scene.ControllerCount() : scene.ObjectCount();
    if (snapshot.selectedIndex < count)
      node = snapshot.selectedController ? scene.ControllerAt(snapshot.selectedIndex) : scene.ObjectAt(snapshot.selectedIndex);
  }
  if (node != nullptr && snapshot.selectedGfx >= 0 && snapshot.selectedGfx < int(node->modifiers.size()))
    gfx = node->modifiers[size_t(snapshot.selectedGfx)];
}

void EditorHistory::Reset(Scene& scene) {
  states_.clear();
  states_.push_back(Take(scene));
  cursor_ = 0;
}

bool EditorHistory::Record(Scene& scene) {
  Snapshot snapshot = Take(scene);
  if (cursor_ >= 0) {
    Snapshot& current = states_[size_t(cursor_)];
    if (current.text == snapshot.text) {
      // Same scene: only the selection moved, which is no step of its own,
      // but an undo back to this state should select what is selected now.
      current.selectedName = snapshot.selectedName;
      current.selectedPath = snapshot.selectedPath;
      current.selectedGfx = snapshot.selectedGfx;
      current.selectedController = snapshot.selectedController;
      current.selectedIndex = snapshot.selectedIndex;
      return false;
    }
  }
  states_.resize(size_t(cursor_ + 1));
  states_.push_back(std::move(snapshot));
  // maxSteps steps need maxSteps + 1 states.
  while (int(states_.size()) > maxSteps_ + 1) states_.erase(states_.begin());
  cursor_ = int(states_.size()) - 1;
  return true;
}

const EditorHistory::Snapshot* EditorHistory::Undo(Scene& scene) {
  if (!CanUndo()) return nullptr;
  --cursor_;
  Restore(scene, states_[size_t(cursor_)]);
  return &states_[size_t(cursor_)];
}

const EditorHistory::Snapshot* EditorHistory::Redo(Scene& scene) {
  if (!CanRedo()) return nullptr;
  ++cursor_;
  Restore(scene, states_[size_t(cursor_)]);
  return &states_[size_t(cursor_)];
}

size_t EditorHistory::Bytes() const {
  size_t total = 0;
  for (const Snapshot& s : states_) total += s.text.size() + s.selectedName.size() + s.selectedPath.size();
  return total;
}
