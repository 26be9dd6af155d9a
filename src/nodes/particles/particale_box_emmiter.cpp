// The "ParticaleBoxEmmiter" node type's descriptor and registrations.
#include "nodes/particles/particale_box_emmiter.h"

#include "scene/type_registry.h"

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
                                     .hasRotation = false});
  return type;
}

void ParticaleBoxEmmiter::Init() {
  RegisterRender(12);
  AddToIndex("ParticaleEmmiter");
}

void ParticaleBoxEmmiter::Release() {
  UnregisterRender();
  RemoveFromIndex("ParticaleEmmiter");
}
