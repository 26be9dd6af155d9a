// The "Terrain" node type's descriptor and registrations.
#include "nodes/terrain/terrain.h"

#include "scene/render_queue.h"
#include "scene/type_registry.h"

const NodeTypeInfo& Terrain::Type() {
  static const NodeType<Terrain> type({.typeName = "Terrain",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "Terrain",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Terra_GUI.txt",
                                     .dialogName = "IDD_Terra",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = true,
                                     .hasRotation = true});
  return type;
}

void Terrain::Init() {
  RegisterRender(0);
  RegisterRenderEntry(static_cast<NodeRenderEntry>(&Terrain::RenderDepthMask), kDepthMaskLayer);
}

void Terrain::Release() {
  UnregisterRender();
  UnregisterRenderEntry(static_cast<NodeRenderEntry>(&Terrain::RenderDepthMask));
}
