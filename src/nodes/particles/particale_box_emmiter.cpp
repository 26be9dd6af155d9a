// The "ParticaleBoxEmmiter" node type's descriptor (everything else is the
// point emitter's, with the box spread of SpawnsInBox).
#include "nodes/particles/particale_box_emmiter.h"

#include "scene/type_registry.h"

// Built once on the first call. Properties() here finds ParticaleBoxEmmiter's own static set,
// defined in particale_emmiter.cpp over the point emitter's field table. hasScale is on because
// the scale sets the spawn box, while rotation stays off as for the point type.
const NodeTypeInfo& ParticaleBoxEmmiter::Type() {
  static const NodeType<ParticaleBoxEmmiter> type({.typeName = "ParticaleBoxEmmiter",
                                     .className = "GeomObj",
                                     .panelGroup = "Particals",
                                     .buttonCaption = "Box",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "ParticaleBoxEmmiter_GUI.txt",
                                     .dialogName = "IDD_ParticaleBoxEmmiter",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = true,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}
