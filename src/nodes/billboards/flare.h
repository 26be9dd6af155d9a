// The "Flare" node type: a glow with lens-flare ghosts at the node's
// position, drawn in screen space while the point lies within 35 degrees of
// the view direction, larger near the centre, and dimmed by how much of its
// occluder mesh the scene hides (occlusion queries read one frame late).
// "Sun" derives from it. Depends on the scene core, the texture and mesh
// caches, the geometry buffers and the render device's queries.
#pragma once

#include <cstdint>

#include "model/emd_cache.h"
#include "nodes/billboards/occlusion_pairs.h"
#include "nodes/particles/buffer_slot.h"
#include "render/texture_cache.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

// One ghost of the flare: where it sits on the line through the screen's
// centre (a factor of the light's distance from it), its texture, size and colour.
struct FlareElement {
  float distance;
  int texture;
  float size;
  int r, g, b;
};

constexpr int kFlareTextureCount = 4;
constexpr int kFlareElementCount = 6;

class Flare : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: its position.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart); }

  void Init() override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;

  // The light's point in the world for this frame and the view it is seen
  // through: the node's position and the device's view (the Sun: 350 units
  // from the camera along its axis, which is what the view without its
  // translation shows of the direction).
  virtual void LightPoint(Float3& world, Float4x4& view) const;
  // The main glow's size for an angle off the view direction (degrees).
  float GlowSize(float angle) const;

  // [SECTION] Fields
  ColourValue color{230.0f / 255, 180.0f / 255, 55.0f / 255, 1.0f};
  float pow = 1.0f;
  float SizeMin = 0.35f;
  float SizeMax = 0.75f;
  float fadeAngle = 22.0f, maxAngle = 35.0f, currentAngle = 0;
  FlareElement elements[kFlareElementCount] = {{-0.75f, 3, 0.12f, 50, 30, 5},  {-0.25f, 2, 0.17f, 128, 50, 50},
                                               {0.05f, 1, 0.21f, 64, 25, 25},  {0.5f, 2, 0.17f, 128, 50, 50},
                                               {0.65f, 3, 0.12f, 60, 30, 60},  {0.95f, 1, 0.15f, 50, 20, 35}};
  TextureRef textures[kFlareTextureCount];
  OcclusionPairs occlusion;
  // Fades: targets and rates of R, G, B and pow; what play start saw.
  float target[4] = {0, 0, 0, 1}, rate[4] = {1, 1, 1, 1};
  ColourValue savedColor;
  float savedPow = 1;
  // The intensity of the last drawing (pow x the visible fraction).
  float lastIntensity = 0;
  bool drawnLastFrame = false;

 protected:
  virtual const char* HelperMesh() const { return "sphere.EMD"; }
  virtual float OccluderScale() const { return 1.1f; }

  EmdRef mesh_;
  BufferSlot quad_;  // four screen vertices
};
