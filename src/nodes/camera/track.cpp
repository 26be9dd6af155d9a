// The "Track" node type's descriptor and registrations; the path is the shared path node's.
#include "nodes/camera/track.h"

#include "scene/type_registry.h"

// The descriptor is built once, on the first call, and reused afterwards. Unlike the light types,
// no property set is passed, and the position, scale and rotation flags are all off.
const NodeTypeInfo& Track::Type() {
  static const NodeType<Track> type({.typeName = "Track",
                                     .className = "GeomObj",
                                     .panelGroup = "Track",
                                     .buttonCaption = "Track",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Track_GUI.txt",
                                     .dialogName = "IDD_Track",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

// The render entry sits on layer 1. The index name "Track" is not one of the lists AttachGfx
// searches ("Model", "CameraTrack", "StaticCamera"), so a Track cannot be chosen as an attach
// target.
void Track::Init() {
  RegisterRender(1);
  AddToIndex("Track");
}

// Removes the node under the same index name Init used; if the two names differed, the node would
// stay listed after release.
void Track::Release() {
  UnregisterRender();
  RemoveFromIndex("Track");
}

// These are the control names of the shared path node's panel. A nullptr entry marks a control
// this panel does not have: target points, apply-to-all, freeze time and rotation speed.
const PathPanelNames& Track::PanelNames() const {
  static const PathPanelNames names{.add = "IDTRK_Add",
                                    .del = "IDTRK_Del",
                                    .loop = "IDTRK_Loop",
                                    .useTarget = nullptr,
                                    .autoTangent = "IDTRK_AutoTangent",
                                    .useRotation = "IDTRK_UseRotation",
                                    .applyToAll = nullptr,
                                    .speed = "IDTRK_ESP",
                                    .freezeTime = nullptr,
                                    .rotSpeed = nullptr};
  return names;
}
