// The editor's undo and redo over snapshots of the scene's saved text (see
// editor_history.h). A snapshot costs one SaveSceneToText; restoring one
// costs a Clear and a LoadSceneFromText, so both scale with the scene.
#include "editor/editor_history.h"

#include <algorithm>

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

namespace {
void CopySelection(const EditorHistory::Snapshot& from, EditorHistory::Snapshot& to) {
  to.selectedName = from.selectedName;
  to.selectedPath = from.selectedPath;
  to.selectedGfx = from.selectedGfx;
  to.selectedController = from.selectedController;
  to.selectedIndex = from.selectedIndex;
}
}  // namespace

void EditorHistory::Reset(Scene& scene) {
  current_ = Take(scene);
  marks_.assign(1, Snapshot());
  CopySelection(current_, marks_[0]);
  patches_.clear();
  cursor_ = 0;
}

bool EditorHistory::Record(Scene& scene) {
  Snapshot snapshot = Take(scene);
  if (cursor_ < 0) {
    Reset(scene);
    return false;
  }
  if (current_.text == snapshot.text) {
    // Same scene: only the selection moved, which is no step of its own,
    // but an undo back to this state should select what is selected now.
    CopySelection(snapshot, current_);
    CopySelection(snapshot, marks_[size_t(cursor_)]);
    return false;
  }
  const std::string& a = current_.text;
  const std::string& b = snapshot.text;
  size_t prefix = 0, shorter = std::min(a.size(), b.size());
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  Patch patch;
  patch.offset = prefix;
  patch.before = a.substr(prefix, a.size() - prefix - suffix);
  patch.after = b.substr(prefix, b.size() - prefix - suffix);
  // A new edit ends the steps that could have been redone.
  marks_.resize(size_t(cursor_ + 1));
  patches_.resize(size_t(cursor_));
  patches_.push_back(std::move(patch));
  Snapshot mark;
  CopySelection(snapshot, mark);
  marks_.push_back(mark);
  current_ = std::move(snapshot);
  // maxSteps steps need maxSteps + 1 states; the oldest go first.
  while (int(patches_.size()) > maxSteps_) {
    patches_.erase(patches_.begin());
    marks_.erase(marks_.begin());
  }
  cursor_ = int(marks_.size()) - 1;
  return true;
}

const EditorHistory::Snapshot* EditorHistory::Undo(Scene& scene) {
  if (!CanUndo()) return nullptr;
  const Patch& patch = patches_[size_t(cursor_ - 1)];
  current_.text.replace(patch.offset, patch.after.size(), patch.before);
  --cursor_;
  CopySelection(marks_[size_t(cursor_)], current_);
  Restore(scene, current_);
  return &current_;
}

const EditorHistory::Snapshot* EditorHistory::Redo(Scene& scene) {
  if (!CanRedo()) return nullptr;
  const Patch& patch = patches_[size_t(cursor_)];
  current_.text.replace(patch.offset, patch.before.size(), patch.after);
  ++cursor_;
  CopySelection(marks_[size_t(cursor_)], current_);
  Restore(scene, current_);
  return &current_;
}

size_t EditorHistory::Bytes() const {
  size_t total = current_.text.size();
  for (const Patch& p : patches_) total += p.before.size() + p.after.size();
  for (const Snapshot& m : marks_) total += m.selectedName.size() + m.selectedPath.size();
  return total;
}
