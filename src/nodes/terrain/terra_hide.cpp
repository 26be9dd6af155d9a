// The "TerraHide" modifier type: its descriptor, and the owner's renderSuppressed flag, which the
// render queue honours for every entry of the node itself but not for its modifiers' entries.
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
  owner->renderSuppressed = true;
}

void TerraHide::Release() {
  if (owner != nullptr) owner->renderSuppressed = false;
}
