// SceneEditor::HandleEditorMouse: each mouse event of the editor's view in
// the order the editor needs it: gizmo, Shift drag copy, the selection's
// ApplyManipulator and HandleMouse, then left-Ctrl picking. While playing
// only the controllers see the mouse.
#include "editor/editor_mouse.h"

#include "editor/picking.h"
#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "platform/input_devices.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// A modal window of the editor's own (the transform dialogs) or one of the
// toolkit's (colour picker, text entry) is open.
bool ModalOpen(const GuiManager& gui) {
  if (gui.ModalState() != 0) return true;
  for (int i = 0; i < gui.GetChildCount(); ++i) {
    const Widget* child = gui.ChildAt(i);
    if (child->IsVisible() && child->IsModal()) return true;
  }
  return false;
}

}  // namespace

void SceneEditor::HandleEditorMouse(const InputState& input, int relX, int relY) {
  Scene& scene = GetScene();
  GuiManager& gui = Gui();
  const float fx = input.pointerX, fy = input.pointerY;
  const int px = input.pointerPixelX, py = input.pointerPixelY;
  const bool left = input.buttons[0];
  const bool pressed = left && !leftWasDown, released = !left && leftWasDown;
  leftWasDown = left;
  const int buttons = (input.buttons[0] ? 1 : 0) | (input.buttons[1] ? 2 : 0) | (input.buttons[2] ? 4 : 0);

  if (scene.IsPlaying()) {
    for (int i = 0; i < scene.ControllerCount(); ++i) scene.ControllerAt(i)->HandleMouse(fx, fy, px, py, relX, relY, buttons);
    return;
  }

  const bool modal = ModalOpen(gui);
  const bool overGui = modal || gui.IsPointOverGui(gui.PointerX(), gui.PointerY());
  TransformGizmo& gizmo = Gizmo();
  const bool wasDragging = gizmo.dragging;
  // The gizmo is shown, and so takes the mouse, only while a node is selected.
  // A press with left Ctrl held is a pick, even over a handle: the gizmo
  // sees the button up for it and takes no press until it is released.
  const bool pickPress = pressed && input.held[kKeyLeftCtrl];
  if (scene.selectedNode == nullptr || overGui) gizmo.leftWasDown = left;  // a press there is no drag later
  if (scene.selectedNode == nullptr) {
    gizmo.EndDrag();
  } else if (!overGui) {
    gizmo.HandleMouse(CameraOf(scene.Services().device), fx, fy, float(relX), float(relY), left && !pickPress);
    if (pickPress) gizmo.leftWasDown = true;
  } else if (!left) {
    gizmo.EndDrag();  // released over a panel: the drag is over all the same
  }

  // Shift held as a drag starts: the node is copied once and the copy dragged.
  if (!gizmo.dragging) dragCopy = false;
  SceneNode* node = scene.selectedNode;
  if (gizmo.dragging && !overGui && left && input.ShiftHeld() && node != nullptr && !dragCopy && node->CanDragCopy()) {
    dragCopy = true;
    Copy(false);
    node = scene.selectedNode;
  }

  GfxModifier* gfx = scene.selectedGfx;
  if (node != nullptr) {
    if (gfx != nullptr)
      gfx->ApplyManipulator();
    else
      node->ApplyManipulator();
  }
  if (wasDragging && !gizmo.dragging) CommitEdit();  // one undo step per drag

  // A press on a panel belongs to the panel: the type sees the mouse only
  // over the view, and a drag begun there until its button comes up.
  if (pressed) pressInView = !overGui;
  const bool typeSeesMouse = !overGui || (pressInView && (left || released));
  bool captured = false;
  if (node != nullptr && typeSeesMouse) {
    if (gfx != nullptr) {
      gfx->inputCaptured = false;
      gfx->HandleMouse(fx, fy, px, py, relX, relY, buttons);
      captured = gfx->inputCaptured;
    } else {
      node->inputCaptured = false;
      node->HandleMouse(fx, fy, px, py, relX, relY, buttons);
      captured = node->inputCaptured;
    }
    if (released) CommitEdit();  // a type's own mouse edit ends with the button
  }
  if (released) pressInView = false;
  if (captured) return;

  if (pressed && input.held[kKeyLeftCtrl] && !modal && !gizmo.dragging && !overGui) PickAtPoint(*this, fx, fy);
}
