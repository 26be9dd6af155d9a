// The "CameraTrack" node type: its descriptor, registrations, XML, panel and
// the editor's test flight.
#include "nodes/camera/camera_track.h"

#include <cstdio>

#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "nodes/camera/camera_marker.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Written before the path.
constexpr FieldTable kCameraTrackFields{
    Field{kPropertyFloat, "FOV", &CameraTrack::fov},
    Field{kPropertyText, "cStartTriger", &CameraTrack::startTriger},
    Field{kPropertyText, "cEndTriger", &CameraTrack::endTriger},
};

}  // namespace

// Built once, on the first call. Position, scale and rotation are off because the node is only its
// path, so the editor gives it no transform of its own.
const NodeTypeInfo& CameraTrack::Type() {
  static const NodeType<CameraTrack> type({.typeName = "CameraTrack",
                                     .className = "GeomObj",
                                     .panelGroup = "Cameras",
                                     .buttonCaption = "TrackCam",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "CameraTrack_GUI.txt",
                                     .dialogName = "IDD_CameraTrack",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void CameraTrack::Init() {
  RegisterRender(1);
  AddToIndex("CameraTrack");
}

void CameraTrack::Release() {
  // The flight ends first, so the editor's view and projection come back while the node can still
  // reach its scene, before it leaves the render list and the index.
  EndTestFlight();
  UnregisterRender();
  RemoveFromIndex("CameraTrack");
}

void CameraTrack::SaveProperties(XmlWriter& writer) {
  // Writes the three fields at level 5, then the path through PathNode. LoadProperties reads them
  // in the same order, from the same table.
  kCameraTrackFields.Save(writer, 5, *this);
  PathNode::SaveProperties(writer);
}

void CameraTrack::LoadProperties(const TiXmlElement& properties) {
  kCameraTrackFields.Load(properties, *this);
  PathNode::LoadProperties(properties);
}

void CameraTrack::ListCommandTargets(std::vector<const char*>& out) const {
  // An empty name is no trigger, so only the names that are set are listed.
  if (startTriger[0] != '\0') out.push_back(startTriger);
  if (endTriger[0] != '\0') out.push_back(endTriger);
}

// [SECTION] Editor panel

const PathPanelNames& CameraTrack::PanelNames() const {
  static const PathPanelNames names{.add = "IDCT_Add",
                                    .del = "IDCT_Del",
                                    .loop = "IDCT_Loop",
                                    .useTarget = "IDCT_UseTPt",
                                    .autoTangent = "IDCT_AutoTangent",
                                    .useRotation = "IDCT_UseRotation",
                                    .applyToAll = "IDCT_Apply2All",
                                    .speed = "IDCT_ESP",
                                    .freezeTime = "IDCT_EFZ",
                                    .rotSpeed = "IDCT_ERSP"};
  return names;
}

void CameraTrack::ShowPanel(bool show) {
  // Closing the panel ends a running flight before the shared point controls are handled.
  if (!show) EndTestFlight();
  PathNode::ShowPanel(show);
  // Panel controls exist only while the node is in a scene. This node's own boxes are filled only
  // when the panel is shown.
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  panel->SetState("IDCT_Tst", testFlight_ ? 1 : 0);
  char text[32];
  // Shows the field of view with three decimals; for example, 75 becomes "75.000".
  std::snprintf(text, sizeof(text), "%4.3f", double(fov));
  panel->SetText("IDCT_EFOV", text);
  panel->SetText("IDCT_ESTRG", startTriger);
  panel->SetText("IDCT_EETRG", endTriger);
}

void CameraTrack::ReadPanel() {
  PathNode::ReadPanel();
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  // An entry in any of the three boxes commits all of them together through CommitPanel, which
  // first commits the shared point values. During a flight the projection takes the new field of
  // view at once.
  if (panel->IsEvent("IDCT_EFOV", 5) || panel->IsEvent("IDCT_ESTRG", 5) || panel->IsEvent("IDCT_EETRG", 5)) {
    CommitPanel();
    if (testFlight_) Services().device.SetPerspective(fov, 0.05f, 300.0f);
  }
  if (panel->Pressed("IDCT_Tst")) {
    if (testFlight_)
      EndTestFlight();
    else
      StartTestFlight();
    // The toggle shows the flight, also when there was none to start.
    panel->SetState("IDCT_Tst", testFlight_ ? 1 : 0);
  }
}

// [SECTION] Test flight

void CameraTrack::StartTestFlight() {
  Scene* scene = GetScene();
  // Nothing starts during play, outside a scene, with a flight already running, or on fewer than
  // two points. testFlight_ then stays false, so the toggle that ReadPanel sets afterwards shows
  // it off again.
  if (testFlight_ || scene == nullptr || scene->IsPlaying() || PointCount() < 2) return;
  testFlight_ = true;
  // Kept so that EndTestFlight can put the editor's view back exactly.
  viewBeforeFlight_ = scene->View();
  // A fresh cursor keeps nothing from an earlier flight. Start then places it on point 0 through
  // PathNode::Start.
  flight_ = TrackCursor();
  Start(flight_, 0);
  Services().device.SetPerspective(fov, 0.05f, 300.0f);
}

void CameraTrack::EndTestFlight() {
  if (!testFlight_) return;
  // Cleared before anything else, so later calls from Release, OnPlayStart, EndPreview or a
  // closing panel return at once.
  testFlight_ = false;
  if (Scene* scene = GetScene()) {
    scene->View() = viewBeforeFlight_;
    Services().device.SetPerspective(kEditorViewFov, 0.05f, 300.0f);
    // The toggle is reset only while the node is selected, because only then does the panel show
    // this node.
    if (PanelControls* panel = Services().panels; panel != nullptr && selected) panel->SetState("IDCT_Tst", 0);
  }
}

void CameraTrack::Update(float seconds, int tag) {
  PathNode::Update(seconds, tag);
  if (!testFlight_) return;
  Scene* scene = GetScene();
  if (scene == nullptr || PointCount() < 2) {
    EndTestFlight();  // the path lost its points under the flight
    return;
  }
  // Advance moves the cursor by this frame's seconds. When the step went past the last segment,
  // the flight ends without writing this frame's view.
  Advance(flight_, seconds);
  if (flight_.endReached) {
    EndTestFlight();
    return;
  }
  // The view as the saver's controller takes it from a camera track.
  Viewpoint& view = scene->View();
  view.xc = flight_.position.x, view.yc = flight_.position.y, view.zc = flight_.position.z;
  // The view direction is +z turned by the cursor's orientation. AnglesFromDirection turns it into
  // yaw in 0..360 and pitch, stored in alpha and betta.
  AnglesFromDirection(RotateVector(flight_.orientation, {0, 0, 1}), view.alpha, view.betta);
}

void CameraTrack::CommitPanel() {
  PathNode::CommitPanel();
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  // The base commit has already written the selected point's speed, freeze time and turn rate.
  fov = ParseFloatText(panel->GetText("IDCT_EFOV"));
  CopyText(startTriger, panel->GetText("IDCT_ESTRG"));
  CopyText(endTriger, panel->GetText("IDCT_EETRG"));
}
