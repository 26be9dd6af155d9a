// The "DirectionLight" node type's descriptor and registrations.
#include "nodes/light/direction_light.h"

#include "scene/type_registry.h"

const NodeTypeInfo& DirectionLight::Type() {
  static const NodeType<DirectionLight> type({.typeName = "DirectionLight",
                                     .className = "GeomObj",
                                     .panelGroup = "Lighting",
                                     .buttonCaption = "Direction",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "DirectionLight_GUI.txt",
                                     .dialogName = "IDD_DirectionLight",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = true});
  return type;
}

void DirectionLight::Init() {
  RegisterRender(-10);
  AddToIndex("DirectionLight");
}

void DirectionLight::Release() {
  UnregisterRender();
  RemoveFromIndex("DirectionLight");
}
