// The "Model" node type's descriptor and registrations.
#include "nodes/model/model.h"

#include "scene/render_queue.h"
#include "scene/type_registry.h"

const NodeTypeInfo& Model::Type() {
  static const NodeType<Model> type({.typeName = "Model",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "Model",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Model_GUI.txt",
                                     .dialogName = "IDD_EMD",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = true,
                                     .hasRotation = false});
  return type;
}

void Model::Init() {
  RegisterRender(0);
  RegisterRenderEntry(static_cast<NodeRenderEntry>(&Model::RenderDepthMask), kDepthMaskLayer);
  AddToIndex("Model");
}

void Model::Release() {
  UnregisterRender();
  UnregisterRenderEntry(static_cast<NodeRenderEntry>(&Model::RenderDepthMask));
  RemoveFromIndex("Model");
}

// The mesh's locators come with the mesh; until then a model has none.
int Model::FindLocator(const char* name) const {
  (void)name;
  return -1;
}
int Model::LocatorCount() const { return 0; }
const char* Model::LocatorName(int index) const {
  (void)index;
  return nullptr;
}
bool Model::LocatorWorldMatrix(int index, Matrix4& out) {
  (void)index;
  (void)out;
  return false;
}
