// The "Reflection" modifier type's descriptor and registrations.
#include "nodes/water/reflection.h"

#include "scene/scene.h"
#include "scene/type_registry.h"

const GfxTypeInfo& Reflection::Type() {
  static const GfxType<Reflection> type({.typeName = "Reflection",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_Reflection_GUI.txt",
                                     .dialogName = "IDD_Reflection"},
                                   {"Model", "Terrain", "ParticaleEmmiter", "ParticaleBoxEmmiter",
                                    "ParticaleModelEmmiter", "ParticaleModelBoxEmmiter",
                                    "BillBoards"});
  return type;
}

// Only an owner already in a scene is added; one attached without a scene stays out of the
// "ReflectedGeometry" list.
void Reflection::Attach(SceneNode& node) {
  owner = &node;
  if (Scene* scene = OwnerScene()) scene->Index().Add(owner, "ReflectedGeometry");
}

// Removes the owner from that list only when both a scene and an owner exist, matching the
// condition under which Attach added it.
void Reflection::Release() {
  Scene* scene = OwnerScene();
  if (scene != nullptr && owner != nullptr) scene->Index().Remove(owner, "ReflectedGeometry");
}
