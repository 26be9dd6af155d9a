// The light nodes' editor marker: load and draw.
#include "nodes/light/light_marker.h"

#include "model/model_folders.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

void LightMarker::Load(const SceneNode& node, const char* fileName) {
  mesh_ = node.Services().meshes.Load(fileName, kEditorMeshFolder, true);
}

void LightMarker::Draw(const SceneNode& node) {
  Scene* scene = node.GetScene();
  if (scene == nullptr || scene->IsPlaying() || (!node.selected && !scene->showAllHelpers)) return;
  EmdMesh* mesh = scene->Services().meshes.Mesh(mesh_);
  if (mesh == nullptr || !mesh->Loaded()) return;
  // The mesh is shared by every light of the type: place it for this one.
  mesh->SetScale(1, 1, 1);
  mesh->SetRotation(node.rotation);
  mesh->SetPosition(node.position[0], node.position[1], node.position[2]);
  mesh->UpdateWorld();
  mesh->SetAlphaRef(100);
  // Markers show in their own colours, whatever lights the scene has.
  RenderDevice& device = scene->Services().device;
  uint32_t lighting = 0;
  device.GetRenderState(kRsLighting, &lighting);
  device.SetRenderState(kRsLighting, 0);
  mesh->RenderFixed();
  device.SetRenderState(kRsLighting, lighting);
}
