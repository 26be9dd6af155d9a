// The demo island's Terrain node, built with the node type itself (in a scene of its own
// without a device) so that its scene-file text and HeightAt are the saver's own.
#include "demo_terrain.h"

#include <algorithm>
#include <cmath>

#include "nodes/all_types.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/global_shadow.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terrain.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The island's height field: 44 cells over 140 units, so the terrain's points are its vertices.
constexpr int kPoints = 45;
constexpr float kSize = 140.f;
constexpr float kBeachBelow = 1.6f;  // the island model's sand line
enum Layer { kMeadow = 1, kBeach = 2, kCliff = 3 };

// Deterministic per-point variation in 0..1.
float Hash(int c, int r) {
  uint32_t h = uint32_t(c) * 73856093u ^ uint32_t(r) * 19349663u;
  h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
  return float(h & 0xFFFF) / 65535.f;
}

}  // namespace

struct DemoTerrain::Parts {
  DevicelessServices services;
  Scene scene{ProgramTypes(), services};
  Terrain* terrain = nullptr;
  Decals* decals = nullptr;
};

DemoTerrain::DemoTerrain(const std::function<float(float, float)>& island) : parts_(std::make_unique<Parts>()) {
  Scene& scene = parts_->scene;
  scene.Initialise();
  auto* t = static_cast<Terrain*>(scene.CreateNode("Terrain"));
  t->SetName("Island");
  t->SetTreePath("Scenery");
  scene.AddNode(t);
  parts_->terrain = t;
  t->MakeGrid(kSize, kSize, kPoints, kPoints);
  for (const char* texture : {"meadow.png", "beach.png", "cliff.png"}) t->AddTexture(texture);
  for (TerrainCell& cell : t->cells) cell.height = island(cell.x, cell.z);
  t->RebuildGeometry();
  for (int r = 0; r < kPoints; ++r)
    for (int c = 0; c < kPoints; ++c) {
      TerrainCell& cell = t->Cell(c, r);
      const float steep = t->PointNormal(c, r).y;
      cell.textureIndex = cell.height < kBeachBelow ? kBeach : steep < 0.82f ? kCliff : kMeadow;
    }
  t->fogEnabled = false;  // the far plane ends the view before fog would show
  t->RebuildGeometry();

  auto attach = [&](const char* type) {
    GfxModifier* gfx = scene.Registry().CreateGfx(type);
    gfx->Attach(*t);
    t->modifiers.push_back(gfx);
    return gfx;
  };
  parts_->decals = static_cast<Decals*>(attach("Decals"));
  if (kDemoGrassPerPoint > 0) {
    auto* grass = static_cast<Grass*>(attach("Grass"));
    GrassLayer& layer = grass->AddLayer("blades.png");
    layer.MinHgt = 0.8f, layer.MaxHgt = 1.25f, layer.MinWd = 1.6f, layer.MaxWd = 2.4f;
    for (int r = 0; r < kPoints; ++r)
      for (int c = 0; c < kPoints; ++c) {
        const TerrainCell& cell = t->Cell(c, r);
        // Meadow only, thinning toward the beach, in patches.
        if (cell.textureIndex != kMeadow || cell.height < kBeachBelow + 0.5f) continue;
        const float want = kDemoGrassPerPoint * (0.3f + 1.4f * Hash(c, r));
        const int n = int(want) + (Hash(r + 101, c + 57) < want - std::floor(want) ? 1 : 0);
        layer.density[size_t(r) * kPoints + size_t(c)] = n;
      }
  }
  if (kDemoTerrainShadow) attach("GlobalShadow");
}

DemoTerrain::~DemoTerrain() { parts_->scene.Clear(); }

float DemoTerrain::HeightAt(float x, float z) const { return parts_->terrain->HeightAt(x, z); }

void DemoTerrain::AddEarth(float x, float z, float size, float angle) {
  parts_->decals->AddDecal(x, z, size, size, angle, 1, "earth.png");
}

std::string DemoTerrain::NodeXml() const {
  // The scene's text holds one node: cut it out between its tags.
  const std::string text = parts_->scene.SaveSceneToText();
  const std::string open = "      <Node>\n", close = "      </Node>\n";
  const size_t from = text.find(open), to = text.find(close);
  if (from == std::string::npos || to == std::string::npos) return {};
  return text.substr(from, to + close.size() - from);
}
