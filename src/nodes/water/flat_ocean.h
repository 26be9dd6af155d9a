// The "FlatOcean" node type: a large flat water plane that follows the
// viewer in steps of 512 units, shaded with an animated bump map, the
// planar reflection of the sky box and of the nodes marked "Reflection"
// (the environment cube where these leave the mirror empty) and a fresnel
// term (the curve of the fresnel ramp it loads, computed in the effect).
// Without vertex shader 2.0 it draws only its foam texture. Depends on the
// scene core, the render caches and the water helpers beside it.
#pragma once

#include <memory>

#include "nodes/water/planar_reflection.h"
#include "nodes/water/water_bump.h"
#include "render/texture_cache.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class FlatOcean : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  // Each owns its render targets and bump generator; the type is not copied.
  static constexpr bool kCloneable = false;
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The sea is not moved by hand: no gizmo.
  void PlaceManipulator() override { SwitchGizmoOff(*this); }
  void Init() override;
  void LoadResources() override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void Release() override;

  // The plane mesh's corner for a viewer at (x, z): the grid of 512 the
  // viewer stands in, less 3584 (the mesh reaches 4096 beyond it).
  static void PlaneOrigin(float cameraX, float cameraZ, float& x, float& z);

  FileValue Cubemap;
  ColourValue Water_color{0.07f, 0.57f, 0.86f, 1.0f};
  bool Transparency = false;
  float Power = 1.0f;
  float freshnelK = 1.0f;
  float bump_scale = 1.0f;
  float bump_speed = 1.27f;
  float Falloff = 0.607f;
  int Octaves = 8;

  TextureRef foam, fresnel, cube;
  PlanarReflection reflection;
  std::unique_ptr<WaterBumpGenerator> bump;  // only on the shader path
  bool shaderPath = false;
  int vertexBuffer = -1, indexBuffer = -1;
};
