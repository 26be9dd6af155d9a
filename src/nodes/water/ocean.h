// The "Ocean" node type: an animated wave surface. Each frame a 32 x 32
// wave field (wave_field.h) gives one 33 x 33 patch of 128 units, drawn
// 14 x 14 times around the viewer with different matrices (patches outside
// the view are skipped), shaded with the bump map, environment cube, planar
// reflection, foam and optional fog of the "Ocean" effect; without vertex
// shader 2.0 only the foam texture. Its values fade on commands. Depends on
// the scene core, the render caches and the water helpers beside it.
#pragma once

#include <cmath>
#include <memory>

#include "nodes/water/planar_reflection.h"
#include "nodes/water/water_bump.h"
#include "nodes/water/wave_field.h"
#include "render/texture_cache.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

constexpr int kOceanFades = 14;  // Height .. penaPow, then both colours' R, G, B

class Ocean : public SceneNode {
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
  void OnPlayStart() override;
  void OnPlayStop() override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void Release() override;

  // The corner of the patch the viewer stands in, less 64 (one half patch).
  static float TileOrigin(float camera) { return std::trunc(camera / 128) * 128 - 64; }
  // The world matrix of patch (a, b), a and b multiples of 128 from -896 to
  // 768, around the tile origin (tx, tz).
  Float4x4 PatchMatrix(float a, float b, float tx, float tz) const;
  // The faded value i (0..13); see kOceanFades.
  float& Faded(int i);

  FileValue Cubemap, foam;
  ColourValue Water_color{11 / 255.f, 26 / 255.f, 25 / 255.f, 1};
  ColourValue Env_color{107 / 255.f, 134 / 255.f, 159 / 255.f, 1};
  float Height = 0.25f, scale = 1.0f, Chopy = 0.4f, deltaX = -3.0f, deltaZ = 0.0f, OffsetY = 0.0f;
  float refPow = 1.0f, penaPow = 0.15f;
  bool UseFog = false;
  ColourValue fog_color{1, 1, 1, 1};
  float fog_distance = 50.0f, fog_begin = 25.0f;

  float targets[kOceanFades] = {}, rates[kOceanFades] = {}, saved[kOceanFades] = {};
  float savedAlpha[2] = {1, 1};
  double time = 0;
  float offX = 0, offZ = 0;
  WaveField waves;
  TextureRef foamTexture, bumpTexture, fresnel, cube;
  PlanarReflection reflection;
  std::unique_ptr<WaterBumpGenerator> bump;
  bool shaderPath = false;
  int vertexBuffer = -1, indexBuffer = -1;
  int patchesDrawn = 0;  // by the last Render (for tests and benchmarks)

 private:
  void FillVertices();
  void SetFade(int first, int count, const float* values, float seconds);
};
