// The "DOF" node type's descriptor and registrations.
#include "nodes/screen/dof.h"

#include "scene/type_registry.h"

const NodeTypeInfo& DOF::Type() {
  static const NodeType<DOF> type({.typeName = "DOF",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "DOF",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "PostEff_DOF_GUI.txt",
                                     .dialogName = "IDD_PostEff_DOF",
                                     .canCopy = false,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}
