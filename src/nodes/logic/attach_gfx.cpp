// The "Attach" modifier type: its descriptor, XML, target search and the
// per-frame placement of its node.
#include "nodes/logic/attach_gfx.h"

#include <cstring>

#include <tinyxml.h>

#include "base/fixed_text.h"
#include "nodes/model/model.h"
#include "platform/input_devices.h"
#include "scene/panel_controls.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"
#include "scene/scene.h"
#include "scene/type_registry.h"
#include "base/xml_values.h"

const GfxTypeInfo& AttachGfx::Type() {
  static const GfxType<AttachGfx> type({.typeName = "Attach",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_Attach_GUI.txt",
                                     .dialogName = "IDD_GFXAttach"},
                                   {"Model", "PointLight", "ParticaleEmmiter",
                                    "ParticaleBoxEmmiter", "ParticaleModelEmmiter",
                                    "ParticaleModelBoxEmmiter", "SFX", "BillBoards", "StaticCamera",
                                    "Clock3D", "Flare"});
  return type;
}

// Attach wipes every saved value, including attachName, offset and locatorIndex. LoadProperties
// must therefore run after Attach, or the loaded attachment is lost. The owner becomes unmovable
// until Release.
void AttachGfx::Attach(SceneNode& node) {
  owner = &node;
  owner->movable = false;  // the gizmo moves the offset, not the node
  attachName[0] = '\0';
  target = nullptr;
  locatorIndex = -1;
  offset = kIdentityMatrix;
  targetIsModel = false;
  attachSize = true;
}

void AttachGfx::Release() {
  if (owner != nullptr) owner->movable = true;
}

namespace {

// A scale of zero would make the ratio meaningless; such an axis keeps ratio 1.
float Ratio(float a, float b) { return b != 0 ? a / b : 1.0f; }

}  // namespace

// For example, an owner at scale 2 on a target at scale 4 gives a ratio of 0.5 on that axis.
void AttachGfx::MeasureSizeRatio() {
  if (owner == nullptr || target == nullptr) return;
  for (int i = 0; i < 3; ++i) sizeRatio[i] = Ratio(owner->scale[i], target->scale[i]);
}

// The target is cleared first, so a failed search leaves no stale pointer. The lists are searched
// in the order Model, CameraTrack, StaticCamera, and the first exact name match wins. A match
// whose name equals the owner's in any letter case is skipped. On success, the size ratio is
// measured from the current scales.
void AttachGfx::FindTarget() {
  target = nullptr;
  targetIsModel = false;
  Scene* scene = OwnerScene();
  if (scene == nullptr || owner == nullptr || attachName[0] == '\0') return;
  for (const char* listName : {"Model", "CameraTrack", "StaticCamera"}) {
    const std::vector<SceneNode*>* list = scene->Index().Find(listName);
    if (list == nullptr) continue;
    for (SceneNode* node : *list) {
      if (std::strcmp(node->GetName(), attachName) != 0) continue;
      if (EqualsNoCase(node->GetName(), owner->GetName())) continue;
      target = node;
      targetIsModel = std::strcmp(node->GetTypeInfo().TypeName(), "Model") == 0;
      MeasureSizeRatio();
      return;
    }
  }
}

// Without a target the identity is returned. Otherwise the target's position is added onto the
// translation row of its rotation matrix.
Matrix4 AttachGfx::TargetMatrix() const {
  if (target == nullptr) return kIdentityMatrix;
  Matrix4 m;
  if (targetIsModel && locatorIndex != -1) {
    // A locator index the model does not have (its mesh changed since the
    // scene was saved) falls back to the model's own place.
    if (target->LocatorWorldMatrix(locatorIndex, m)) return m;
  }
  m = target->rotation;
  m.m[3][0] += target->position[0];
  m.m[3][1] += target->position[1];
  m.m[3][2] += target->position[2];
  return m;
}

// The offset is chosen as placed times the inverse of the target matrix, so offset times the
// target matrix, which is what Update computes, gives back the owner's current place. If the
// target matrix cannot be inverted, the offset is left unchanged.
void AttachGfx::KeepOwnerInPlace() {
  if (owner == nullptr || target == nullptr) return;
  Matrix4 placed = owner->rotation;
  placed.m[3][0] = owner->position[0];
  placed.m[3][1] = owner->position[1];
  placed.m[3][2] = owner->position[2];
  Matrix4 inverse;
  if (MatrixInverse(TargetMatrix(), inverse)) offset = Multiply(placed, inverse);
}

// The target is looked up lazily: after a load only the name is known, and the first Update finds
// the node.
void AttachGfx::Update(float seconds, int tag) {
  (void)seconds;
  (void)tag;
  if (owner == nullptr) return;
  if (target == nullptr && attachName[0] != '\0') FindTarget();
  if (target == nullptr) return;
  // Take sizeRatio 0.5 (owner 2 on target 4). If the target grows to 8 while the owner is still 2,
  // the factor is Ratio(8, 2) × 0.5 = 2. The offset's translation doubles, the owner's scale below
  // becomes 0.5 × 8 = 4, and the ratio stays 0.5. With unchanged scales the factor is 1.
  if (attachSize) {
    // The offset grows with the target, so the owner keeps its place on it.
    for (int i = 0; i < 3; ++i) offset.m[3][i] *= Ratio(target->scale[i], owner->scale[i]) * sizeRatio[i];
  }
  // The product's translation row becomes the owner's position and is then zeroed, with m[3][3]
  // set to 1, so the rotation keeps only the turning part.
  Matrix4 world = Multiply(offset, TargetMatrix());
  for (int i = 0; i < 3; ++i) {
    owner->position[i] = world.m[3][i];
    world.m[3][i] = 0;
  }
  world.m[3][3] = 1;
  owner->rotation = world;
  if (attachSize)
    for (int i = 0; i < 3; ++i) owner->scale[i] = sizeRatio[i] * target->scale[i];
  // The owner's transform is marked changed and its Update is called with zero seconds and tag 0.
  owner->transformDirty = 1;
  owner->Update(0, 0);
  // The ratio is measured again so that the next frame's factor compares against the scales just
  // set.
  MeasureSizeRatio();
}

// Only the target's name and locator are stored, never the pointer; a locator index of -1 means
// the target's own place.
void AttachGfx::SaveProperties(XmlWriter& writer) {
  writer.WriteText(5, "AttachName", attachName);
  writer.WriteInt(5, "LocatorIndex", locatorIndex);
  writer.WriteMatrix4x3(5, "Offset", offset);
  writer.WriteFlag(5, "AttachSize", attachSize);
}

void AttachGfx::LoadProperties(const TiXmlElement& properties) {
  ReadText(properties, "AttachName", attachName);
  ReadInt(properties, "LocatorIndex", locatorIndex);
  ReadMatrix4x3(properties, "Offset", offset);
  ReadFlag(properties, "AttachSize", attachSize);
  // targetIsModel is not reset here; FindTarget sets it again together with the target.
  target = nullptr;  // looked for again by name
}

// [SECTION] Editor

namespace {
constexpr int kSelectionChanged = 9, kDropDownChosen = 10;
// Both a drop-down pick and a selection change count as choosing an entry.
bool Chosen(PanelControls& panel, const char* name) {
  return panel.IsEvent(name, kDropDownChosen) || panel.IsEvent(name, kSelectionChanged);
}
}  // namespace

// Builds the same kind of offset as KeepOwnerInPlace, but from the gizmo's rotation and position.
// The offset is left unchanged when there is no gizmo, the gizmo is disabled, there is no target,
// or the target matrix cannot be inverted.
void AttachGfx::ApplyManipulator() {
  const TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr || !gizmo->enabled || target == nullptr) return;
  Matrix4 placed = gizmo->rotation;
  for (int i = 0; i < 3; ++i) placed.m[3][i] = gizmo->position[i];
  placed.m[3][3] = 1;
  Matrix4 inverse;
  if (MatrixInverse(TargetMatrix(), inverse)) offset = Multiply(placed, inverse);
}

// The gizmo is disabled when there is no target. Otherwise it stands at offset times target, the
// owner's place as Update computes it before any size following.
void AttachGfx::PlaceManipulator() {
  TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr) return;
  gizmo->enabled = target != nullptr;
  if (target == nullptr) return;
  Matrix4 world = Multiply(offset, TargetMatrix());
  for (int i = 0; i < 3; ++i) {
    gizmo->position[i] = world.m[3][i];
    world.m[3][i] = 0;
  }
  world.m[3][3] = 1;
  gizmo->rotation = world;
}

// Uses the same lists and order as FindTarget, but excludes the owner by pointer rather than by
// name. Combo positions line up with this vector only while the scene's index is unchanged between
// calls.
std::vector<SceneNode*> AttachGfx::Candidates() const {
  std::vector<SceneNode*> out;
  Scene* scene = OwnerScene();
  if (scene == nullptr) return out;
  for (const char* listName : {"Model", "CameraTrack", "StaticCamera"})
    if (const std::vector<SceneNode*>* list = scene->Index().Find(listName))
      for (SceneNode* node : *list)
        if (node != owner) out.push_back(node);
  return out;
}

// The locator combo is always cleared but only filled for a Model target. Its selection follows
// locatorIndex, which is -1 when no locator is chosen.
void AttachGfx::FillLocators() {
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  panel->ClearItems("IDGFAttLoc");
  const Model* model = targetIsModel ? dynamic_cast<const Model*>(target) : nullptr;
  if (model == nullptr) return;
  for (int i = 0; i < model->LocatorCount(); ++i) panel->AddItem("IDGFAttLoc", model->LocatorName(i));
  panel->SetSelected("IDGFAttLoc", locatorIndex);
}

// Closing the panel lets the target update again; opening it freezes the target. The name combo's
// selection is the first candidate whose name matches, or -1 if none does.
void AttachGfx::ShowPanel(bool show) {
  if (target == nullptr && attachName[0] != '\0') FindTarget();
  // The target stands still while the panel is open, so the offset can be set on it.
  if (target != nullptr) target->SetUpdateEnabled(!show);
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  panel->ClearItems("IDGFAttName");
  int chosen = -1, count = 0;
  for (SceneNode* node : Candidates()) {
    panel->AddItem("IDGFAttName", node->GetName());
    if (chosen < 0 && std::strcmp(node->GetName(), attachName) == 0) chosen = count;
    ++count;
  }
  panel->SetSelected("IDGFAttName", chosen);
  panel->SetStyle("IDGFAttAttachSize", 2);
  panel->SetState("IDGFAttAttachSize", attachSize ? 1 : 0);
  FillLocators();
}

// Picking a new target unfreezes the old one and takes the name from the same Candidates order. An
// index out of range leaves the name empty and so no target. The locator is reset, the new target
// is frozen, and the offset is recomputed so the owner does not jump.
void AttachGfx::ReadPanel() {
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (panel->Pressed("IDGFAttResetOffset")) ResetOffset();
  if (panel->Pressed("IDGFAttAttachSize")) {
    attachSize = !attachSize;
    CommitPanel();
  }
  if (Chosen(*panel, "IDGFAttName")) {
    std::vector<SceneNode*> candidates = Candidates();
    int chosen = panel->GetSelected("IDGFAttName");
    if (target != nullptr) target->SetUpdateEnabled(true);
    attachName[0] = '\0';
    if (chosen >= 0 && chosen < int(candidates.size())) CopyText(attachName, candidates[size_t(chosen)]->GetName());
    locatorIndex = -1;
    FindTarget();
    FillLocators();
    if (target != nullptr) target->SetUpdateEnabled(false);
    KeepOwnerInPlace();
    PlaceManipulator();
  }
  // A locator is only taken for a Model target. Recomputing the offset against the locator keeps
  // the owner where it stood.
  if (Chosen(*panel, "IDGFAttLoc") && targetIsModel) {
    locatorIndex = panel->GetSelected("IDGFAttLoc");
    KeepOwnerInPlace();
    PlaceManipulator();
  }
}

// With an identity offset, the next Update places the owner exactly at the target's matrix or at
// its chosen locator.
void AttachGfx::ResetOffset() {
  offset = kIdentityMatrix;
  PlaceManipulator();
}

void AttachGfx::HandleKeys(const InputState& input) {
  constexpr int kKeyResetOffset = 35;  // H
  if (input.KeyState(kKeyResetOffset, 1)) ResetOffset();
}

// Only the attach-size checkbox is written back to the panel.
void AttachGfx::CommitPanel() {
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel != nullptr) panel->SetState("IDGFAttAttachSize", attachSize ? 1 : 0);
}
