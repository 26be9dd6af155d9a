// The editor's mouse: every mouse event goes to the gizmo, then to the
// selection's ApplyManipulator and HandleMouse, then to picking (left Ctrl +
// left press) with the same-spot cycle, and to the Shift drag copy. While
// playing only the controllers get the mouse. The entry point is
// SceneEditor::HandleEditorMouse (declared in scene_editor.h, defined in
// editor_mouse.cpp); the pieces below are the steps it takes, public for tests.
#pragma once

class SceneEditor;
class SceneNode;
struct InputState;

// One left-Ctrl click at (fx, fy): the same-spot cycle (within 0.01 of the
// last pick: the next entry of the pick list, wrapping) or a new pick list
// from the view ray; selects the result (or deselects when nothing lies
// under the point), remembers the point and waits ThePickOptions().waitMs.
// The node selected, or null.
SceneNode* PickAtPoint(SceneEditor& editor, float fx, float fy);
