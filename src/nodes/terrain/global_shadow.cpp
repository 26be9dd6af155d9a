// The "GlobalShadow" modifier type's descriptor and registrations.
#include "nodes/terrain/global_shadow.h"

#include "scene/type_registry.h"

const GfxTypeInfo& GlobalShadow::Type() {
  static const GfxType<GlobalShadow> type({.typeName = "GlobalShadow",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraGlShadow_GUI.txt",
                                     .dialogName = "IDD_TGlShadow"},
                                   {"Terrain"});
  return type;
}

void GlobalShadow::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(1);
}

void GlobalShadow::Release() {
  UnregisterRender();
}
