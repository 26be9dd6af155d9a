// The "GlobalShadow" modifier type: descriptor, its render targets, the terrain-shaped mesh, the
// shadow picture marched over the heights, and its drawing over the ground with "TerraShadow".
#include "nodes/terrain/global_shadow.h"

#include <algorithm>
#include <cmath>

#include "nodes/light/direction_light.h"
#include "nodes/terrain/terrain.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

const GfxTypeInfo& GlobalShadow::Type() {
  static const GfxType<GlobalShadow> type({.typeName = "GlobalShadow",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraGlShadow_GUI.txt",
                                     .dialogName = "IDD_TGlShadow"},
                                   {"Terrain"});
  return type;
}

Terrain* GlobalShadow::Ground() const { return dynamic_cast<Terrain*>(owner); }

void GlobalShadow::Attach(SceneNode& node) {
  owner = &node;
  // Draws in render layer 1. Without a scene no targets or mesh are made.
  RegisterRender(1);
  if (owner->GetScene() == nullptr) return;
  TextureCache& cache = Services().textures;
  // Two colour targets and one depth target are made. Only targets[1] is filled and drawn in this
  // code.
  targets[0] = cache.CreateRenderTarget(kGlobalShadowSize, kGlobalShadowSize, 3, kFmtA8R8G8B8, false);
  targets[1] = cache.CreateRenderTarget(kGlobalShadowSize, kGlobalShadowSize, 3, kFmtA8R8G8B8, false);
  depthTarget = cache.CreateRenderTarget(kGlobalShadowSize, kGlobalShadowSize, 5, kFmtD24S8, false);
  BuildMesh();
}

void GlobalShadow::Release() {
  UnregisterRender();
  light.clear();
}

void GlobalShadow::BuildMesh() {
  Terrain* ground = Ground();
  // Reset first, so a terrain without quads draws nothing.
  triangleCount = 0;
  if (ground == nullptr || ground->NumX < 2 || ground->NumZ < 2) return;
  const int nx = ground->NumX, nz = ground->NumZ;
  // nx × nz × 6 is more than the (nx - 1) × (nz - 1) quads need. The mesh written may be smaller
  // still.
  const uint32_t count = uint32_t(nx) * uint32_t(nz) * 6;
  GeometryBuffers& geometry = Services().geometry;
  if (vertexBuffer < 0 || capacity < count) {
    geometry.CreateVertexBuffer(vertexBuffer, FormatLit, count);
    capacity = count;
  }
  auto* out = static_cast<TerrainVertex*>(geometry.Lock(vertexBuffer));
  int32_t written = 0;
  // Once the picture is known, quads wholly in the light are left out: multiplying them by 1
  // changes nothing, and the pass then costs only what the shadow covers.
  const bool known = lightX == nx && lightZ == nz && light.size() == size_t(nx) * size_t(nz);
  auto lit = [&](int c, int r) { return light[size_t(r) * size_t(nx) + size_t(c)] >= 1.f; };
  for (int c = 0; c + 1 < nx; ++c)
    for (int r = 0; r + 1 < nz; ++r) {
      if (known && lit(c, r) && lit(c + 1, r) && lit(c, r + 1) && lit(c + 1, r + 1)) continue;
      TerrainTriangle tris[2];
      TerrainQuadTriangles(c, r, tris);
      for (const TerrainTriangle& t : tris) {
        // Triangles are counted even when the lock fails, so triangleCount still reflects the
        // mesh.
        ++written;
        if (out == nullptr) continue;
        for (int k = 0; k < 3; ++k) {
          const Float3 p = ground->PointPosition(t.c[k], t.r[k]);
          *out++ = {p.x, p.y, p.z, 0, 1, 0, 0xFFFFFFFFu, float(t.c[k]) / float(nx), float(t.r[k]) / float(nz)};
        }
      }
    }
  if (out != nullptr) geometry.Unlock(vertexBuffer);
  // Every triangle written is a whole quad half, so written × 3 vertices fit within count.
  triangleCount = written;
}

Float3 GlobalShadow::LightDirection() const {
  // The first DirectionLight in the scene's index sets the direction.
  if (Scene* scene = OwnerScene())
    if (const auto* list = scene->Index().Find("DirectionLight"); list != nullptr && !list->empty()) {
      return Normalized(static_cast<const DirectionLight*>(list->front())->Direction(), {0, -1, 0});
    }
  // Used when there is no scene, or the scene has no direction light.
  return Normalized({0.5f, -0.6f, -0.4f});
}

void GlobalShadow::ComputeShadow(const Float3& direction) {
  Terrain* ground = Ground();
  if (ground == nullptr) return;
  const int nx = ground->NumX, nz = ground->NumZ;
  // Storing the grid size lets BuildMesh and FillShadow check that the picture matches.
  lightX = nx, lightZ = nz;
  // Every point starts lit and darkens only when a march hits ground.
  light.assign(size_t(nx) * size_t(nz), 1.f);
  // Toward the light, in node space (the node's rotation turns the ground, not the light).
  Float3 toLight = direction * -1.f;
  const Matrix4& turn = ground->rotation;
  // Dotting with the rotation's rows multiplies by its transpose. That takes a world direction
  // into node space when the rotation is orthonormal.
  toLight = {Dot(toLight, {turn.m[0][0], turn.m[0][1], turn.m[0][2]}),
             Dot(toLight, {turn.m[1][0], turn.m[1][1], turn.m[1][2]}),
             Dot(toLight, {turn.m[2][0], turn.m[2][1], turn.m[2][2]})};
  if (toLight.y <= 1e-3f) {  // the light at or below the horizon: all in shadow
    std::fill(light.begin(), light.end(), kGlobalShadowDarkness);
    return;
  }
  const float flat = std::sqrt(toLight.x * toLight.x + toLight.z * toLight.z);
  if (flat < 1e-5f) return;  // straight overhead: nothing casts a shadow
  // Steps are half the smaller cell so the march does not skip over narrow ridges.
  const float step = std::min(ground->cellX, ground->cellZ) * 0.5f;
  // For example, toLight.y 0.5, flat 0.866 and step 1 give a rise of about 0.577 per step.
  const float rise = toLight.y / flat * step;  // height gained per step
  const float sx = toLight.x / flat * step, sz = toLight.z / flat * step;
  float low = ground->cells[0].height, high = low;
  for (const TerrainCell& cell : ground->cells) low = std::min(low, cell.height), high = std::max(high, cell.height);
  // As floats first: heights from a file may be huge or not numbers at all.
  const float span = (high - low) / rise;
  // maxSteps is the number of steps needed to climb from the lowest to the highest height, plus 2.
  // A span of 10 / 0.577 = 17.3 gives 19. A negative, NaN or too-large span gives 4096.
  const int maxSteps = span >= 0 && span < 4094 ? int(span) + 2 : 4096;
  for (int r = 0; r < nz; ++r)
    for (int c = 0; c < nx; ++c) {
      const TerrainCell& cell = ground->Cell(c, r);
      // The 0.05 lift keeps a point from being shadowed by its own surface.
      float x = cell.x, y = cell.height + 0.05f, z = cell.z;
      // Once the ray is above the highest height nothing can block it, so the march stops.
      for (int i = 0; i < maxSteps && y <= high; ++i) {
        x += sx, y += rise, z += sz;
        // A ray that leaves the terrain stays lit.
        if (std::fabs(x) > ground->sizeX / 2 || std::fabs(z) > ground->sizeZ / 2) break;
        if (ground->HeightAt(x, z) > y) {
          light[size_t(r) * size_t(nx) + size_t(c)] = kGlobalShadowDarkness;
          break;
        }
      }
    }
}

namespace {

// Bilinear over the grid points: texture coordinate (c / NumX, r / NumZ) is point (c, r).
void FillShadow(float out[4], const float coord[2], const float texel[2], void* data) {
  (void)texel;
  const auto& self = *static_cast<const GlobalShadow*>(data);
  // Scaling by the grid size undoes BuildMesh's c / NumX. The clamp keeps the index on the last
  // point.
  const float fc = std::clamp(coord[0] * float(self.lightX), 0.f, float(self.lightX - 1));
  const float fr = std::clamp(coord[1] * float(self.lightZ), 0.f, float(self.lightZ - 1));
  const int c0 = int(fc), r0 = int(fr);
  const int c1 = std::min(c0 + 1, self.lightX - 1), r1 = std::min(r0 + 1, self.lightZ - 1);
  const float a = fc - float(c0), b = fr - float(r0);
  auto at = [&](int c, int r) { return self.light[size_t(r) * size_t(self.lightX) + size_t(c)]; };
  // Bilinear blend. For example, a 0.25 and b 0 between 1 and 0.55 gives 0.75 × 1 + 0.25 × 0.55 =
  // 0.8875.
  const float v = (at(c0, r0) * (1 - a) + at(c1, r0) * a) * (1 - b) + (at(c0, r1) * (1 - a) + at(c1, r1) * a) * b;
  // The first channel is 1; the other three carry the light value.
  out[0] = 1, out[1] = out[2] = out[3] = v;
}

}  // namespace

int GlobalShadow::Render(int, int) {
  Terrain* ground = Ground();
  if (ground == nullptr || ground->NumX < 2 || ground->NumZ < 2) return 0;
  const Float3 direction = LightDirection();
  // The light counts as turned when the summed absolute change exceeds 1e-4.
  const bool changed = std::fabs(direction.x - madeFor_.x) + std::fabs(direction.y - madeFor_.y) +
                           std::fabs(direction.z - madeFor_.z) > 1e-4f;
  // ComputeShadow runs before BuildMesh so the mesh can leave out the quads the new picture keeps
  // lit.
  if (!made_ || changed || version_ != ground->GeometryVersion()) {
    ComputeShadow(direction);
    BuildMesh();
    // FillShadow receives this modifier as its data pointer.
    if (!light.empty()) Services().textures.Fill(targets[1].index, &FillShadow, this);
    madeFor_ = direction;
    version_ = ground->GeometryVersion();
    made_ = true;
  }
  // A picture with no shadowed quads draws nothing.
  if (triangleCount <= 0 || vertexBuffer < 0) return 0;
  RenderDevice& device = Services().device;
  EffectCache& effects = Services().effects;
  const EffectRef effect = effects.Find("Terra");
  if (effect.index < 0) return 0;
  const Float4x4 previous = device.GetWorld();
  device.SetWorld(ground->WorldMatrix());
  effects.SetMatrix(effect, "matWorldViewProj", device.GetWorldViewProj().Data());
  effects.Begin(effect, "TerraShadow");
  while (effects.NextPass(effect)) {
    Services().textures.BindOrWhite(0, targets[1].index);
    Services().geometry.Select(0, vertexBuffer);
    device.DrawPrimitive(kPrimTriangleList, 0, uint32_t(triangleCount));
    effects.EndPass(effect);
  }
  effects.End(effect);
  device.SetTexture(0, nullptr);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetWorld(previous);
  return 0;
}
