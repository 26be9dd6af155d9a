// CameraMarker: the marker mesh through the EMD cache, or a sphere; the
// camera types' editor keys and the turn that looks along the view.
#include "nodes/camera/camera_marker.h"

#include "platform/input_devices.h"
#include "render/render_device.h"
#include "scene/scene_services.h"
#include "scene/viewpoint.h"

bool CameraKeyPressed(const InputState& input, int key) { return input.KeyState(key, 1); }

Float4x4 RotationLookingAlong(const Viewpoint& view) {
  float d[3];
  ViewDirection(view, d);
  const Float3 eye{view.xc, view.yc, view.zc};
  Float4x4 look, inverse;
  if (!MatrixLookAtLH(eye, eye + Float3{d[0], d[1], d[2]}, {0, 1, 0}, look) || !MatrixInverse(look, inverse))
    return kIdentity4x4;  // straight up or down: no look-at matrix
  inverse.m[3][0] = inverse.m[3][1] = inverse.m[3][2] = 0;
  return inverse;
}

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
