// The "CameraTrack" node type: its descriptor, registrations and XML.
#include "nodes/camera/camera_track.h"

#include <cstdio>

#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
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
  UnregisterRender();
  RemoveFromIndex("CameraTrack");
}

void CameraTrack::SaveProperties(XmlWriter& writer) {
  kCameraTrackFields.Save(writer, 5, *this);
  PathNode::SaveProperties(writer);
}

void CameraTrack::LoadProperties(const TiXmlElement& properties) {
  kCameraTrackFields.Load(properties, *this);
  PathNode::LoadProperties(properties);
}

void CameraTrack::ListCommandTargets(std::vector<const char*>& out) const {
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
  PathNode::ShowPanel(show);
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  char text[32];
  std::snprintf(text, sizeof(text), "%4.3f", double(fov));
  panel->SetText("IDCT_EFOV", text);
  panel->SetText("IDCT_ESTRG", startTriger);
  panel->SetText("IDCT_EETRG", endTriger);
}

void CameraTrack::ReadPanel() {
  PathNode::ReadPanel();
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (panel->IsEvent("IDCT_EFOV", 5) || panel->IsEvent("IDCT_ESTRG", 5) || panel->IsEvent("IDCT_EETRG", 5)) CommitPanel();
}

void CameraTrack::CommitPanel() {
  PathNode::CommitPanel();
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  fov = ParseFloatText(panel->GetText("IDCT_EFOV"));
  CopyText(startTriger, panel->GetText("IDCT_ESTRG"));
  CopyText(endTriger, panel->GetText("IDCT_EETRG"));
}
