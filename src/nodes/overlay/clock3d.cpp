// The "Clock3D" node type's descriptor and registrations.
#include "nodes/overlay/clock3d.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Clock3D::Type() {
  static const NodeType<Clock3D> type({.typeName = "Clock3D",
                                     .className = "GeomObj",
                                     .panelGroup = "Screen Saver",
                                     .buttonCaption = "Clock3D",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Clock3D_GUI.txt",
                                     .dialogName = "IDD_Clock3D",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = true});
  return type;
}
