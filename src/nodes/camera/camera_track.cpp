// The "CameraTrack" node type's descriptor and registrations.
#include "nodes/camera/camera_track.h"

#include "scene/type_registry.h"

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
