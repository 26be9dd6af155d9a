// The "FlatOcean" node type's descriptor and registrations.
#include "nodes/water/flat_ocean.h"

#include "scene/type_registry.h"

const NodeTypeInfo& FlatOcean::Type() {
  static const NodeType<FlatOcean> type({.typeName = "FlatOcean",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "FlatOcean",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "FlatOcean_GUI.txt",
                                     .dialogName = "IDD_FlatOcean",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void FlatOcean::Init() {
  RegisterRender(11);
}

void FlatOcean::Release() {
  UnregisterRender();
}
