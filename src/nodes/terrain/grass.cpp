// The "Grass" modifier type's descriptor and registrations.
#include "nodes/terrain/grass.h"

#include "scene/type_registry.h"

const GfxTypeInfo& Grass::Type() {
  static const GfxType<Grass> type({.typeName = "Grass",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraGrass_GUI.txt",
                                     .dialogName = "IDD_TerraGrass"},
                                   {"Terrain"});
  return type;
}

void Grass::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(11);
}

void Grass::Release() {
  UnregisterRender();
}
