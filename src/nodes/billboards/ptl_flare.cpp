// The "PtL Flare" modifier type's descriptor and registrations.
#include "nodes/billboards/ptl_flare.h"

#include "scene/type_registry.h"

const GfxTypeInfo& PtLFlare::Type() {
  static const GfxType<PtLFlare> type({.typeName = "PtL Flare",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_PL_Flare_GUI.txt",
                                     .dialogName = "IDD_PL_Flare"},
                                   {"PointLight"});
  return type;
}

void PtLFlare::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(12);
}

void PtLFlare::Release() {
  UnregisterRender();
}
