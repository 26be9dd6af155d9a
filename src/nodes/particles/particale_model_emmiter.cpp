// The "ParticaleModelEmmiter" node type's descriptor and registrations.
#include "nodes/particles/particale_model_emmiter.h"

#include "scene/type_registry.h"

const NodeTypeInfo& ParticaleModelEmmiter::Type() {
  static const NodeType<ParticaleModelEmmiter> type({.typeName = "ParticaleModelEmmiter",
                                     .className = "GeomObj",
                                     .panelGroup = "Particals",
                                     .buttonCaption = "EMD Point",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "ParticaleModelEmmiter_GUI.txt",
                                     .dialogName = "IDD_ParticaleModelEmmiter",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void ParticaleModelEmmiter::Init() {
  RegisterRender(12);
  AddToIndex("ParticaleEmmiter");
}

void ParticaleModelEmmiter::Release() {
  UnregisterRender();
  RemoveFromIndex("ParticaleEmmiter");
}
