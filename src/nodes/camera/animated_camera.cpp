// The "AnimatedCamera" node type's descriptor and registrations.
#include "nodes/camera/animated_camera.h"

#include "scene/type_registry.h"

const NodeTypeInfo& AnimatedCamera::Type() {
  static const NodeType<AnimatedCamera> type({.typeName = "AnimatedCamera",
                                     .className = "GeomObj",
                                     .panelGroup = "Cameras",
                                     .buttonCaption = "AnimatedCamera",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "AnimatedCamera_GUI.txt",
                                     .dialogName = "IDD_AnimatedCamera",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void AnimatedCamera::Init() {
  RegisterRender(20);
  AddToIndex("StaticCamera");
}

void AnimatedCamera::Release() {
  UnregisterRender();
  RemoveFromIndex("StaticCamera");
}
