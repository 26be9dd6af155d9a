// The exact move, rotate and scale dialogs: the gizmo's values as text,
// offsets added (or angles turned) on Enter, Cancel back to the values the
// dialog opened with. The selection follows each change at once through its
// ApplyManipulator, and Ok or Cancel ends one undo step.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/quaternion.h"
#include "editor/scene_editor.h"
#include "editor/transform_dialogs.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"

namespace {
constexpr float kDegrees = 0.017453292f;  // radians per degree
// The floor for every scale value after an Enter, so typing 0, a negative value or a large
// negative offset leaves 0.01 rather than a collapsed or mirrored scale.
constexpr float kMinScale = 0.01f;

// Each dialog pairs a P field per axis, showing the current value, with an O field taking an
// offset; WriteFields puts "0" back into every O field after each write.
const char* const kMoveP[3] = {"IDNDM_pX", "IDNDM_pY", "IDNDM_pZ"};
const char* const kMoveO[3] = {"IDNDM_oX", "IDNDM_oY", "IDNDM_oZ"};
const char* const kRotateP[3] = {"IDNDR_pX", "IDNDR_pY", "IDNDR_pZ"};
const char* const kRotateO[3] = {"IDNDR_oX", "IDNDR_oY", "IDNDR_oZ"};
const char* const kScaleP[3] = {"IDNDS_pX", "IDNDS_pY", "IDNDS_pZ"};
const char* const kScaleO[3] = {"IDNDS_oX", "IDNDS_oY", "IDNDS_oZ"};

// A field's number as "%f" reads it; 0 when it does not start with one.
float ReadField(GuiManager& gui, const char* name) {
  float value = 0;
  const char* text = gui.GetText(name);
  // Text "3.5m" reads 3.5; text that sscanf cannot start a number from, and NaN or infinity, reads
  // 0, which is no change for an offset but the origin for a typed position.
  if (text == nullptr || std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value)) return 0;
  return value;
}

void WriteFields(GuiManager& gui, const char* const p[3], const char* const o[3], const float values[3]) {
  char text[64];
  for (int i = 0; i < 3; ++i) {
    // Values are rounded to two decimals, so 1.23456 shows as "1.23"; an Enter in the P fields
    // reads all three back, so the untouched axes can shift by up to 0.005.
    std::snprintf(text, sizeof(text), "%4.2f", values[i]);
    gui.SetText(p[i], text);
    gui.SetText(o[i], "0");
    gui.SetStyle(p[i], 2);
    gui.SetStyle(o[i], 2);
  }
}

bool EnterIn(GuiManager& gui, const char* const fields[3]) {
  // True when any of the three fields got Enter; the handlers then read all three fields, not only
  // that one.
  for (int i = 0; i < 3; ++i)
    if (gui.IsEvent(fields[i], kEventEnter)) return true;
  return false;
}

bool Clicked(GuiManager& gui, const char* name) {
  return gui.IsEvent(name, kEventLeftUp) || gui.IsEvent(name, kEventEnter);
}

void OpenDialog(GuiManager& gui, const char* dialog) {
  gui.Show(dialog, true);
  gui.MakeModal(dialog, true);
}

void CloseDialog(GuiManager& gui, const char* dialog) {
  gui.MakeModal(dialog, false);
  gui.Show(dialog, false);
}
}  // namespace

// With r = Rx(a) x Ry(b) x Rz(c) (row vectors): r02 = -sin b,
// r12 / r22 = tan a, r01 / r00 = tan c.
void RotationAngles(const Matrix4& r, float degrees[3]) {
  float sb = std::clamp(-r.m[0][2], -1.f, 1.f);
  float b = std::asin(sb), a, c;
  // Away from the poles a and c come from the ratios above. Near b = ±90 degrees those ratios
  // break down and only the combined turn of a and c is defined, so c is fixed at 0 and a is read
  // from row 1.
  if (std::fabs(sb) < 0.99999f) {
    a = std::atan2(r.m[1][2], r.m[2][2]);
    c = std::atan2(r.m[0][1], r.m[0][0]);
  } else {
    a = std::atan2(r.m[1][0] * sb, r.m[1][1]);
    c = 0;
  }
  // Negated because the handler rebuilds the matrix as Rx(-x) x Ry(-y) x Rz(-z) from the shown
  // angles, so an Enter in the P fields without edits rebuilds the same matrix up to rounding.
  degrees[0] = -a / kDegrees;
  degrees[1] = -b / kDegrees;
  degrees[2] = -c / kDegrees;
}

void SceneEditor::OpenModeDialog() {
  // Separate tests on the mode; a mode other than 1, 2 or 3 opens no dialog.
  if (scene_.manipulatorMode == 1) OpenMoveDialog();
  if (scene_.manipulatorMode == 2) OpenRotateDialog();
  if (scene_.manipulatorMode == 3) OpenScaleDialog();
}

// [SECTION] Move

void SceneEditor::WriteMoveFields() { WriteFields(gui_, kMoveP, kMoveO, gizmo_->position); }

void SceneEditor::OpenMoveDialog() {
  if (!gizmo_->enabled) return;
  // The backup is what Cancel restores; with the gizmo disabled nothing opens and the old backup
  // stays.
  std::copy(gizmo_->position, gizmo_->position + 3, backup_.position);
  OpenDialog(gui_, "IDD_NODEMOVE");
  WriteMoveFields();
}

void SceneEditor::HandleMoveDialogEvents() {
  TransformGizmo& gizmo = *gizmo_;
  // Offsets win when both groups report Enter in one frame. Example: position (1, 2, 3) with
  // offsets 0.5, 0, -1 becomes (1.5, 2, 2); the P fields then show it and the offsets reset.
  if (EnterIn(gui_, kMoveO)) {
    for (int i = 0; i < 3; ++i) gizmo.position[i] += ReadField(gui_, kMoveO[i]);
    WriteMoveFields();
    // The selection follows at once, so the scene changes before Ok; the undo step is only
    // recorded when the dialog closes.
    ApplyGizmoToSelection();
  } else if (EnterIn(gui_, kMoveP)) {
    // A position typed in takes effect on Enter as well.
    for (int i = 0; i < 3; ++i) gizmo.position[i] = ReadField(gui_, kMoveP[i]);
    WriteMoveFields();
    ApplyGizmoToSelection();
  }
  if (Clicked(gui_, "IDNDM_Ok")) {
    CloseDialog(gui_, "IDD_NODEMOVE");
    CommitEdit();
  }
  if (Clicked(gui_, "IDNDM_Cancel")) {
    // The opening position goes back through the selection before CommitEdit, so the committed
    // state is the one the dialog opened with.
    std::copy(backup_.position, backup_.position + 3, gizmo.position);
    ApplyGizmoToSelection();
    CloseDialog(gui_, "IDD_NODEMOVE");
    CommitEdit();
  }
}

// [SECTION] Rotate

void SceneEditor::WriteRotateFields() {
  float angles[3];
  // The fields show angles decoded from the matrix, not the numbers typed, so they can differ for
  // an equal turn, e.g. z reads 0 once y is 90.
  RotationAngles(gizmo_->rotation, angles);
  WriteFields(gui_, kRotateP, kRotateO, angles);
}

void SceneEditor::OpenRotateDialog() {
  if (!gizmo_->enabled) return;
  backup_.rotation = gizmo_->rotation;
  OpenDialog(gui_, "IDD_NODEROTATE");
  WriteRotateFields();
}

void SceneEditor::HandleRotateDialogEvents() {
  TransformGizmo& gizmo = *gizmo_;
  // Applies the three negated axis turns after start in X, Y, Z order; from the identity this
  // builds exactly what RotationAngles decodes.
  auto turn = [](Matrix4 start, const float degrees[3]) {
    start = Multiply(start, MatrixRotationX(-degrees[0] * kDegrees));
    start = Multiply(start, MatrixRotationY(-degrees[1] * kDegrees));
    return Multiply(start, MatrixRotationZ(-degrees[2] * kDegrees));
  };
  if (EnterIn(gui_, kRotateO)) {
    float offsets[3];
    for (int i = 0; i < 3; ++i) offsets[i] = ReadField(gui_, kRotateO[i]);
    // Offsets turn the current matrix further rather than adding to the shown angles, while P
    // values below replace it, built from the identity.
    gizmo.rotation = turn(gizmo.rotation, offsets);
    WriteRotateFields();
    ApplyGizmoToSelection();
  } else if (EnterIn(gui_, kRotateP)) {
    float angles[3];
    for (int i = 0; i < 3; ++i) angles[i] = ReadField(gui_, kRotateP[i]);
    gizmo.rotation = turn(kIdentityMatrix, angles);
    WriteRotateFields();
    ApplyGizmoToSelection();
  }
  if (Clicked(gui_, "IDNDR_Ok")) {
    CloseDialog(gui_, "IDD_NODEROTATE");
    CommitEdit();
  }
  if (Clicked(gui_, "IDNDR_Cancel")) {
    gizmo.rotation = backup_.rotation;
    ApplyGizmoToSelection();
    CloseDialog(gui_, "IDD_NODEROTATE");
    CommitEdit();
  }
}

// [SECTION] Scale

void SceneEditor::WriteScaleFields() {
  WriteFields(gui_, kScaleP, kScaleO, gizmo_->scale);
  // The axes the lock count leaves free: X alone, X and Y, or all three.
  int lock = gizmo_->lockCount;
  for (int i = 0; i < 3; ++i) {
    bool editable = i == 0 || (i == 1 && lock >= 1) || (i == 2 && lock >= 2);
    gui_.SetEnabled(kScaleP[i], editable);
    gui_.SetEnabled(kScaleO[i], editable);
  }
}

void SceneEditor::OpenScaleDialog() {
  if (!gizmo_->enabled) return;
  std::copy(gizmo_->scale, gizmo_->scale + 3, backup_.scale);
  OpenDialog(gui_, "IDD_NODESCALE");
  WriteScaleFields();
}

void SceneEditor::HandleScaleDialogEvents() {
  TransformGizmo& gizmo = *gizmo_;
  // The value fields are only checked when no offset field got Enter.
  bool offsets = EnterIn(gui_, kScaleO), values = !offsets && EnterIn(gui_, kScaleP);
  if (offsets || values) {
    for (int i = 0; i < 3; ++i) {
      float typed = ReadField(gui_, offsets ? kScaleO[i] : kScaleP[i]);
      // Example: scale 1 with offset -2 gives max(0.01, -1) = 0.01.
      gizmo.scale[i] = std::max(kMinScale, offsets ? gizmo.scale[i] + typed : typed);
    }
    // Locked axes copy X after clamping, so with lockCount 0 typing values (2, 5, 7) gives (2, 2,
    // 2).
    if (gizmo.lockCount < 1) gizmo.scale[1] = gizmo.scale[0];
    if (gizmo.lockCount < 2) gizmo.scale[2] = gizmo.scale[0];
    WriteScaleFields();
    ApplyGizmoToSelection();
  }
  if (Clicked(gui_, "IDNDS_Ok")) {
    CloseDialog(gui_, "IDD_NODESCALE");
    CommitEdit();
  }
  if (Clicked(gui_, "IDNDS_Cancel")) {
    std::copy(backup_.scale, backup_.scale + 3, gizmo.scale);
    ApplyGizmoToSelection();
    CloseDialog(gui_, "IDD_NODESCALE");
    CommitEdit();
  }
}
