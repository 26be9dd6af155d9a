// The "Attach" modifier type's descriptor and registrations.
#include "scene/attach_gfx.h"

#include "scene/type_registry.h"

// Built once, on the first call, as a function-local static, so every GetTypeInfo call returns the
// same descriptor.
const GfxTypeInfo& AttachGfx::Type() {
  // The first braces give the type's name, GUI file and dialog; the second lists type names as its
  // registrations.
  static const GfxType<AttachGfx> type({.typeName = "Attach",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_Attach_GUI.txt",
                                     .dialogName = "IDD_GFXAttach"},
                                   {"Model", "PointLight", "ParticaleEmmiter",
                                    "ParticaleBoxEmmiter", "ParticaleModelEmmiter",
                                    "ParticaleModelBoxEmmiter", "SFX", "BillBoards", "StaticCamera",
                                    "Clock3D", "Flare"});
  return type;
}

void AttachGfx::Attach(SceneNode& node) {
  // Attach only records the node: nothing is allocated here, so Release has nothing to free.
  owner = &node;
}

void AttachGfx::Release() {
}
