// The "ParticaleEmmiter" node type's descriptor and registrations.
#include "nodes/particles/particale_emmiter.h"

#include "scene/type_registry.h"

const NodeTypeInfo& ParticaleEmmiter::Type() {
  static const NodeType<ParticaleEmmiter> type({.typeName = "ParticaleEmmiter",
                                     .className = "GeomObj",
                                     .panelGroup = "Particals",
                                     .buttonCaption = "Point",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "ParticaleEmmiter_GUI.txt",
                                     .dialogName = "IDD_ParticaleEmmiter",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void ParticaleEmmiter::Init() {
  RegisterRender(12);
  AddToIndex("ParticaleEmmiter");
}

void ParticaleEmmiter::Release() {
  UnregisterRender();
  RemoveFromIndex("ParticaleEmmiter");
}
