// The "SFX" node type's descriptor and registrations.
#include "sound/sfx.h"

#include "scene/type_registry.h"

const NodeTypeInfo& SFX::Type() {
  static const NodeType<SFX> type({.typeName = "SFX",
                                     .className = "GeomObj",
                                     .panelGroup = "Sound",
                                     .buttonCaption = "SFX",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Sound_GUI.txt",
                                     .dialogName = "IDD_Sound",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void SFX::Init() {
  RegisterRender(0);
  AddToIndex("SFX");
}

void SFX::Release() {
  UnregisterRender();
  RemoveFromIndex("SFX");
}
