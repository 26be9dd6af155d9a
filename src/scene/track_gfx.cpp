// The "Track" modifier type's descriptor and registrations.
#include "scene/track_gfx.h"

#include "scene/type_registry.h"

const GfxTypeInfo& TrackGfx::Type() {
  // Built once on first call and shared by every TrackGfx through GetTypeInfo.
  static const GfxType<TrackGfx> type({.typeName = "Track",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_Track_GUI.txt",
                                     .dialogName = "IDD_GFXTrack"},
                                   {"Model", "PointLight", "ParticaleEmmiter",
                                    "ParticaleBoxEmmiter", "ParticaleModelEmmiter",
                                    "ParticaleModelBoxEmmiter", "SFX", "BillBoards", "Clock3D",
                                    "Flare"});
  return type;
}

void TrackGfx::Attach(SceneNode& node) {
  // owner must be set first, because RegisterRender reaches the scene through it.
  owner = &node;
  RegisterRender(1);
}

void TrackGfx::Release() {
  // Removes the Render entry that Attach registered on layer 1.
  UnregisterRender();
}
