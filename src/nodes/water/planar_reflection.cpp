// The planar reflection pass of the water types: mirrored view, oblique
// near plane, and the draw of the reflected geometry into its target.
#include "nodes/water/planar_reflection.h"

#include <cmath>
#include <vector>

#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

Float4x4 ReflectionAboutY(float height) {
  Float4x4 m = kIdentity4x4;
  m.m[1][1] = -1;
  m.m[3][1] = 2 * height;
  return m;
}

Float4x4 MirroredX(const Float4x4& projection) {
  Float4x4 m = projection;
  for (auto& row : m.m) row[0] = -row[0];
  return m;
}

bool ObliqueClipProjection(const Float4x4& view, const Float4x4& projection, float clipHeight, Float4x4& out) {
  out = projection;
  Float4x4 viewInverse, projectionInverse;
  if (!MatrixInverse(view, viewInverse) || !MatrixInverse(projection, projectionInverse)) return false;
  // The world plane (0, 1, 0, -h) in eye space: a point p of the eye space
  // lies on it when (p x viewInverse) . plane = 0, so the plane is
  // viewInverse x plane as a column.
  const float plane[4] = {0, 1, 0, -clipHeight};
  float c[4];
  for (int r = 0; r < 4; ++r) {
    c[r] = 0;
    for (int k = 0; k < 4; ++k) c[r] += viewInverse.m[r][k] * plane[k];
  }
  if (c[3] >= 0) return false;  // the eye is on the kept side
  // The corner of the view volume opposite the plane, back in eye space;
  // the new depth row puts the far plane through it.
  auto sign = [](float v) { return v > 0 ? 1.f : (v < 0 ? -1.f : 0.f); };
  const float corner[4] = {sign(c[0] * projection.m[0][0]), sign(c[1] * projection.m[1][1]), 1, 1};
  float q[4];
  for (int k = 0; k < 4; ++k) {
    q[k] = 0;
    for (int r = 0; r < 4; ++r) q[k] += corner[r] * projectionInverse.m[r][k];
  }
  float cq = c[0] * q[0] + c[1] * q[1] + c[2] * q[2] + c[3] * q[3];
  float wq = 0;
  for (int r = 0; r < 4; ++r) wq += q[r] * projection.m[r][3];
  if (std::fabs(cq) < 1e-20f) return false;
  const float a = wq / cq;
  for (int r = 0; r < 4; ++r) out.m[r][2] = a * c[r];
  return true;
}

bool PlanarReflection::Create(SceneServices& services) {
  TextureCache& textures = services.textures;
  target_ = textures.CreateRenderTarget(size, size, 3, kFmtA8R8G8B8, false).index;
  depth_ = textures.CreateRenderTarget(size, size, 5, kFmtD16, false).index;
  colourSurface_ = textures.GetSurface(target_, 0);
  depthSurface_ = textures.GetSurface(depth_, 0);
  return colourSurface_ != nullptr;
}

void PlanarReflection::Release() {
  if (colourSurface_ != nullptr) colourSurface_->Release(), colourSurface_ = nullptr;
  if (depthSurface_ != nullptr) depthSurface_->Release(), depthSurface_ = nullptr;
}

void PlanarReflection::Draw(Scene& scene, float planeHeight, float clipHeight, uint32_t clearColour) {
  SceneServices& services = scene.Services();
  RenderDevice& device = services.device;
  if (colourSurface_ == nullptr) return;
  const GpuViewport viewport = device.GetViewport();
  const Float4x4 view = device.GetView(), projection = device.GetProjection();

  services.textures.PushRenderTarget();
  device.SetRenderTarget(colourSurface_, depthSurface_);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsZEnable, 1);
  device.Clear(0, nullptr, kClearTarget | kClearZBuffer, clearColour, 1.f, 0);

  lastView_ = MatrixMultiply(ReflectionAboutY(planeHeight), view);
  Float4x4 clipped;
  ObliqueClipProjection(lastView_, projection, clipHeight, clipped);
  lastProjection_ = MirroredX(clipped);
  device.SetView(lastView_);
  device.SetProjection(lastProjection_);
  // The sky first, mirrored: then the picture is whole, and the water reads
  // its environment from the cube only where there is no sky box.
  for (const char* list : {"SkyBox", "ReflectedGeometry"})
    if (const std::vector<SceneNode*>* nodes = scene.Index().Find(list))
      for (size_t i = 0; i < nodes->size(); ++i) scene.RenderNodeNow((*nodes)[i], false);

  device.SetProjection(projection);
  device.SetView(view);
  services.textures.PopRenderTarget();
  device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}
