// The "ProjTexture" modifier type's descriptor and registrations.
#include "nodes/water/proj_texture.h"

#include "scene/type_registry.h"

const GfxTypeInfo& ProjTexture::Type() {
  static const GfxType<ProjTexture> type({.typeName = "ProjTexture",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_OceanProj_GUI.txt",
                                     .dialogName = "IDD_OceanProj"},
                                   {"Ocean"});
  return type;
}

void ProjTexture::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(11);
}

void ProjTexture::Release() {
  UnregisterRender();
}
