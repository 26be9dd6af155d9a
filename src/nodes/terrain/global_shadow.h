// The "GlobalShadow" modifier type: a terrain-shaped mesh drawn over the ground (layer 1) with a
// shadow picture that darkens it. The picture is the terrain's own shadow under the scene's
// first direction light, found by marching from each grid point toward the light over the
// heights; it is made again only when the light turns or the terrain's geometry is rebuilt.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vector_math.h"
#include "render/texture_cache.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class Terrain;

constexpr int kGlobalShadowSize = 1024;
constexpr float kGlobalShadowDarkness = 0.55f;  // what a shadowed point keeps of its light

class GlobalShadow : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  int Render(int unused, int order) override;
  void Release() override;
  // Nothing of it stands in the view: the gizmo is hidden while it is selected.
  void PlaceManipulator() override {
    if (manipulator != nullptr) manipulator->enabled = false;
  }

  // The light's direction the picture is made for: the first DirectionLight's, or a sun from
  // the upper left when the scene has none.
  Float3 LightDirection() const;
  // Per grid point: 1 lit, kGlobalShadowDarkness when the terrain stands between it and the light.
  void ComputeShadow(const Float3& direction);
  // The terrain's triangles; once the picture is made, only those of quads it darkens.
  void BuildMesh();
  Terrain* Ground() const;

  TextureRef targets[2];
  TextureRef depthTarget;
  int32_t vertexBuffer = -1;
  uint32_t capacity = 0;
  int32_t triangleCount = 0;
  std::vector<float> light;  // per grid point, row by row
  int32_t lightX = 0, lightZ = 0;

 private:
  Float3 madeFor_{0, 0, 0};
  bool made_ = false;
  uint32_t version_ = 0;  // of the terrain's geometry the picture was made for
};
