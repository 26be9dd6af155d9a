// The "Grass" modifier type: descriptor, the "Grass" elements of scene files, the blades each
// layer scatters (two crossed quads per blade, the root in the normal field) and their drawing
// with the "Grass" effect, and the editor's marker on the point a press would paint.
#include "nodes/terrain/grass.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>

#include "base/c_random.h"
#include "base/xml_values.h"
#include "nodes/terrain/terrain.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

const GfxTypeInfo& Grass::Type() {
  static const GfxType<Grass> type({.typeName = "Grass",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_TerraGrass_GUI.txt",
                                     .dialogName = "IDD_TerraGrass"},
                                   {"Terrain"});
  return type;
}

Terrain* Grass::Ground() const { return dynamic_cast<Terrain*>(owner); }

void Grass::Attach(SceneNode& node) {
  owner = &node;
  // Editor state is reset on attach; the brush value starts at 5.
  selectedLayer = -1;
  pickedColumn = pickedRow = -1;
  brushValue = 5;
  time = 0;
  // Draws in render layer 11, as Decals does.
  RegisterRender(11);
}

void Grass::Release() {
  UnregisterRender();
  layers.clear();
}

void Grass::Update(float seconds, int tag) {
  (void)tag;
  // The accumulated seconds reach the "Grass" effect as fTime.
  time += seconds;
}

GrassLayer& Grass::AddLayer(const char* texName) {
  GrassLayer layer;
  // snprintf cuts the name to what texName holds; a null name becomes empty.
  std::snprintf(layer.texName, sizeof layer.texName, "%s", texName != nullptr ? texName : "");
  // The texture is loaded only with a scene and a non-empty name.
  if (owner != nullptr && owner->GetScene() != nullptr && layer.texName[0] != '\0')
    layer.texture = Services().textures.Load(layer.texName, kGrassTextureFolder, true);
  layers.push_back(std::move(layer));
  // The new layer becomes the selection. RemakeLayers sizes its density array and rebuilds every
  // layer's mesh.
  selectedLayer = int32_t(layers.size()) - 1;
  RemakeLayers();
  // The reference points into the vector, so a later push_back may move it.
  return layers.back();
}

void Grass::SaveProperties(XmlWriter& writer) {
  constexpr int kLevel = 6;  // inside the modifier's "Properties"
  const Terrain* ground = Ground();
  // Without a terrain nx and nz are 0, and no "Intencity" values are written.
  const int nx = ground != nullptr ? ground->NumX : 0, nz = ground != nullptr ? ground->NumZ : 0;
  for (const GrassLayer& layer : layers) {
    writer.WriteLine(kLevel, "<Grass>\n");
    writer.WriteText(kLevel + 1, "TexName", layer.texName);
    writer.WriteFloat(kLevel + 1, "MinHgt", layer.MinHgt);
    writer.WriteFloat(kLevel + 1, "MaxHgt", layer.MaxHgt);
    writer.WriteFloat(kLevel + 1, "MinWd", layer.MinWd);
    writer.WriteFloat(kLevel + 1, "MaxWd", layer.MaxWd);
    // Always the terrain's grid: an array not yet remade to it gives 0 where it has no value.
    for (int r = 0; r < nz; ++r)
      for (int c = 0; c < nx; ++c) {
        // Cells beyond the array's own size are written as 0.
        const bool inside = c < layer.densityX && r < layer.densityZ;
        writer.WriteInt(kLevel + 1, "Intencity",
                        inside ? layer.density[size_t(r) * size_t(layer.densityX) + size_t(c)] : 0);
      }
    writer.WriteLine(kLevel, "</Grass>\n");
  }
}

void Grass::LoadProperties(const TiXmlElement& properties) {
  const Terrain* ground = Ground();
  const int nx = ground != nullptr ? ground->NumX : 0, nz = ground != nullptr ? ground->NumZ : 0;
  for (const TiXmlElement* e = properties.FirstChildElement("Grass"); e != nullptr;
       e = e->NextSiblingElement("Grass")) {
    GrassLayer layer;
    ReadText(*e, "TexName", layer.texName);
    ReadFloat(*e, "MinHgt", layer.MinHgt);
    ReadFloat(*e, "MaxHgt", layer.MaxHgt);
    ReadFloat(*e, "MinWd", layer.MinWd);
    ReadFloat(*e, "MaxWd", layer.MaxWd);
    // Densities are sized to the current grid and filled row by row in file order. Extra values
    // are ignored and missing ones stay 0.
    layer.densityX = nx, layer.densityZ = nz;
    layer.density.assign(size_t(nx) * size_t(nz), 0);
    const TiXmlElement* value = e->FirstChildElement("Intencity");
    for (int32_t& n : layer.density) {
      if (value == nullptr) break;
      int read = 0;
      // A value without "val" reads as 0.
      if (const char* text = value->Attribute("val")) read = ParseIntText(text);
      n = std::clamp(read, 0, kGrassMaxDensity);
      value = value->NextSiblingElement("Intencity");
    }
    if (owner != nullptr && owner->GetScene() != nullptr && layer.texName[0] != '\0')
      layer.texture = Services().textures.Load(layer.texName, kGrassTextureFolder, true);
    layers.push_back(std::move(layer));
  }
  // The meshes are built once, after every layer is read. Then the first layer is selected, or
  // none when the file had none.
  RemakeLayers();
  selectedLayer = layers.empty() ? -1 : 0;
}

int64_t Grass::BladeCount(const GrassLayer& layer) {
  int64_t total = 0;
  // Negative counts add nothing. The 64-bit total cannot overflow.
  for (int32_t n : layer.density) total += std::max(0, n);
  return total;
}

void Grass::RemakeLayers() {
  const Terrain* ground = Ground();
  if (ground == nullptr) return;
  const int nx = ground->NumX, nz = ground->NumZ;
  for (size_t i = 0; i < layers.size(); ++i) {
    GrassLayer& layer = layers[i];
    // On a grid change, the overlapping top-left part is kept and new cells are 0. For example,
    // 3×3 to 4×2 copies rows 0..1 and columns 0..2.
    if (layer.densityX != nx || layer.densityZ != nz) {
      std::vector<int32_t> next(size_t(nx) * size_t(nz), 0);
      for (int r = 0; r < nz && r < layer.densityZ; ++r)
        for (int c = 0; c < nx && c < layer.densityX; ++c)
          next[size_t(r) * size_t(nx) + size_t(c)] = layer.density[size_t(r) * size_t(layer.densityX) + size_t(c)];
      layer.density = std::move(next);
      layer.densityX = nx, layer.densityZ = nz;
    }
    // Each layer keeps exactly one chunk, covering the whole grid.
    if (layer.chunks.size() != 1) layer.chunks.resize(1);
    GrassChunk& chunk = layer.chunks[0];
    chunk.firstColumn = chunk.firstRow = 0;
    chunk.columns = std::max(0, nx - 1), chunk.rows = std::max(0, nz - 1);
    chunk.triangleCount = 0;
    BuildLayer(int(i));
  }
}

void Grass::BuildLayer(int index) {
  const Terrain* ground = Ground();
  if (ground == nullptr || index < 0 || size_t(index) >= layers.size()) return;
  GrassLayer& layer = layers[size_t(index)];
  if (layer.chunks.empty()) return;
  GrassChunk& chunk = layer.chunks[0];
  chunk.triangleCount = 0;
  // The blade count is capped at kGrassMaxBlades.
  const int64_t total = std::min(BladeCount(layer), kGrassMaxBlades);
  // No mesh is built when there are no blades or the density does not match the grid.
  if (total == 0 || layer.densityX != ground->NumX || layer.densityZ != ground->NumZ) return;
  GeometryBuffers& geometry = Services().geometry;
  // 12 vertices per blade: 2 quads of 2 triangles of 3 vertices, which is the 4 triangles below.
  const uint32_t count = uint32_t(total) * 12;
  if (chunk.vertexBuffer < 0 || chunk.capacity < count) {
    geometry.CreateVertexBuffer(chunk.vertexBuffer, FormatLit, count);
    chunk.capacity = count;
  }
  chunk.triangleCount = int32_t(total) * 4;
  auto* out = static_cast<TerrainVertex*>(geometry.Lock(chunk.vertexBuffer));
  // u draws a number in 0..1 from CRand, so a blade's shape depends on the sequence's position.
  auto u = [] { return float(CRand()) / float(kCRandMax); };
  int64_t written = 0;
  for (int r = 0; r < ground->NumZ; ++r)
    for (int c = 0; c < ground->NumX; ++c) {
      const TerrainCell& cell = ground->Cell(c, r);
      // Blades fill cells row by row until total is reached; cells past the cap get none.
      for (int32_t b = 0; b < layer.density[size_t(r) * size_t(ground->NumX) + size_t(c)] && written < total; ++b) {
        const float h = layer.MinHgt + u() * (layer.MaxHgt - layer.MinHgt);
        // w is half the width, since corners run from -w to +w.
        const float w = (layer.MinWd + u() * (layer.MaxWd - layer.MinWd)) / 2;
        (void)u();  // drawn and not used: each blade takes five numbers of the sequence
        // The root is scattered over the cell around its centre, and py follows the ground there.
        const float px = (cell.x - ground->cellX / 2) + u() * ground->cellX;
        const float pz = (cell.z - ground->cellZ / 2) + u() * ground->cellZ;
        const float py = ground->HeightAt(px, pz);
        ++written;
        // Without a lock, written still counts toward total, so the blade cap holds.
        if (out == nullptr) continue;  // no device: the counts still say what would be drawn
        // Two crossed quads: one in the x-y plane, the same turned into the z-y plane.
        const float corners[6][4] = {{w, 0, 0, 1}, {w, h, 0, 0}, {-w, 0, 1, 1},
                                     {w, h, 0, 0}, {-w, h, 1, 0}, {-w, 0, 1, 1}};
        // The position carries the corner's offset from the root, and the normal field carries the
        // root (px, py, pz).
        for (int quad = 0; quad < 2; ++quad)
          for (const auto& k : corners) {
            const float a = k[0], bh = k[1];
            *out++ = {quad == 0 ? a : 0, bh, quad == 0 ? 0 : a, px, py, pz, 0xFFFFFFFFu, k[2], k[3]};
          }
      }
    }
  if (out != nullptr) geometry.Unlock(chunk.vertexBuffer);
}

void Grass::DrawPickedMarker() {
  Terrain* ground = Ground();
  RenderDevice& device = Services().device;
  // Only the editor marks where a press would paint, and only while the
  // modifier is selected (the picked point may lie off a grid remade since).
  if (!selected || ground == nullptr || !device.HasDevice() || OwnerScene()->IsPlaying()) return;
  // Also skipped when the picked point lies off a grid remade since it was picked.
  if (pickedColumn < 0 || pickedRow < 0 || pickedColumn >= ground->NumX || pickedRow >= ground->NumZ) return;
  const Float3 at = TransformCoord(ground->PointPosition(pickedColumn, pickedRow), ground->WorldMatrix());
  EmdCache& meshes = Services().meshes;
  // The mesh load is tried only once; after a failure, the helper sphere is drawn each frame
  // instead.
  if (!markerTried_) {
    markerTried_ = true;
    markerMesh_ = meshes.Load("Sphere.emd", "Data/Editor/Meshes/", true);
  }
  if (!meshes.Loaded(markerMesh_)) {
    // The sphere's radius is half the marker's height.
    device.DrawHelperSphere(at.x, at.y, at.z, kGrassMarkerHeight / 2, kGrassMarkerColour);
    return;
  }
  meshes.SetPosition(markerMesh_, at.x, at.y, at.z);
  meshes.SetRotation(markerMesh_, kIdentity4x4);
  meshes.SetHeight(markerMesh_, kGrassMarkerHeight);
  meshes.UpdateWorld(markerMesh_);
  meshes.RenderFixed(markerMesh_);
}

int Grass::Render(int, int) {
  DrawPickedMarker();
  Terrain* ground = Ground();
  if (ground == nullptr || layers.empty()) return 0;
  RenderDevice& device = Services().device;
  EffectCache& effects = Services().effects;
  const EffectRef effect = effects.Find("Grass");
  if (effect.index < 0) return 0;
  // The terrain's world matrix is put before the device's WorldViewProj.
  const Float4x4 wvp = MatrixMultiply(ground->WorldMatrix(), device.GetWorldViewProj());
  effects.SetMatrix(effect, "matWorldViewProj", wvp.Data());
  effects.SetFloat(effect, "fTime", time);
  effects.Begin(effect, "Grass");
  // Every layer is drawn within each pass, binding its texture or white.
  while (effects.NextPass(effect)) {
    for (const GrassLayer& layer : layers) {
      Services().textures.BindOrWhite(0, layer.texture.index);
      for (const GrassChunk& chunk : layer.chunks) {
        if (chunk.triangleCount <= 0 || chunk.vertexBuffer < 0) continue;
        Services().geometry.Select(0, chunk.vertexBuffer);
        device.DrawPrimitive(kPrimTriangleList, 0, uint32_t(chunk.triangleCount));
      }
    }
    effects.EndPass(effect);
  }
  effects.End(effect);
  // Unbinds the texture for whatever draws next.
  device.SetTexture(0, nullptr);
  return 0;
}
