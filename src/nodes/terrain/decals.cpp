// The "Decals" modifier type's descriptor and registrations.
#include "nodes/terrain/decals.h"

#include "scene/type_registry.h"

const GfxTypeInfo& Decals::Type() {
  static const GfxType<Decals> type({.typeName = "Decals",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraDecals_GUI.txt",
                                     .dialogName = "IDD_TerraDecals"},
                                   {"Terrain"});
  return type;
}

void Decals::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(11);
}

void Decals::Release() {
  UnregisterRender();
}
