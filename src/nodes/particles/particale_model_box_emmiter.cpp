// The "ParticaleModelBoxEmmiter" node type's descriptor (everything else is
// the model emitter's, with the box spread of SpawnsInBox).
#include "nodes/particles/particale_model_box_emmiter.h"

#include "scene/type_registry.h"

const NodeTypeInfo& ParticaleModelBoxEmmiter::Type() {
  // Built once on the first call. Like the model point type, it passes no property set; its values
  // go through the field table in ParticaleModelEmmiter's Save and Load. hasScale is on because
  // the scale sets the spawn box.
  static const NodeType<ParticaleModelBoxEmmiter> type({.typeName = "ParticaleModelBoxEmmiter",
                                     .className = "GeomObj",
                                     .panelGroup = "Particals",
                                     .buttonCaption = "EMD Box",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "ParticaleModelBoxEmmiter_GUI.txt",
                                     .dialogName = "IDD_ParticaleModelBoxEmmiter",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = true,
                                     .hasRotation = false});
  return type;
}
