// The "ParticaleEmmiter" node type: up to 400 textured particles spawned at
// the node in a cone around its +Y axis, flown, faded and drawn as
// camera-facing squares through the effect "Particals" from one dynamic
// vertex buffer refilled each frame: as point sprites where they show whole,
// as quads elsewhere. "ParticaleBoxEmmiter" derives from it. Depends
// on the scene core, the texture and effect caches and the geometry buffers.
#pragma once

#include <cstdint>

#include "nodes/light/light_marker.h"
#include "nodes/particles/buffer_slot.h"
#include "nodes/particles/particle_motion.h"
#include "nodes/particles/point_sprites.h"
#include "render/texture_cache.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

// One corner of a particle's quad as the effect reads it (44 bytes). A
// particle drawn as a point has one vertex, whose cornerX is the point's
// width in pixels, cornerY and cornerZ how much wider than the square it is
// along x and y (see point_sprites.h).
struct ParticleVertex {
  float cornerX, cornerY, cornerZ;  // from the corner template
  float x, y, z;                    // the particle's centre (world)
  uint32_t colour;                  // ARGB
  float u, v;
  float rotationSpeed;
  float halfSize;
};
static_assert(sizeof(ParticleVertex) == 44);

class ParticaleEmmiter : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position, turn and scale.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kAllParts); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts); }

  void Init() override;
  void LoadResources() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;

  // Loads TexName from the texture folder (shared) and keeps the reference.
  void LoadTexture();
  // Writes the live particles into the vertex buffer, in pool order: those
  // that show whole on the screen as points from its start (pointCount),
  // then the others as quads. visibleCount is then the number of particles
  // written.
  void FillVertexBuffer();
  const char* TechniqueName() const;
  const char* PointTechniqueName() const;
  // ARGB of a particle at its current age (the vertex colour).
  uint32_t ParticleColour(const Particle& p) const;

  // [SECTION] Properties, in their order
  FileValue TexName;
  ColourValue Color{1, 1, 1, 1};
  float Power = 1.0f;
  bool UseAlpha = false;
  bool UseFog = false;
  float fog_distance = 50.0f;
  float fog_begin = 25.0f;
  float Gravity = 0.0f;
  float TimeToSpawn = 0.75f;
  int NumPerSpawn = 5;
  float SpawnMinConus = 0.0f;
  float SpawnMaxConus = 180.0f;
  float WhenBlend = 1.0f;
  float InitSize = 0.55f;
  float FinalSize = 0.75f;
  float MinSpeed = 2.0f;
  float MaxSpeed = 3.0f;
  float MinTimeLife = 0.75f;
  float MaxTimeLife = 1.25f;
  float MinRotSpeed = 0.0f;
  float MaxRotSpeed = 0.0f;

  // [SECTION] State
  Particle particles[kParticlePoolSize];
  int aliveCount = 0;
  int visibleCount = 0;
  int pointCount = 0;
  float spawnTimer = 0;
  float time = 0;  // the effect's "fTime"
  TextureRef texture;
  float targetPower = 1, powerRate = 1;
  float targetColor[3] = {1, 1, 1};
  float colorRate[3] = {1, 1, 1};
  float savedPower = 1;
  ColourValue savedColor{1, 1, 1, 1};

 protected:
  // The box types spread the start inside the node's scale box.
  virtual bool SpawnsInBox() const { return false; }
  void SpawnBatch();
  void Draw();
  // The device's current view for point sprites; unusable without a device
  // or without the effect's point techniques.
  PointSpriteView SpriteView();

  BufferSlot vertexBuffer_;
  bool textureRequested_ = false;
  LightMarker helper_;
};
