// The "Sun" node type's descriptor and registrations.
#include "nodes/billboards/sun.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Sun::Type() {
  static const NodeType<Sun> type({.typeName = "Sun",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "Sun",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Sun_GUI.txt",
                                     .dialogName = "IDD_Sun",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Sun::Init() {
  RegisterRender(20);
  AddToIndex("Sun");
}

void Sun::Release() {
  UnregisterRender();
  RemoveFromIndex("Sun");
}
