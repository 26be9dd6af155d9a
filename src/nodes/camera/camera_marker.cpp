// CameraMarker: the marker mesh through the EMD cache, or a sphere.
#include "nodes/camera/camera_marker.h"

#include "render/render_device.h"
#include "scene/scene_services.h"

void CameraMarker::Draw(SceneServices& services, const Float3& position, const Float4x4& rotation, float height,
                        uint32_t colour) {
  RenderDevice& device = services.device;
  if (!device.HasDevice()) return;
  EmdCache& cache = services.meshes;
  if (!tried_) {
    tried_ = true;
    mesh_ = cache.Load("camera.EMD", "Data/Editor/Meshes/", true);
  }
  if (!cache.Loaded(mesh_)) {
    device.DrawHelperSphere(position.x, position.y, position.z, 0.3f, colour);
    return;
  }
  cache.SetPosition(mesh_, position.x, position.y, position.z);
  cache.SetRotation(mesh_, rotation);
  cache.SetHeight(mesh_, height > 0 ? height : 1.0f);
  cache.UpdateWorld(mesh_);
  cache.RenderFixed(mesh_);
}
