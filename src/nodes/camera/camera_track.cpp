// The "CameraTrack" node type: its descriptor, registrations and XML.
#include "nodes/camera/camera_track.h"

#include "scene/field_table.h"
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
