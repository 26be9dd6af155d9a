// The "TerraHide" modifier type's descriptor and registrations.
#include "nodes/terrain/terra_hide.h"

#include "scene/type_registry.h"

const GfxTypeInfo& TerraHide::Type() {
  static const GfxType<TerraHide> type({.typeName = "TerraHide",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraHide_GUI.txt",
                                     .dialogName = "IDD_TerraHide"},
                                   {"Terrain"});
  return type;
}

void TerraHide::Attach(SceneNode& node) {
  owner = &node;
}

void TerraHide::Release() {
}
