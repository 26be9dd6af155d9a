/*
 * Turns an EMD file into device buffers and textures and draws it, with an instance transform and
 * optional skeletal animation. Load resets the mesh and parses the file. Build then computes all
 * geometry before touching the device, loads textures, copies bones and locators, fills one vertex
 * buffer per object and one index buffer per face group, and finishes with bounds and transform.
 * The box in box_ feeds UpdateCentring, whose centring_ combines with rotation_ and position_ into
 * world_ and the locator matrices. UpdateSkin fills the shared effect's bone palette and, with a
 * controller, rewrites vertex positions; Render draws through an effect, and RenderFixed draws
 * opaque groups, then transparent ones.
 */
#include "model/emd_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/anim_controller.h"
#include "model/model_folders.h"
#include "render/texture_loader.h"
#include "media/media_pack.h"
#include "platform/file_io.h"
#include "base/fixed_text.h"

namespace {

// Scale used for a zero extent by SetHeight and ScaleForWidth/Depth.
constexpr float kZeroExtentScale = 0.019996f;

// Case-insensitive suffix test: "a.TGA" ends with ".tga".
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && EqualsNoCase(text.c_str() + text.size() - n, suffix);
}

// The folder part of a path, with its separator ("" for a bare name).
std::string FolderOf(const char* path) {
  std::string p = path ? path : "";
  // Either separator counts, so "dir\\sub/x.emd" gives "dir\\sub/", and a null path gives "".
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

// Pops the most recently added spare slot, or gives -1 when none is left; the result goes straight
// to the create calls as the slot to fill.
int TakeSpare(std::vector<int>& spares) {
  if (spares.empty()) return -1;
  const int handle = spares.back();
  spares.pop_back();
  return handle;
}

// A wrap flag of 0 selects mirror addressing; any other value selects wrap.
uint32_t Addressing(int flag) { return flag == 0 ? kTaddMirror : kTaddWrap; }

}  // namespace

bool EmdMesh::Load(const char* path, const uint8_t* bytes, size_t size) {
  // Buffer slots of an earlier load are reused, so loading again (a retry,
  // a tool loading many files) does not pile up buffers.
  std::vector<int> spareVertexBuffers = std::move(spareVertexBuffers_), spareIndexBuffers = std::move(spareIndexBuffers_);
  // Every buffer handle the previous load held goes onto the spare lists before the reset below
  // clears objects_.
  for (const EmdMeshObject& object : objects_) {
    if (object.vertexBuffer >= 0) spareVertexBuffers.push_back(object.vertexBuffer);
    for (const EmdMeshFaceGroup& group : object.faceGroups)
      if (group.indexBuffer >= 0) spareIndexBuffers.push_back(group.indexBuffer);
  }
  *this = EmdMesh(*render_);
  spareVertexBuffers_ = std::move(spareVertexBuffers);
  spareIndexBuffers_ = std::move(spareIndexBuffers);
  EmdFile file;
  std::vector<uint8_t> read;
  // With no bytes given, the file at path is read into read, which stays alive until parsing and
  // building are done.
  if (!bytes) {
    if (!path || !ReadWholeFile(path, read)) {
      error_ = "cannot read the file";
      return false;
    }
    bytes = read.data();
    size = read.size();
  }
  if (!ParseEmd(bytes, size, file, error_)) return false;
  // Build can only fail in its geometry pass, before it takes any slot or texture, so a second
  // reset keeps the error and the spare lists unchanged.
  if (!Build(path, file)) {
    std::string error = std::move(error_);
    std::vector<int> spareVertexBuffers = std::move(spareVertexBuffers_), spareIndexBuffers = std::move(spareIndexBuffers_);
    *this = EmdMesh(*render_);
    error_ = std::move(error);
    spareVertexBuffers_ = std::move(spareVertexBuffers);
    spareIndexBuffers_ = std::move(spareIndexBuffers);
    return false;
  }
  // Render and RenderFixed draw nothing until this is set.
  loaded_ = true;
  return true;
}

bool EmdMesh::EffectValid(const EffectRef& effect) const {
  // The effect's index must lie within the effect cache's count.
  return effect.index >= 0 && effect.index < render_->effects.Count();
}

bool EmdMesh::Build(const char* path, const EmdFile& file) {
  // Geometry first: a file we refuse must not leave buffers or textures behind.
  std::vector<EmdObjectGeometry> geometry(file.objects.size());
  for (size_t i = 0; i < file.objects.size(); ++i) {
    std::string message;
    if (!BuildEmdGeometry(file.objects[i], int(file.bones.size()), geometry[i], message)) {
      error_ = message;
      return false;
    }
  }

  // Textures are looked up first beside the model file; see LoadTextures for the fallback.
  LoadTextures(FolderOf(path).c_str(), file);

  bones_.resize(file.bones.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    const EmdBone& source = file.bones[i];
    EmdMeshBone& bone = bones_[i];
    CopyText(bone.name, source.name.c_str());
    bone.parent = source.parent;
    bone.bind = EmdBindMatrix(source.rotation, source.position);
    // When the bind matrix cannot be inverted, identity is used in its place.
    if (!MatrixInverse(bone.bind, bone.inverseBind)) bone.inverseBind = kIdentity4x4;
  }
  // One palette entry per bone, starting at identity, so the bind pose holds until UpdateSkin
  // poses it.
  palette_.assign(bones_.size(), kIdentity4x4);

  locators_.resize(file.locators.size());
  for (size_t i = 0; i < locators_.size(); ++i) {
    const EmdLocator& source = file.locators[i];
    CopyText(locators_[i].name, source.name.c_str());
    locators_[i].bone = source.bone;
    // A locator keeps its own matrix and bone index; GetLocatorMatrix combines them with the pose
    // and the instance transform.
    locators_[i].matrix = EmdBindMatrix(source.rotation, source.position);
  }

  GeometryBuffers& buffers = render_->geometry;
  objects_.resize(file.objects.size());
  for (size_t i = 0; i < objects_.size(); ++i) {
    const EmdObject& source = file.objects[i];
    EmdObjectGeometry& built = geometry[i];
    EmdMeshObject& object = objects_[i];
    object.name = source.name;
    // The source vertices stay for ComputeBounds, and sourceOf maps each GPU vertex back to its
    // source vertex so UpdateSkin can re-pose it.
    object.vertices = source.vertices;
    object.keys = std::move(built.keys);
    object.gpuVertexCount = int(built.vertices.size());
    object.gpuVertices = std::move(built.vertices);
    object.sourceOf = std::move(built.sourceOf);
    if (object.gpuVertexCount > 0) {
      object.vertexBuffer = TakeSpare(spareVertexBuffers_);
      // The CPU copy in gpuVertices is kept after upload, because UpdateSkin rewrites its
      // positions and uploads the whole array again.
      buffers.CreateVertexBuffer(object.vertexBuffer, FormatSkinned, uint32_t(object.gpuVertexCount));
      if (void* to = buffers.Lock(object.vertexBuffer)) {
        std::memcpy(to, object.gpuVertices.data(), object.gpuVertices.size() * sizeof(EmdGpuVertex));
        buffers.Unlock(object.vertexBuffer);
      }
    }
    object.faceGroups.resize(source.faceGroups.size());
    for (size_t g = 0; g < source.faceGroups.size(); ++g) {
      const EmdFaceGroup& from = source.faceGroups[g];
      EmdMeshFaceGroup& group = object.faceGroups[g];
      group.faceCount = int(from.FaceCount());
      group.material = from.material;
      group.vertexIndices = from.vertexIndices;
      group.normalIndices = from.normalIndices;
      group.texCoordIndices = from.texCoordIndices;
      // A group counts as transparent when its material's first texture name ends in ".tga"; a
      // material index out of range leaves the flag as it was.
      if (group.material >= 0 && size_t(group.material) < file.materials.size()) {
        const std::vector<std::string>& textures = file.materials[size_t(group.material)].textures;
        group.transparent = !textures.empty() && EndsWithNoCase(textures[0], ".tga");
      }
      const std::vector<uint16_t>& indices = built.indices[g];
      // A group whose index list is empty gets no index buffer.
      if (indices.empty()) continue;
      group.indexBuffer = TakeSpare(spareIndexBuffers_);
      buffers.CreateIndexBuffer(group.indexBuffer, uint32_t(indices.size()));
      if (void* to = buffers.LockIndices(group.indexBuffer)) {
        std::memcpy(to, indices.data(), indices.size() * sizeof(uint16_t));
        buffers.UnlockIndices(group.indexBuffer);
      }
    }
  }
  // Bounds come before ResetTransform, because UpdateCentring reads box_.
  ComputeBounds();
  ResetTransform();
  return true;
}

// Each material keeps at most kEmdMaxTextures texture slots; an empty name leaves its slot as it
// was.
void EmdMesh::LoadTextures(const char* folder, const EmdFile& file) {
  TextureCache& cache = render_->textures;
  materials_.resize(file.materials.size());
  for (size_t i = 0; i < materials_.size(); ++i) {
    const EmdMaterial& source = file.materials[i];
    EmdMeshMaterial& material = materials_[i];
    material.wrapU = source.wrapU;
    material.wrapV = source.wrapV;
    material.textureCount = int(std::min<size_t>(source.textures.size(), kEmdMaxTextures));
    for (int t = 0; t < material.textureCount; ++t) {
      const char* name = source.textures[size_t(t)].c_str();
      if (name[0] == '\0') continue;
      TextureRef ref;
      {
        MediaPack::ProbeScope firstPlace;  // a miss here is looked for in the second place
        ref = cache.Load(name, folder, true);
      }
      // A texture missing beside the model is tried again in kTextureFolder.
      if (!cache.IsLoaded(ref.index)) ref = cache.Load(name, kTextureFolder, true);
      // If neither place had the texture, the index becomes -1, and BindOrWhite then binds white
      // for that stage.
      if (!cache.IsLoaded(ref.index)) ref.index = -1;
      material.textures[t] = ref;
    }
  }
}

// Each object's box, centre and radius come from its source vertices; for x from -1 to 3 the
// centre is 1 and dx is 2. An object without vertices gets a point box at the origin and radius 0
// and is left out of the whole-mesh box.
void EmdMesh::ComputeBounds() {
  EmdBox all;
  for (EmdMeshObject& object : objects_) {
    EmdBox box;
    for (const EmdVertex& v : object.vertices) box.Add(v.position);
    if (box.Empty()) box.Add(Float3{});
    object.max = box.max;
    object.min = box.min;
    object.centre = {(box.max.x + box.min.x) / 2, (box.max.y + box.min.y) / 2, (box.max.z + box.min.z) / 2};
    const float dx = box.max.x - object.centre.x, dy = box.max.y - object.centre.y, dz = box.max.z - object.centre.z;
    object.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!object.vertices.empty()) all.Add(box);
  }
  if (all.Empty()) all.Add(Float3{});
  // box_ holds max x, y, z at 0..2 and min x, y, z at 3..5; a mesh with no vertices at all gives a
  // point box at the origin.
  box_[0] = all.max.x, box_[1] = all.max.y, box_[2] = all.max.z;
  box_[3] = all.min.x, box_[4] = all.min.y, box_[5] = all.min.z;
}

// [SECTION] Instance transform

void EmdMesh::ResetTransform() {
  // Reapplies the current scale so centring_ follows a new box_, then rebuilds world_.
  SetScale(scale_.x, scale_.y, scale_.z);
  UpdateWorld();
}

// Scales, then shifts the box centre to the origin. For a box with x from 2 to 6 at scale 2, the
// extent is 4 and the shift is -2*(2+2) = -8, so the centre 4 scales to 8 and lands on 0; the half
// extent is 2*4/2 = 4.
void EmdMesh::UpdateCentring() {
  const float extent[3] = {box_[0] - box_[3], box_[1] - box_[4], box_[2] - box_[5]};
  const float scale[3] = {scale_.x, scale_.y, scale_.z};
  centring_ = MatrixScaling(scale_.x, scale_.y, scale_.z);
  for (int axis = 0; axis < 3; ++axis) centring_.m[3][axis] = -scale[axis] * (box_[3 + axis] + extent[axis] / 2);
  halfExtents_ = {scale_.x * extent[0] / 2, scale_.y * extent[1] / 2, scale_.z * extent[2] / 2};
  // The length of the scaled half extents; a negative scale makes a component negative, but
  // squaring leaves the length unaffected.
  radiusFactor_ = std::sqrt(halfExtents_.x * halfExtents_.x + halfExtents_.y * halfExtents_.y +
                            halfExtents_.z * halfExtents_.z);
}

// Only position_ changes; world_ follows after UpdateWorld, although GetLocatorMatrix and
// PoseVisible read position_ directly.
void EmdMesh::SetPosition(float x, float y, float z) { position_ = {x, y, z}; }

void EmdMesh::Move(float dx, float dy, float dz) {
  position_.x += dx, position_.y += dy, position_.z += dz;
}

// Like SetPosition, this leaves world_ alone until UpdateWorld.
void EmdMesh::SetRotation(const Float4x4& rotation) { rotation_ = rotation; }

void EmdMesh::SetScale(float sx, float sy, float sz) {
  // A zero component becomes 1. centring_ is rebuilt, but world_ is not.
  scale_ = {sx == 0 ? 1.f : sx, sy == 0 ? 1.f : sy, sz == 0 ? 1.f : sz};
  UpdateCentring();
}

void EmdMesh::SetHeight(float h) {
  const float extent = box_[1] - box_[4];
  // A uniform scale that makes the box h high: an extent of 4 and h = 2 give 0.5. A flat box uses
  // h * kZeroExtentScale, and h = 0 gives 0, which SetScale turns into 1.
  const float s = extent != 0 ? h / extent : h * kZeroExtentScale;
  SetScale(s, s, s);
}

// Only returns the scale; nothing is applied.
float EmdMesh::ScaleForWidth(float w) const {
  const float extent = box_[0] - box_[3];
  return extent != 0 ? w / extent : w * kZeroExtentScale;
}

float EmdMesh::ScaleForDepth(float d) const {
  const float extent = box_[2] - box_[5];
  return extent != 0 ? d / extent : d * kZeroExtentScale;
}

void EmdMesh::UpdateWorld() {
  // With translation in row 3, points are centred and scaled first, then rotated, then moved by
  // position_.
  world_ = MatrixMultiply(centring_, rotation_);
  world_.m[3][0] += position_.x;
  world_.m[3][1] += position_.y;
  world_.m[3][2] += position_.z;
}

// [SECTION] Animation

void EmdMesh::SetAnimationController(AnimController* controller) {
  controller_ = controller;
  if (!controller_) return;
  // Only bones known to both the mesh and the controller receive their bind and inverse bind
  // matrices.
  const int count = std::min(GetBoneCount(), controller_->BoneCount());
  for (int i = 0; i < count; ++i) controller_->SetBoneBind(i, bones_[size_t(i)].bind, bones_[size_t(i)].inverseBind);
}

void EmdMesh::UpdateSkin(const EffectRef& effect, float time) {
  // Without a controller the palette is reset to identity and uploaded, and the vertex buffers
  // keep their last positions.
  const int boneCount = GetBoneCount();
  if (!controller_) {
    // The bind pose. The effect is shared between models, so its palette
    // must not keep another model's pose.
    std::fill(palette_.begin(), palette_.end(), kIdentity4x4);
    if (EffectValid(effect)) {
      // Rigid vertices use bone 0, so even a model without bones sets one.
      const float* first = boneCount > 0 ? palette_[0].Data() : kIdentity4x4.Data();
      // At least one matrix is uploaded; with no bones it is the identity.
      render_->effects.SetMatrixArray(effect, "Bones", first, std::max(boneCount, 1));
    }
    return;
  }
  // Update advances the controller before ComputeBones computes the bones for that time.
  controller_->Update(time);
  controller_->ComputeBones();
  const int posed = std::min(boneCount, controller_->BoneCount());
  for (int i = 0; i < boneCount; ++i)
    palette_[size_t(i)] = i < posed ? controller_->SkinningMatrix(i) : kIdentity4x4;
  if (EffectValid(effect) && boneCount > 0)
    render_->effects.SetMatrixArray(effect, "Bones", palette_[0].Data(), boneCount);

  GeometryBuffers& buffers = render_->geometry;
  for (EmdMeshObject& object : objects_) {
    // Only objects the controller names are re-posed; their positions come from the controller for
    // each GPU vertex's source vertex, and the whole buffer is uploaded again on each call.
    const int animated = controller_->ObjectIndex(object.name.c_str());
    if (animated < 0 || object.gpuVertexCount == 0) continue;
    for (size_t k = 0; k < object.gpuVertices.size(); ++k) {
      const Float3 p = controller_->VertexPosition(animated, int(object.sourceOf[k]));
      object.gpuVertices[k].x = p.x, object.gpuVertices[k].y = p.y, object.gpuVertices[k].z = p.z;
    }
    if (void* to = buffers.Lock(object.vertexBuffer)) {
      std::memcpy(to, object.gpuVertices.data(), object.gpuVertices.size() * sizeof(EmdGpuVertex));
      buffers.Unlock(object.vertexBuffer);
    }
  }
}

int EmdMesh::FindLocator(const char* name) const {
  // Case-insensitive search that returns the first match; a null or unknown name gives -1.
  if (!name) return -1;
  for (size_t i = 0; i < locators_.size(); ++i)
    if (EqualsNoCase(locators_[i].name, name)) return int(i);
  return -1;
}

Float4x4 EmdMesh::GetLocatorMatrix(int index) {
  // An index out of range gives identity.
  if (index < 0 || index >= GetLocatorCount()) return kIdentity4x4;
  const EmdMeshLocator& locator = locators_[size_t(index)];
  Float4x4 m = locator.matrix;
  if (controller_) {
    // With a controller the skeleton is posed again, which also rewrites the animated vertex
    // buffers, and then the locator's bone matrix is applied when the bone index is in the
    // palette.
    UpdateSkin(EffectRef());
    if (locator.bone >= 0 && locator.bone < int(palette_.size())) m = MatrixMultiply(m, palette_[size_t(locator.bone)]);
  }
  const float scale[3] = {scale_.x, scale_.y, scale_.z};
  // Only the translation is scaled and centred like the mesh's vertices; the rotation part stays
  // unscaled. Rotation and position are applied after that, as in UpdateWorld.
  for (int axis = 0; axis < 3; ++axis) m.m[3][axis] = m.m[3][axis] * scale[axis] + centring_.m[3][axis];
  m = MatrixMultiply(m, rotation_);
  m.m[3][0] += position_.x;
  m.m[3][1] += position_.y;
  m.m[3][2] += position_.z;
  return m;
}

// [SECTION] Drawing

bool EmdMesh::PoseVisible() {
  // Called only with a controller. Boxes the sampled bone positions, transformed like the mesh,
  // then widens each axis to at least the mesh's scaled half extent around the box's middle.
  EmdBox box;
  const int count = std::min(GetBoneCount(), controller_->BoneCount());
  for (int i = 0; i < count; ++i) {
    const Float4x4& sampled = controller_->SampledMatrix(i);
    Float3 p{sampled.m[3][0], sampled.m[3][1], sampled.m[3][2]};
    p = TransformCoord(TransformCoord(p, centring_), rotation_);
    box.Add(Float3{p.x + position_.x, p.y + position_.y, p.z + position_.z});
  }
  // With no bones, the box is the single point at position_.
  if (box.Empty()) box.Add(position_);
  const float half[3] = {halfExtents_.x, halfExtents_.y, halfExtents_.z};
  float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float middle = (lo[axis] + hi[axis]) / 2;
    const float h = std::fabs(half[axis]);
    // Bones spanning y 0..1 with a half extent of 2 give middle 0.5, so y spans -1.5..2.5.
    lo[axis] = std::min(lo[axis], middle - h);
    hi[axis] = std::max(hi[axis], middle + h);
  }
  Float3 corners[8];
  // Bits 0, 1 and 2 of i choose hi or lo on x, y and z, giving all eight corners.
  for (int i = 0; i < 8; ++i)
    corners[i] = {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
  return render_->device.IsBoxVisible(corners);
}

void EmdMesh::BindMaterial(int material) {
  RenderDevice& device = render_->device;
  TextureCache& textures = render_->textures;
  // Stages the material leaves empty (no material, no texture name, a file
  // that did not load) read white, so the material colour shows as it is.
  if (material < 0 || material >= GetMaterialCount()) {
    textures.BindOrWhite(0, -1);
    return;
  }
  const EmdMeshMaterial& m = materials_[size_t(material)];
  device.SetSamplerState(0, kSampAddressU, Addressing(m.wrapU));
  device.SetSamplerState(0, kSampAddressV, Addressing(m.wrapV));
  // Binds at least stage 0; stages past textureCount read white. Only stage 0 gets the material's
  // addressing modes.
  for (int stage = 0; stage < std::max(m.textureCount, 1); ++stage)
    textures.BindOrWhite(stage, stage < m.textureCount ? m.textures[stage].index : -1);
}

bool EmdMesh::DiffuseMapsOpaque(bool onlyMaterial, int material) const {
  // Filters groups the same way Render does and looks only at stage 0. A group reading white does
  // not count, so a mesh with nothing drawn gives true.
  if (!texturing_) return false;  // stage 0 keeps whatever was bound before
  const TextureCache& textures = render_->textures;
  for (const EmdMeshObject& object : objects_)
    for (const EmdMeshFaceGroup& group : object.faceGroups) {
      if (group.faceCount == 0 || group.indexBuffer < 0 || (onlyMaterial && group.material != material)) continue;
      if (group.material < 0 || group.material >= GetMaterialCount()) continue;  // reads white
      const EmdMeshMaterial& m = materials_[size_t(group.material)];
      const int index = m.textureCount > 0 ? m.textures[0].index : -1;
      if (index < 0 || !textures.IsLoaded(index)) continue;  // reads white
      const TextureEntry& entry = textures.Entry(index);
      // Any entry of a kind other than 0, without a texture object, or in a format with alpha
      // makes the result false.
      if (entry.kind != 0 || entry.texture == nullptr || TextureFormatHasAlpha(entry.texture->Format())) return false;
    }
  return true;
}

void EmdMesh::Render(const EffectRef& effect, const char* technique, bool onlyMaterial, int material) {
  if (!loaded_) return;
  // Skinning comes first, so the bone palette is set before the pose-based cull and the draws.
  UpdateSkin(effect);
  if (controller_ && !PoseVisible()) return;
  RenderDevice& device = render_->device;
  EffectCache& effects = render_->effects;
  GeometryBuffers& buffers = render_->geometry;
  effects.Begin(effect, technique);
  while (effects.NextPass(effect)) {
    device.SetRenderState(kRsAlphaRef, alphaRef_);
    // -2 equals no material index, not even -1, so the first drawn group of each pass binds its
    // material.
    int bound = -2;  // no material yet in this pass
    for (const EmdMeshObject& object : objects_) {
      if (object.gpuVertexCount == 0) continue;
      buffers.Select(0, object.vertexBuffer);
      for (const EmdMeshFaceGroup& group : object.faceGroups) {
        if (group.faceCount == 0 || group.indexBuffer < 0) continue;
        if (onlyMaterial && group.material != material) continue;
        if (texturing_ && group.material != bound) {
          BindMaterial(group.material);
          bound = group.material;
        }
        buffers.SetIndices(group.indexBuffer);
        // Each group draws all of its object's vertices with its own index buffer, one triangle
        // per face.
        device.DrawIndexedPrimitive(kPrimTriangleList, 0, uint32_t(object.gpuVertexCount), 0,
                                    uint32_t(group.faceCount));
      }
    }
    effects.EndPass(effect);
  }
  effects.End(effect);
  // Stage 0 addressing goes back to wrap, and the first four texture stages are cleared, so later
  // draws do not inherit this mesh's material.
  device.SetSamplerState(0, kSampAddressU, kTaddWrap);
  device.SetSamplerState(0, kSampAddressV, kTaddWrap);
  for (int stage = 0; stage < 4; ++stage) device.SetTexture(uint32_t(stage), nullptr);
}

void EmdMesh::RenderFixed() {
  if (!loaded_) return;
  RenderDevice& device = render_->device;
  GeometryBuffers& buffers = render_->geometry;
  // The device's world matrix is saved here and restored at the end, so only this call uses
  // world_.
  const Float4x4 savedWorld = device.GetWorld();
  device.SetWorld(world_);
  // Phase 0 alpha-tests against 20 unless alphaOverride_ switches to alphaRef_ and the alpha blend
  // factors.
  device.SetRenderState(kRsAlphaRef, 20);
  device.SetRenderState(kRsAlphaTestEnable, 1);
  auto blendFactors = [&] {
    device.SetRenderState(kRsAlphaRef, alphaRef_);
    device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    device.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  };
  int bound = -2;
  // Phase 0 draws groups not marked transparent, and phase 1 draws the transparent ones. bound is
  // kept across phases, so an already bound material is not bound again.
  for (int phase = 0; phase < 2; ++phase) {
    if (phase == 0) {
      if (blend_) device.SetRenderState(kRsAlphaBlendEnable, 1);
      if (alphaOverride_) blendFactors();
    } else if (blend_) {
      device.SetRenderState(kRsAlphaBlendEnable, 1);
      device.SetRenderState(kRsAlphaTestEnable, 1);
      if (alphaOverride_) blendFactors();
    } else {
      device.ResetFirstStageAlpha();
      device.SetRenderState(kRsAlphaBlendEnable, 1);
      device.SetRenderState(kRsAlphaTestEnable, 1);
      blendFactors();
    }
    for (const EmdMeshObject& object : objects_) {
      if (object.gpuVertexCount == 0 || object.faceGroups.empty()) continue;
      buffers.Select(0, object.vertexBuffer);
      for (const EmdMeshFaceGroup& group : object.faceGroups) {
        if (group.transparent != (phase == 1) || group.faceCount == 0 || group.indexBuffer < 0) continue;
        if (texturing_ && group.material != bound) {
          BindMaterial(group.material);
          bound = group.material;
        }
        buffers.SetIndices(group.indexBuffer);
        device.DrawIndexedPrimitive(kPrimTriangleList, 0, uint32_t(object.gpuVertexCount), 0,
                                    uint32_t(group.faceCount));
      }
    }
    // After each phase the destination blend factor is reset to one; after phase 1, alpha test and
    // blending are both switched off.
    if (phase == 0) {
      if (blend_) device.SetRenderState(kRsAlphaBlendEnable, 0);
      device.SetRenderState(kRsDestBlend, kBlendOne);
    } else {
      device.SetRenderState(kRsAlphaTestEnable, 0);
      device.SetRenderState(kRsAlphaBlendEnable, 0);
      device.SetRenderState(kRsDestBlend, kBlendOne);
    }
  }
  device.SetSamplerState(0, kSampAddressU, kTaddWrap);
  device.SetSamplerState(0, kSampAddressV, kTaddWrap);
  device.SetWorld(savedWorld);
  // Only texture stage 1 is cleared here; stage 0 keeps the last material's texture.
  device.SetTexture(1, nullptr);
}
