// The demo island as a Terrain node: its heights taken from the island's height field, its
// ground painted beach, meadow or cliff by height and slope, grass on the meadow, worn earth
// under the lighthouse and the island's own shadow. Things placed on the island stand on it
// through the terrain's own HeightAt.
#pragma once

#include <functional>
#include <memory>
#include <string>

// Tufts of grass per meadow grid point (a cell is some 3.2 units across), on average: the knob
// for the frame budget (a software renderer pays about 1 ms a frame per 200 tufts in view);
// 0 leaves the grass out. Placing the tufts draws from the C random sequence, so a change here
// also changes which shots a given KETRA3D_SEED plays: compare costs shot by shot, not by seed.
constexpr float kDemoGrassPerPoint = 0.35f;
// The island's shadow over its own ground (one more pass over the ground).
constexpr bool kDemoTerrainShadow = true;

class DemoTerrain {
 public:
  // island(x, z): the height of the island's surface; the terrain's points take it.
  explicit DemoTerrain(const std::function<float(float, float)>& island);
  ~DemoTerrain();
  DemoTerrain(const DemoTerrain&) = delete;
  DemoTerrain& operator=(const DemoTerrain&) = delete;

  float HeightAt(float x, float z) const;
  // Worn earth round (x, z), size units across.
  void AddEarth(float x, float z, float size, float angle);
  // The "Island" Terrain node with its modifiers, as the scene file holds it.
  std::string NodeXml() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};
