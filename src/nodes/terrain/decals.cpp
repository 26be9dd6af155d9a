// The "Decals" modifier type: descriptor, the "Decal" elements of scene files, each decal's mesh
// cut from the terrain's triangles, and its drawing with the "Terra" effect's "TerraBlendAlpha".
#include "nodes/terrain/decals.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/xml_values.h"
#include "nodes/terrain/terrain.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

const GfxTypeInfo& Decals::Type() {
  static const GfxType<Decals> type({.typeName = "Decals",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraDecals_GUI.txt",
                                     .dialogName = "IDD_TerraDecals"},
                                   {"Terrain"});
  return type;
}

// Null when the owner is not a Terrain; every caller checks for that.
Terrain* Decals::Ground() const { return dynamic_cast<Terrain*>(owner); }

void Decals::Attach(SceneNode& node) {
  owner = &node;
  // A freshly attached modifier starts with no decal selected. It draws in render layer 11, as
  // Grass does.
  selectedDecal = -1;
  RegisterRender(11);
}

void Decals::Release() {
  UnregisterRender();
  // The textures stay in the cache (shared entries may serve other decals); the buffers' slots
  // stay with the geometry buffers until shutdown.
  decals.clear();
}

Decal& Decals::AddDecal(float x, float z, float dx, float dz, float angle, float alpha, const char* texName) {
  Decal d;
  d.x = x, d.z = z, d.dx = dx, d.dz = dz, d.angle = angle, d.alpha = alpha;
  // snprintf cuts the name to the 127 characters texName holds and keeps it terminated. A null
  // name becomes empty.
  std::snprintf(d.texName, sizeof d.texName, "%s", texName != nullptr ? texName : "");
  // The texture is loaded only once the owner belongs to a scene; otherwise texture keeps its
  // default.
  if (owner != nullptr && owner->GetScene() != nullptr)
    d.texture = Services().textures.Load(d.texName, kDecalTextureFolder, true);
  decals.push_back(d);
  // Makes Update rebuild every decal on its next two calls.
  rebuildCount = 2;
  // The reference points into the vector, so a later push_back may move it.
  return decals.back();
}

void Decals::SaveProperties(XmlWriter& writer) {
  constexpr int kLevel = 6;  // inside the modifier's "Properties"
  for (const Decal& d : decals) {
    writer.WriteLine(kLevel, "<Decal>\n");
    writer.WriteFloat(kLevel + 1, "x", d.x);
    writer.WriteFloat(kLevel + 1, "z", d.z);
    writer.WriteFloat(kLevel + 1, "dx", d.dx);
    writer.WriteFloat(kLevel + 1, "dz", d.dz);
    writer.WriteFloat(kLevel + 1, "angle", d.angle);
    writer.WriteFloat(kLevel + 1, "alpha", d.alpha);
    writer.WriteText(kLevel + 1, "TexName", d.texName);
    writer.WriteLine(kLevel, "</Decal>\n");
  }
}

void Decals::LoadProperties(const TiXmlElement& properties) {
  for (const TiXmlElement* e = properties.FirstChildElement("Decal"); e != nullptr;
       e = e->NextSiblingElement("Decal")) {
    Decal d;
    ReadFloat(*e, "x", d.x);
    ReadFloat(*e, "z", d.z);
    ReadFloat(*e, "dx", d.dx);
    ReadFloat(*e, "dz", d.dz);
    ReadFloat(*e, "angle", d.angle);
    ReadFloat(*e, "alpha", d.alpha);
    ReadText(*e, "TexName", d.texName);
    // AddDecal repeats the texture load and marks the rebuild for each element read.
    AddDecal(d.x, d.z, d.dx, d.dz, d.angle, d.alpha, d.texName);
  }
  rebuildCount = 2;
}

void Decals::BuildDecal(size_t i) {
  Terrain* ground = Ground();
  if (ground == nullptr || i >= decals.size()) return;
  Decal& d = decals[i];
  // Reset first, so a decal that cannot be built draws nothing.
  d.triangleCount = 0;
  if (ground->NumX < 2 || ground->NumZ < 2) return;
  d.y = ground->HeightAt(d.x, d.z);
  // The angle is in degrees, so it is turned into radians for cos and sin.
  const float t = d.angle * 0.017453292f, c = std::cos(t), s = std::sin(t);
  // ex and ez are the half extents, along x and z, of the box around the turned rectangle. For
  // example, dx 4, dz 2 at 90 degrees gives c 0 and s 1, so ex = max(2, 2) / 2 = 1 and ez = max(4,
  // 4) / 2 = 2.
  const float ex = std::max(std::fabs(d.dx * c + d.dz * s), std::fabs(d.dx * c - d.dz * s)) / 2;
  const float ez = std::max(std::fabs(d.dx * s + d.dz * c), std::fabs(d.dx * s - d.dz * c)) / 2;
  // Clamped as floats: a decal far off (or of absurd size) lands on the border quads.
  auto quad = [](float f, int last) {
    // A NaN fails f >= 0 and gives quad 0.
    if (!(f >= 0)) return 0;
    if (f >= float(last)) return last;
    return int(f);
  };
  // NumX points make NumX - 1 quads, so the last quad index is NumX - 2.
  const int lastC = ground->NumX - 2, lastR = ground->NumZ - 2;
  const int c0 = quad((ground->sizeX / 2 + d.x - ex) / ground->cellX, lastC);
  const int c1 = quad((ground->sizeX / 2 + d.x + ex) / ground->cellX, lastC);
  // Rows run against z (row grows as z falls), so r0 comes from -ez and r1 from +ez.
  const int r0 = quad((ground->sizeZ / 2 - d.z - ez) / ground->cellZ, lastR);
  const int r1 = quad((ground->sizeZ / 2 - d.z + ez) / ground->cellZ, lastR);
  // Each quad takes 2 triangles of 3 vertices. For example, 3 columns by 2 rows gives 36 vertices
  // and 12 triangles.
  const uint32_t count = uint32_t(c1 - c0 + 1) * uint32_t(r1 - r0 + 1) * 6;
  GeometryBuffers& geometry = Services().geometry;
  // The buffer is made again only when it must grow; capacity never shrinks.
  if (d.vertexBuffer < 0 || d.capacity < count) {
    geometry.CreateVertexBuffer(d.vertexBuffer, FormatLit, count);
    d.capacity = count;
  }
  d.triangleCount = int32_t(count / 3);
  auto* out = static_cast<TerrainVertex*>(geometry.Lock(d.vertexBuffer));
  if (out == nullptr) return;
  // Alpha goes in the top byte and RGB is white. Alpha 0.5 gives 127, so the colour is 0x7FFFFFFF.
  const uint32_t colour = (uint32_t(std::clamp(d.alpha, 0.f, 1.f) * 255) << 24) | 0xFFFFFFu;
  // A zero size is replaced by a tiny one so the divisions below never divide by zero.
  const float dx = d.dx != 0 ? d.dx : 1e-6f, dz = d.dz != 0 ? d.dz : 1e-6f;
  for (int qc = c0; qc <= c1; ++qc)
    for (int qr = r0; qr <= r1; ++qr) {
      TerrainTriangle tris[2];
      TerrainQuadTriangles(qc, qr, tris);
      for (const TerrainTriangle& tri : tris)
        for (int k = 0; k < 3; ++k) {
          const Float3 p = ground->PointPosition(tri.c[k], tri.r[k]);
          const Float3 n = ground->PointNormal(tri.c[k], tri.r[k]);
          // u and v place the point in the decal's turned frame, shifted by half its size and
          // divided by its size. Inside the rectangle they run 0..1, and outside they leave that
          // range.
          const float u = (dx / 2 + c * (d.x - p.x) - s * (p.z - d.z)) / dx;
          const float v = (dz / 2 + s * (d.x - p.x) + c * (p.z - d.z)) / dz;
          *out++ = {p.x, p.y, p.z, n.x, n.y, n.z, colour, u, v};
        }
    }
  geometry.Unlock(d.vertexBuffer);
}

void Decals::Update(float seconds, int tag) {
  (void)seconds, (void)tag;
  // A rebuild happens while the owner's transform is dirty, or while rebuildCount is still
  // pending.
  if (owner == nullptr || (owner->transformDirty == 0 && rebuildCount <= 0)) return;
  for (size_t i = 0; i < decals.size(); ++i) BuildDecal(i);
  // Counts down once per rebuild and never goes below 0.
  rebuildCount = std::max(0, rebuildCount - 1);
}

int Decals::Render(int, int) {
  Terrain* ground = Ground();
  if (ground == nullptr || decals.empty()) return 0;
  RenderDevice& device = Services().device;
  EffectCache& effects = Services().effects;
  const EffectRef effect = effects.Find("Terra");
  if (effect.index < 0) return 0;
  const Float4x4 previous = device.GetWorld();
  device.SetWorld(ground->WorldMatrix());
  effects.SetMatrix(effect, "matWorldViewProj", device.GetWorldViewProj().Data());
  // Border addressing with border colour 0 makes coordinates outside 0..1 sample 0, so only the
  // rectangle shows.
  device.SetSamplerState(0, kSampAddressU, kTaddBorder);
  device.SetSamplerState(0, kSampAddressV, kTaddBorder);
  device.SetSamplerState(0, kSampBorderColor, 0);
  for (const Decal& d : decals) {
    if (d.triangleCount <= 0 || d.vertexBuffer < 0) continue;
    effects.Begin(effect, "TerraBlendAlpha");
    while (effects.NextPass(effect)) {
      Services().textures.BindOrWhite(0, d.texture.index);
      Services().geometry.Select(0, d.vertexBuffer);
      device.DrawPrimitive(kPrimTriangleList, 0, uint32_t(d.triangleCount));
      effects.EndPass(effect);
    }
    effects.End(effect);
  }
  // Sets texture, addressing, blending and depth writes back for whatever draws next.
  device.SetTexture(0, nullptr);
  device.SetSamplerState(0, kSampAddressU, kTaddWrap);
  device.SetSamplerState(0, kSampAddressV, kTaddWrap);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsZWriteEnable, 1);
  // Puts back the world matrix saved before the terrain's was set.
  device.SetWorld(previous);
  return 0;
}
