// The "SkyBox" node type's descriptor and registrations.
#include "nodes/water/sky_box.h"

#include "scene/type_registry.h"

const NodeTypeInfo& SkyBox::Type() {
  static const NodeType<SkyBox> type({.typeName = "SkyBox",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "SkyBox",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "SkyBox_GUI.txt",
                                     .dialogName = "IDD_SkyBox",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = true});
  return type;
}

void SkyBox::Init() {
  RegisterRender(-13);
  AddToIndex("SkyBox");
}

void SkyBox::Release() {
  UnregisterRender();
  RemoveFromIndex("SkyBox");
}
