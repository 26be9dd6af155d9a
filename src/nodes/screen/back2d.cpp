// The "Back2D" node type's descriptor and registrations.
#include "nodes/screen/back2d.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Back2D::Type() {
  static const NodeType<Back2D> type({.typeName = "Back2D",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "Back2D",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Back2D_GUI.txt",
                                     .dialogName = "IDD_Back2D",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Back2D::Init() {
  RegisterRender(-14);
}

void Back2D::Release() {
  UnregisterRender();
}
