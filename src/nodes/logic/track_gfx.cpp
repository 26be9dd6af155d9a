// The "Track" modifier type: its descriptor, XML, play start and stop, and
// the per-frame walk that places its node and activates triggers.
#include "nodes/logic/track_gfx.h"

#include <cstdio>
#include <cstring>

#include "nodes/camera/track.h"
#include "base/quaternion.h"
#include "render/render_device.h"
#include "base/fixed_text.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "scene/viewpoint.h"
#include "base/xml_values.h"

#include <tinyxml.h>

const GfxTypeInfo& TrackGfx::Type() {
  static const GfxType<TrackGfx> type({.typeName = "Track",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_Track_GUI.txt",
                                     .dialogName = "IDD_GFXTrack"},
                                   {"Model", "PointLight", "ParticaleEmmiter",
                                    "ParticaleBoxEmmiter", "ParticaleModelEmmiter",
                                    "ParticaleModelBoxEmmiter", "SFX", "BillBoards", "Clock3D",
                                    "Flare"});
  return type;
}

void TrackGfx::Attach(SceneNode& node) {
  // Resets the modifier to an unbound state; a track is looked up again by name at play start.
  owner = &node;
  RegisterRender(1);
  trackName[0] = trigerName[0] = '\0';
  moving = false;
  rotate = 0;
  track = nullptr;
  selectedAction = -1;
}

void TrackGfx::Release() {
  UnregisterRender();
}

// The first "Track" index entry with a matching name wins.
void TrackGfx::OnPlayStart() {
  track = nullptr;
  Scene* scene = OwnerScene();
  if (scene == nullptr || owner == nullptr) return;
  if (const std::vector<SceneNode*>* list = scene->Index().Find("Track")) {
    for (SceneNode* node : *list) {
      if (std::strcmp(node->GetName(), trackName) == 0) {
        track = dynamic_cast<Track*>(node);
        break;
      }
    }
  }
  // Fewer than two points is not a path; the owner is then left alone.
  if (track == nullptr || track->PointCount() < 2) return;
  moving = true;
  cursor = TrackCursor();
  track->Start(cursor, 0);
  // Saved so OnPlayStop can put the owner back.
  for (int i = 0; i < 3; ++i) savedPosition[i] = owner->position[i];
}

void TrackGfx::OnPlayStop() {
  if (!moving || owner == nullptr) return;
  moving = false;
  // Back to where it started; the orientation stays as it was last.
  for (int i = 0; i < 3; ++i) owner->position[i] = savedPosition[i];
  // Marks the transform dirty and updates at once so the restored position takes effect
  // immediately.
  owner->transformDirty = 1;
  owner->Update(0, 0);
}

void TrackGfx::StartTestRun() {
  if (owner == nullptr) return;
  // Saved before OnPlayStart, because play alone only restores position, while a test run also
  // restores rotation.
  savedRotation = owner->rotation;
  OnPlayStart();
  inputCaptured = true;
}

void TrackGfx::EndTestRun() {
  if (owner != nullptr && moving) {
    for (int i = 0; i < 3; ++i) owner->position[i] = savedPosition[i];
    owner->rotation = savedRotation;
    owner->transformDirty = 1;
    owner->Update(0, 0);
  }
  moving = false;
  inputCaptured = false;
  track = nullptr;
}

void TrackGfx::Update(float seconds, int tag) {
  (void)tag;
  if (!moving || track == nullptr || owner == nullptr) return;
  Scene* scene = OwnerScene();
  bool playing = scene != nullptr && scene->IsPlaying();
  // The walk advances when the owner is active, or whenever the scene is not playing, which is how
  // editor test runs move.
  if (owner->IsActive() || !playing) {
    track->Advance(cursor, seconds);
    if (cursor.endReached && scene != nullptr) scene->ActivateNodeByName(trigerName);
    // Every action keyed to the point just passed fires; several actions may share one key.
    if (cursor.passedKey != -1 && scene != nullptr) {
      for (const TrackAction& action : actions)
        if (action.index == cursor.passedKey) scene->ActivateNodeByName(action.triger);
    }
  }
  // Position and rotation are written every frame, even when not advancing, so an inactive owner
  // is held at the cursor.
  owner->position[0] = cursor.position.x;
  owner->position[1] = cursor.position.y;
  owner->position[2] = cursor.position.z;
  // The owner turns with the path plus rotate, offset by 90 degrees about Y: rotate 0 gives a
  // 90-degree turn.
  Quaternion turn = QuaternionRotationMatrix(MatrixRotationY((rotate + 90.0f) * kDegreesToRadians));
  owner->rotation = MatrixRotationQuaternion(QuaternionMultiply(cursor.orientation, turn));
  owner->transformDirty = 1;
  owner->Update(0, 0);
}

int TrackGfx::Render(int unused, int order) {
  (void)unused;
  (void)order;
  RenderDevice& device = Services().device;
  // Helpers are drawn only while the modifier is selected and a track is known.
  if (!selected || track == nullptr || !device.HasDevice()) return 0;
  const CameraPath& path = track->path;
  for (int s = 0; s < path.SegmentCount(); ++s)
    for (int i = 0; i < 10; ++i) {
      Float3 p = path.CurvePoint(s, 1.0f - float(i) / 10);
      device.DrawHelperSphere(p.x, p.y, p.z, 0.1f, 0x88FFFFFFu);
    }
  if (selectedAction >= 0 && size_t(selectedAction) < actions.size()) {
    int key = actions[size_t(selectedAction)].index;
    // Each key maps to handle 3 * key: key 2 is handle 6, drawn only if that handle exists.
    if (key >= 0 && 3 * key < int(path.handles.size())) {
      Float3 p = path.HandlePosition(3 * key);
      device.DrawHelperSphere(p.x, p.y, p.z, 0.45f, 0xaaffff00u);
    }
  }
  return 0;
}

void TrackGfx::SaveProperties(XmlWriter& writer) {
  writer.WriteTextTwoLines(5, "TrackName", trackName);
  writer.WriteTextTwoLines(5, "TrigerName", trigerName);
  for (const TrackAction& action : actions) {
    writer.WriteLine(5, "<Action>\n");
    writer.WriteText(6, "triger", action.triger);
    writer.WriteInt(6, "index", action.index);
    writer.WriteLine(5, "</Action>\n");
  }
  writer.WriteFloat(5, "Rotate", rotate);
}

void TrackGfx::LoadProperties(const TiXmlElement& properties) {
  ReadText(properties, "TrackName", trackName);
  ReadText(properties, "TrigerName", trigerName);
  // The list is replaced, not merged, so reloading never duplicates actions.
  actions.clear();
  for (const TiXmlElement* e = properties.FirstChildElement("Action"); e != nullptr;
       e = e->NextSiblingElement("Action")) {
    TrackAction action;
    ReadText(*e, "triger", action.triger);
    ReadInt(*e, "index", action.index);
    actions.push_back(action);
  }
  ReadFloat(properties, "Rotate", rotate);
}

// [SECTION] Editor panel

namespace {
constexpr int kTurnSteps = 100;  // the slider's 0..100 covers 360 degrees
constexpr int kValueChanged = 8, kSelectionChanged = 9, kDropDownChosen = 10;

PanelControls* PanelsOf(const GfxModifier& gfx) {
  // No scene means no panel; every panel method returns early then.
  return gfx.OwnerScene() != nullptr ? gfx.Services().panels : nullptr;
}
}  // namespace

Track* TrackGfx::FindTrack(const char* name) const {
  Scene* scene = OwnerScene();
  // An empty name matches nothing, even a node with an empty name.
  if (scene == nullptr || name[0] == '\0') return nullptr;
  if (const std::vector<SceneNode*>* list = scene->Index().Find("Track"))
    for (SceneNode* node : *list)
      if (std::strcmp(node->GetName(), name) == 0) return dynamic_cast<Track*>(node);
  return nullptr;
}

void TrackGfx::ShowPanel(bool show) {
  if (!show) {
    // Hiding the panel ends any test run so the owner is restored.
    EndTestRun();
    return;
  }
  // The path is drawn while the modifier is selected.
  if (!moving) track = FindTrack(trackName);
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  panel->ClearItems("IDGFTRName");
  int chosen = -1, count = 0;
  if (const std::vector<SceneNode*>* list = OwnerScene()->Index().Find("Track"))
    for (SceneNode* node : *list) {
      panel->AddItem("IDGFTRName", node->GetName());
      // Selects the first node whose name matches; -1 leaves the combo with no selection.
      if (chosen < 0 && std::strcmp(node->GetName(), trackName) == 0) chosen = count;
      ++count;
    }
  panel->SetSelected("IDGFTRName", chosen);
  panel->SetText("IDGFTRTrg", trigerName);
  panel->SetRange("IDGFTRRot", kTurnSteps);
  panel->SetValue("IDGFTRRot", int(rotate / 360 * kTurnSteps));
  panel->SetState("IDGFTR_Tst", moving ? 1 : 0);
  RefreshList();
}

void TrackGfx::RefreshList() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  panel->ClearItems("IDGFTR_CList");
  for (const TrackAction& action : actions) panel->AddItem("IDGFTR_CList", action.triger[0] != '\0' ? action.triger : "Not set");
  if (selectedAction >= int(actions.size())) selectedAction = -1;
  panel->SetSelected("IDGFTR_CList", selectedAction);
  panel->SetText("IDGFTR_Node", selectedAction >= 0 ? actions[size_t(selectedAction)].triger : "");
}

void TrackGfx::ReadPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  if (panel->Pressed("IDGFTR_Add")) {
    CommitPanel();  // what was typed for the previous action is kept
    actions.emplace_back();
    selectedAction = int(actions.size()) - 1;
    RefreshList();
  }
  if (panel->Pressed("IDGFTR_Del") && selectedAction >= 0 && selectedAction < int(actions.size())) {
    // Deleting clears the selection without committing the edit box.
    actions.erase(actions.begin() + selectedAction);
    selectedAction = -1;
    RefreshList();
  }
  if (panel->IsEvent("IDGFTR_CList", kSelectionChanged)) {
    // Commits the old action's trigger before the selection changes.
    CommitPanel();
    selectedAction = panel->GetSelected("IDGFTR_CList");
    RefreshList();
  }
  if (panel->IsEvent("IDGFTR_Node", 5)) {
    CommitPanel();
    RefreshList();
  }
  if (panel->Pressed("IDGFTR_Tst")) {
    // The button toggles the test run, and its state is then set to match moving.
    if (moving)
      EndTestRun();
    else
      StartTestRun();
    panel->SetState("IDGFTR_Tst", moving ? 1 : 0);
  }
  if (panel->IsEvent("IDGFTRName", kDropDownChosen) || panel->IsEvent("IDGFTRName", kSelectionChanged)) {
    // The chosen row is matched by position in the index list; no match leaves trackName empty and
    // track null.
    int chosen = panel->GetSelected("IDGFTRName"), count = 0;
    trackName[0] = '\0';
    if (const std::vector<SceneNode*>* list = OwnerScene()->Index().Find("Track"))
      for (SceneNode* node : *list)
        if (count++ == chosen) CopyText(trackName, node->GetName());
    track = FindTrack(trackName);
  }
  // Slider 25 gives 90 degrees.
  if (panel->IsEvent("IDGFTRRot", kValueChanged)) rotate = float(panel->GetValue("IDGFTRRot")) * 3.6f;
  // Copied on every call, not just on an event, so the end trigger always follows the edit box.
  CopyText(trigerName, panel->GetText("IDGFTRTrg"));
}

void TrackGfx::CommitPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  // Re-syncs the test button and slider with the modifier before the edit box is committed.
  panel->SetState("IDGFTR_Tst", moving ? 1 : 0);
  panel->SetValue("IDGFTRRot", int(rotate / 360 * kTurnSteps));
  if (selectedAction >= 0 && selectedAction < int(actions.size()))
    CopyText(actions[size_t(selectedAction)].triger, panel->GetText("IDGFTR_Node"));
}

void TrackGfx::HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
  (void)px, (void)py, (void)input1, (void)input2;
  bool left = (input3 & 1) != 0;
  // Edge detection: only the frame the left button goes down counts, not held frames.
  bool pressed = left && !leftWasDown_;
  leftWasDown_ = left;
  // A click does nothing unless an action is selected to receive the point.
  if (!pressed || selectedAction < 0 || selectedAction >= int(actions.size()) || OwnerScene() == nullptr) return;
  Track* path = FindTrack(trackName);
  if (path == nullptr) return;
  const RenderDevice& device = Services().device;
  bool target = false;
  int handle = path->HandleAt(device.GetView(), device.GetProjection(), x, y, target);
  if (handle < 0) return;
  // handle 7 gives key 2, matching the 3 * key mapping Render uses.
  actions[size_t(selectedAction)].index = handle == 0 ? -1 : handle / 3;
  // Marks the click as used by this modifier.
  inputCaptured = true;
}
