// The "ParticaleModelBoxEmmiter" node type's descriptor and registrations.
#include "nodes/particles/particale_model_box_emmiter.h"

#include "scene/type_registry.h"

const NodeTypeInfo& ParticaleModelBoxEmmiter::Type() {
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

void ParticaleModelBoxEmmiter::Init() {
  RegisterRender(12);
  AddToIndex("ParticaleEmmiter");
}

void ParticaleModelBoxEmmiter::Release() {
  UnregisterRender();
  RemoveFromIndex("ParticaleEmmiter");
}
