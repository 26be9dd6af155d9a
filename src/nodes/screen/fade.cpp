// The "Fade" node type's descriptor and registrations.
#include "nodes/screen/fade.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Fade::Type() {
  static const NodeType<Fade> type({.typeName = "Fade",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "Fade",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Fade_GUI.txt",
                                     .dialogName = "IDD_Fade",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Fade::Init() {
  RegisterRender(22);
}

void Fade::Release() {
  UnregisterRender();
}
