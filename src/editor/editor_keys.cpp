// The editor's keyboard shortcuts, read once per frame: the gizmo's F10,
// play mode's keys, the selection's own keys, the mode letters, play, load,
// save, panel toggles, delete, undo and redo.
#include "editor/editor_keys.h"

#include <cstring>
#include <string>

#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "log/log.h"
#include "platform/input_devices.h"

namespace {
// Press i was made with the left Ctrl down (a quick Ctrl+key may be released
// before the poll; the right Ctrl held now marks its own press).
bool LeftCtrlPress(const InputState& input, int i) {
  return input.held[kKeyLeftCtrl] || (input.pressCtrl[i] && !input.held[kKeyRightCtrl]);
}
}  // namespace

bool PressedWithLeftCtrl(const InputState& input, int key) {
  for (int i = 0; i < input.pressCount; ++i)
    if (input.presses[i] == key && LeftCtrlPress(input, i)) return true;
  return false;
}

bool Pressed(const InputState& input, int key) { return input.KeyState(key, 1); }

InputState KeysForSelection(const InputState& input) {
  InputState keys = input;
  keys.pressCount = 0;
  for (int i = 0; i < input.pressCount; ++i) {
    if (LeftCtrlPress(input, i)) continue;
    keys.presses[keys.pressCount] = input.presses[i];
    keys.pressShift[keys.pressCount] = input.pressShift[i];
    keys.pressCtrl[keys.pressCount] = input.pressCtrl[i];
    ++keys.pressCount;
  }
  return keys;
}

void SceneEditor::HandleSelectionKeys(const InputState& input) {
  InputState keys = KeysForSelection(input);
  // Only a frame with a press can change the scene through a key; a key
  // that did is one undo step. The scene's text is compared, not recorded
  // blindly: the view's keys are pressed far more often, and the view alone
  // is no edit (looking through a camera moves it, and is none either).
  std::string before;
  const Viewpoint view = scene_.View();
  if (keys.pressCount > 0) before = scene_.SaveSceneToText();
  if (scene_.selectedGfx != nullptr)
    scene_.selectedGfx->HandleKeys(keys);
  else if (scene_.selectedNode != nullptr)
    scene_.selectedNode->HandleKeys(keys);
  if (keys.pressCount == 0) return;
  const Viewpoint moved = scene_.View();
  scene_.View() = view;
  bool edited = scene_.SaveSceneToText() != before;
  scene_.View() = moved;
  if (edited) CommitEdit();
}

void SceneEditor::HandleEditorKeys(const InputState& input) {
  gizmo_->HandleKeys(input, scene_.View());
  if (!scene_.IsPlaying() && Pressed(input, kEditorKeyF10) && scene_.selectedNode != nullptr && gizmo_->enabled) {
    // The gizmo jumped to the eye (or turned to the view): the node follows
    // now, as one step, rather than at the next mouse event.
    ApplyGizmoToSelection();
    CommitEdit();
  }
  if (scene_.IsPlaying()) {
    for (int i = 0; i < scene_.ControllerCount(); ++i) scene_.ControllerAt(i)->HandleKeys(input);
    if (Pressed(input, kEditorKeyEscape)) StopPlaying();
    return;
  }

  // Letters and Delete typed into an edit box (a node's name, a dialog's
  // value) are text, not commands.
  const Widget* focused = ::Gui().focused;
  bool typing = focused != nullptr && std::strcmp(focused->TypeName(), "EditBox") == 0;
  // While a dialog waits for an answer the scene must stay as the dialog
  // saw it: no undo, redo, load, delete or play under it. A slider's drag
  // is one edit until its release: nothing edits or undoes under it.
  bool dialog = gui_.ModalState() != 0 || gui_.IsVisible("IDD_NODEMOVE") || gui_.IsVisible("IDD_NODEROTATE") ||
                gui_.IsVisible("IDD_NODESCALE") || gui_.DraggedSlider() != nullptr;
  if (!typing && !dialog) HandleSelectionKeys(input);
  if (dialog) return;
  bool ctrl = false;
  for (int key : {kEditorKeyS, kEditorKeyP, kEditorKeyO, kEditorKeyJ, kEditorKeyZ, kEditorKeyY})
    ctrl = ctrl || PressedWithLeftCtrl(input, key);
  if (!typing && !ctrl) {
    if (Pressed(input, kEditorKeyQ)) SetManipulatorMode(1);
    if (Pressed(input, kEditorKeyW)) SetManipulatorMode(2);
    if (Pressed(input, kEditorKeyE)) SetManipulatorMode(3);
    if (Pressed(input, kEditorKeyL)) LoadWithDialog();
    if (Pressed(input, kKeyDelete) && input.ShiftHeld()) DeleteSelected();
  }
  if (Pressed(input, kEditorKeyF11)) OpenModeDialog();
  if (PressedWithLeftCtrl(input, kEditorKeyP)) gui_.Show("IDD_NODEED", !gui_.IsVisible("IDD_NODEED"));
  if (PressedWithLeftCtrl(input, kEditorKeyO)) scene_.showAllHelpers = !scene_.showAllHelpers;
  if (PressedWithLeftCtrl(input, kEditorKeyS)) Save();
  // Not in the middle of a drag: the dragged node would be rebuilt under the gizmo.
  if (!gizmo_->dragging) {
    if (PressedWithLeftCtrl(input, kEditorKeyZ)) Undo();
    if (PressedWithLeftCtrl(input, kEditorKeyY)) Redo();
  }
  if (PressedWithLeftCtrl(input, kEditorKeyJ)) {
    if (captureCubeMap)
      captureCubeMap();
    else
      TheLog().Write("cube map capture not available");
  }
  // Last: starting to play ends this frame's editing.
  if (Pressed(input, kEditorKeyF1)) StartPlaying();
}
