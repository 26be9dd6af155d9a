// The "Glow" node type's descriptor and registrations.
#include "nodes/screen/glow.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Glow::Type() {
  static const NodeType<Glow> type({.typeName = "Glow",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "Glow",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "PostEff_Glow_GUI.txt",
                                     .dialogName = "IDD_PostEff_Glow",
                                     .canCopy = false,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}
