// The "Flare" node type's descriptor and registrations.
#include "nodes/billboards/flare.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Flare::Type() {
  static const NodeType<Flare> type({.typeName = "Flare",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "Flare",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Flare_GUI.txt",
                                     .dialogName = "IDD_Flare",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Flare::Init() {
  RegisterRender(20);
  AddToIndex("Sun");
}

void Flare::Release() {
  UnregisterRender();
  RemoveFromIndex("Sun");
}
