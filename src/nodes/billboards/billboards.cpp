// The "BillBoards" node type's descriptor and registrations.
#include "nodes/billboards/billboards.h"

#include "scene/type_registry.h"

const NodeTypeInfo& BillBoards::Type() {
  static const NodeType<BillBoards> type({.typeName = "BillBoards",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "BillBoards",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "BillBoards_GUI.txt",
                                     .dialogName = "IDD_BillBoards",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void BillBoards::Init() {
  RegisterRender(11);
}

void BillBoards::Release() {
  UnregisterRender();
}
