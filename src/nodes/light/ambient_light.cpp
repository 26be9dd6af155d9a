// The "AmbientLight" node type's descriptor and registrations.
#include "nodes/light/ambient_light.h"

#include "scene/type_registry.h"

const NodeTypeInfo& AmbientLight::Type() {
  static const NodeType<AmbientLight> type({.typeName = "AmbientLight",
                                     .className = "GeomObj",
                                     .panelGroup = "Lighting",
                                     .buttonCaption = "Ambient",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "AmbientLight_GUI.txt",
                                     .dialogName = "IDD_AmbientLight",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void AmbientLight::Init() {
  RegisterRender(-10);
  AddToIndex("AmbientLight");
}

void AmbientLight::Release() {
  UnregisterRender();
  RemoveFromIndex("AmbientLight");
}
