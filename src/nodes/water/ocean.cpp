// The "Ocean" node type's descriptor and registrations.
#include "nodes/water/ocean.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Ocean::Type() {
  static const NodeType<Ocean> type({.typeName = "Ocean",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "Ocean",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Ocean_GUI.txt",
                                     .dialogName = "IDD_Ocean",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Ocean::Init() {
  RegisterRender(0);
}

void Ocean::Release() {
  UnregisterRender();
}
