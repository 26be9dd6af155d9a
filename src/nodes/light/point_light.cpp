// The "PointLight" node type's descriptor and registrations.
#include "nodes/light/point_light.h"

#include "scene/type_registry.h"

const NodeTypeInfo& PointLight::Type() {
  static const NodeType<PointLight> type({.typeName = "PointLight",
                                     .className = "GeomObj",
                                     .panelGroup = "Lighting",
                                     .buttonCaption = "Point",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "PointLight_GUI.txt",
                                     .dialogName = "IDD_PointLight",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void PointLight::Init() {
  RegisterRender(-10);
  AddToIndex("PointLight");
}

void PointLight::Release() {
  UnregisterRender();
  RemoveFromIndex("PointLight");
}
