// The WaterBumpGenerator of the water types: an animated normal map made
// each frame from 256 tiles of smoothed noise. Octaves of the noise, each
// blended smoothly between consecutive tiles as time runs, are summed in
// fixed point into a 128 x 128 height image, which the effect
// "normalmapgen" turns into the 256 x 256 normal map the water effects
// read. The arithmetic (Step, Heights) needs no device; Regenerate draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/effect_cache.h"

class SceneServices;

constexpr int kBumpTiles = 256;
constexpr int kBumpTileSize = 16;
constexpr int kBumpMaxOctaves = 32;
constexpr int kBumpImageSize = 128;
constexpr int kBumpNormalMapSize = 256;

class WaterBumpGenerator {
 public:
  // Makes the noise from the C library's generator (as the particles draw
  // their randomness), so two generators made one after the other differ.
  WaterBumpGenerator();

  float time = 0;
  float speed = 1.4f;
  float falloff = 0.607f;
  float step = 1.27f;  // the frequency step from one octave to the next
  int octaves = 8;

  // Advances time by seconds x speed and sums the octaves into Heights().
  void Step(float seconds);
  // The noise tile t (16 x 16 values, fixed point x 16384).
  const int32_t* Tile(int t) const { return &noise_[size_t(t & 255) * kBumpTileSize * kBumpTileSize]; }
  // Octave o of the last Step (16 x 16), zero for octaves it did not compute.
  const int32_t* Octave(int o) const { return octaves_[o]; }
  // The height image of the last Step: 128 x 128 texels, each the sum minus 0x8000.
  const uint16_t* Heights() const { return heights_; }

  // The device side: the height texture, the normal-map target and its
  // depth surface. Create once; Regenerate after each Step.
  bool Create(SceneServices& services);
  void Regenerate(SceneServices& services);
  // Gives back the surfaces Regenerate keeps (before the device goes).
  void Release();
  int NormalMap() const { return normalMap_; }  // texture cache index, -1 without a device

 private:
  std::vector<int32_t> noise_;
  int32_t octaves_[kBumpMaxOctaves][kBumpTileSize * kBumpTileSize] = {};
  uint16_t heights_[kBumpImageSize * kBumpImageSize] = {};
  int heightTexture_ = -1, normalMap_ = -1, depth_ = -1, quad_ = -1;
  EffectRef effect_;
  GpuSurface* colourSurface_ = nullptr;  // taken once: each request makes a new object
  GpuSurface* depthSurface_ = nullptr;
};
