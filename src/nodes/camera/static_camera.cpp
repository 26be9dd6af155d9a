// The "StaticCamera" node type's descriptor and registrations.
#include "nodes/camera/static_camera.h"

#include "scene/type_registry.h"

const NodeTypeInfo& StaticCamera::Type() {
  static const NodeType<StaticCamera> type({.typeName = "StaticCamera",
                                     .className = "GeomObj",
                                     .panelGroup = "Cameras",
                                     .buttonCaption = "StaticCamera",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "StaticCamera_GUI.txt",
                                     .dialogName = "IDD_StaticCamera",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = true});
  return type;
}

void StaticCamera::Init() {
  RegisterRender(20);
  AddToIndex("StaticCamera");
}

void StaticCamera::Release() {
  UnregisterRender();
  RemoveFromIndex("StaticCamera");
}
