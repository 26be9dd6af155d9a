// EmdMesh: one loaded EMD file on the GPU. Parses the file (memory or disk),
// de-duplicates corners into one 64-byte-vertex buffer per object and one
// 16-bit index buffer per face group (the geometry buffers it is given),
// loads the materials' textures (its texture cache), keeps bounds and an
// instance transform, and draws with an effect (its effect cache) or through
// the fixed-function pipeline. A skeleton is posed by an attached AnimController.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/emd_data.h"
#include "model/emd_geometry.h"
#include "base/vector_math.h"
#include "render/effect_cache.h"
#include "render/render_services.h"
#include "render/texture_cache.h"

class AnimController;

struct EmdMeshMaterial {
  int textureCount = 0;
  TextureRef textures[kEmdMaxTextures];  // index -1: nothing bound on that stage
  int wrapU = 1, wrapV = 1;              // 1 WRAP, 0 MIRROR
};

struct EmdMeshBone {
  char name[128] = {};
  int parent = -1;
  Float4x4 bind = kIdentity4x4;
  Float4x4 inverseBind = kIdentity4x4;
  Float4x4 state = kIdentity4x4;  // animation state
};

struct EmdMeshLocator {
  char name[128] = {};
  int bone = -1;
  Float4x4 matrix = kIdentity4x4;    // in model space, bind pose
  Float4x4 relative = kIdentity4x4;
};

struct EmdMeshFaceGroup {
  int faceCount = 0;
  int material = -1;
  std::vector<int32_t> vertexIndices, normalIndices;
  std::vector<std::vector<int32_t>> texCoordIndices;
  int indexBuffer = -1;
  // Drawn in RenderFixed's second phase: the base texture of the group's
  // material is a ".tga" (the format the art uses for cut-out alpha).
  bool transparent = false;
};

struct EmdMeshObject {
  std::string name;
  std::vector<EmdVertex> vertices;
  std::vector<std::vector<EmdCornerKey>> keys;  // per source vertex
  std::vector<EmdMeshFaceGroup> faceGroups;
  int vertexBuffer = -1;
  int gpuVertexCount = 0;
  // A copy of the buffer's contents and the source vertex of each entry, for
  // rewriting positions of vertex-animated objects.
  std::vector<EmdGpuVertex> gpuVertices;
  std::vector<uint32_t> sourceOf;
  Float3 max, min, centre;
  float radius = 0;
};

class EmdMesh {
 public:
  // The mesh's buffers, textures and effects live in render's caches and
  // it draws on render's device; render outlives the mesh.
  explicit EmdMesh(RenderServices& render) : render_(&render) {}
  EmdMesh(const EmdMesh&) = delete;
  EmdMesh& operator=(const EmdMesh&) = delete;
  EmdMesh(EmdMesh&&) = default;
  EmdMesh& operator=(EmdMesh&&) = default;

  // Parses bytes[0, size) or, when bytes is null, the whole file at path;
  // path's folder is where textures are looked for first. False (the mesh
  // empty, error saying why) for a missing or broken file, an unknown
  // version, or an object too big for 16-bit indices.
  bool Load(const char* path, const uint8_t* bytes = nullptr, size_t size = 0);
  bool Loaded() const { return loaded_; }
  const std::string& LastError() const { return error_; }

  // Draws every face group (onlyMaterial false) or those of one material.
  void Render(const EffectRef& effect, const char* technique, bool onlyMaterial, int material);
  // Advances the controller by time seconds and poses: the palette goes to
  // the effect as "Bones" (when the effect is valid), vertex-animated objects
  // get their positions rewritten. Nothing without a controller.
  void UpdateSkin(const EffectRef& effect, float time = 0.f);
  // Draws without an effect (the editor's marker meshes).
  void RenderFixed();

  // [SECTION] Instance transform
  void SetPosition(float x, float y, float z);
  void Move(float dx, float dy, float dz);
  void SetRotation(const Float4x4& rotation);
  void SetScale(float sx, float sy, float sz);  // 0 means 1
  void SetHeight(float h);
  float ScaleForWidth(float w) const;
  float ScaleForDepth(float d) const;
  void UpdateWorld();
  // The model node copies these into its own state and back.
  void SetCentring(const Float4x4& centring) { centring_ = centring; }
  void SetWorld(const Float4x4& world) { world_ = world; }
  const Float4x4& GetCentring() const { return centring_; }
  const Float4x4& GetRotation() const { return rotation_; }
  const Float4x4& GetWorld() const { return world_; }
  Float3 GetPosition() const { return position_; }
  Float3 GetScale() const { return scale_; }
  Float3 GetHalfExtents() const { return halfExtents_; }
  float GetRadiusFactor() const { return radiusFactor_; }

  // [SECTION] Box and state
  // Whole-model box: max x, y, z then min x, y, z.
  const float* GetBox() const { return box_; }
  int GetObjectCount() const { return int(objects_.size()); }
  const EmdMeshObject& Object(int i) const { return objects_[size_t(i)]; }
  int GetMaterialCount() const { return int(materials_.size()); }
  const EmdMeshMaterial& Material(int i) const { return materials_[size_t(i)]; }
  int GetBoneCount() const { return int(bones_.size()); }
  const EmdMeshBone& Bone(int i) const { return bones_[size_t(i)]; }
  int GetLocatorCount() const { return int(locators_.size()); }
  const EmdMeshLocator& Locator(int i) const { return locators_[size_t(i)]; }
  const std::vector<Float4x4>& Palette() const { return palette_; }
  void SetTexturing(bool texturing) { texturing_ = texturing; }
  bool Texturing() const { return texturing_; }
  // Whether every diffuse map (stage 0) a Render with these arguments reads
  // is without alpha, the white an empty stage reads included: with full
  // power and an opaque material colour its pixels then come out opaque.
  bool DiffuseMapsOpaque(bool onlyMaterial, int material) const;
  void SetAlphaRef(uint32_t value) { alphaRef_ = value; }
  uint32_t AlphaRef() const { return alphaRef_; }
  // Set by the model node while it draws at reduced opacity.
  void SetBlend(bool blend) { blend_ = blend; }
  void SetAlphaOverride(bool alphaOverride) { alphaOverride_ = alphaOverride; }
  bool Blend() const { return blend_; }
  bool AlphaOverride() const { return alphaOverride_; }

  // [SECTION] Animation and locators
  // Attaches controller (null detaches) and hands it the bind matrices of as
  // many bones as both have.
  void SetAnimationController(AnimController* controller);
  AnimController* GetAnimationController() const { return controller_; }
  int FindLocator(const char* name) const;  // ignoring case; -1 if none
  // The locator in world space (identity for an invalid index).
  Float4x4 GetLocatorMatrix(int index);

 private:
  bool Build(const char* path, const EmdFile& file);
  void LoadTextures(const char* folder, const EmdFile& file);
  void ComputeBounds();
  void ResetTransform();
  void UpdateCentring();
  void BindMaterial(int material);
  bool PoseVisible();
  bool EffectValid(const EffectRef& effect) const;

  RenderServices* render_;
  bool loaded_ = false;
  std::string error_;
  std::vector<int> spareVertexBuffers_, spareIndexBuffers_;  // slots of an earlier load
  std::vector<EmdMeshMaterial> materials_;
  std::vector<EmdMeshBone> bones_;
  std::vector<EmdMeshLocator> locators_;
  std::vector<EmdMeshObject> objects_;
  std::vector<Float4x4> palette_;
  AnimController* controller_ = nullptr;
  bool texturing_ = true;
  uint32_t alphaRef_ = 0;
  bool blend_ = false;
  bool alphaOverride_ = false;

  Float3 position_;
  Float4x4 rotation_ = kIdentity4x4;
  Float3 scale_{1, 1, 1};
  Float4x4 centring_ = kIdentity4x4;
  Float4x4 world_ = kIdentity4x4;
  float box_[6] = {};  // max x, y, z, min x, y, z
  Float3 halfExtents_;
  float radiusFactor_ = 0;
};
