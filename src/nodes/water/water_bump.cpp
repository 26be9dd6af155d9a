// The water's animated normal map: noise tiles, the octave sum in fixed
// point, and the pass that turns heights into normals.
#include "nodes/water/water_bump.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/c_random.h"
#include "render/render_device.h"
#include "scene/scene_services.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kTexels = kBumpTileSize * kBumpTileSize;

// Octave o sampled with cells of C x C pixels, bilinearly (the tile
// repeats). C is a constant so that the division by C^2 costs little: the
// height image takes three samples for each of its 16384 texels a frame.
template <int C>
int32_t Sample(const int32_t* tile, int x, int y) {
  const int cx = x / C, cy = y / C, fx = x % C, fy = y % C;
  const int x0 = cx % kBumpTileSize, y0 = cy % kBumpTileSize;
  const int x1 = (x0 + 1) % kBumpTileSize, y1 = (y0 + 1) % kBumpTileSize;
  const int32_t sum = tile[y0 * kBumpTileSize + x0] * (C - fx) * (C - fy) + tile[y0 * kBumpTileSize + x1] * fx * (C - fy) +
                      tile[y1 * kBumpTileSize + x0] * (C - fx) * fy + tile[y1 * kBumpTileSize + x1] * fx * fy;
  return sum / (C * C);
}

}  // namespace

WaterBumpGenerator::WaterBumpGenerator() : noise_(size_t(kBumpTiles) * kTexels) {
  std::vector<float> raw(noise_.size());
  for (float& v : raw) v = (float(CRand() / kCRandMax) - 0.5f) * 4.f;
  for (int t = 0; t < kBumpTiles; ++t) {
    const float* in = &raw[size_t(t) * kTexels];
    int32_t* out = &noise_[size_t(t) * kTexels];
    for (int y = 0; y < kBumpTileSize; ++y)
      for (int x = 0; x < kBumpTileSize; ++x) {
        float sum = 5 * in[y * kBumpTileSize + x];  // 6 x centre, counting the centre once more below
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int xx = (x + dx + kBumpTileSize) % kBumpTileSize, yy = (y + dy + kBumpTileSize) % kBumpTileSize;
            sum += in[yy * kBumpTileSize + xx];
          }
        out[y * kBumpTileSize + x] = int32_t(sum / 14.f * 16384.f);
      }
  }
}

void WaterBumpGenerator::Step(float seconds) {
  time += seconds * speed;
  const int n = std::clamp(octaves, 0, kBumpMaxOctaves);
  float total = 0;
  for (int o = 0; o < n; ++o) total += std::pow(falloff, float(o));
  for (int o = 0; o < kBumpMaxOctaves; ++o) {
    int32_t* out = octaves_[o];
    if (o >= n || total <= 0) {
      // Octaves left out this frame read as zero rather than as an old frame's.
      std::memset(out, 0, sizeof octaves_[o]);
      continue;
    }
    const float weight = std::pow(falloff, float(o)) / total;
    const double t = double(time) * std::pow(double(step), double(o));
    const double whole = std::floor(t);
    const float f = float(t - whole);
    const int g = int(std::fmod(whole, 256.0) + 256) & 255;
    auto blend = [&](float phase) {
      float s = std::sin((f + phase) * kPi / 3);
      return int32_t(2.f / 3.f * s * s * weight * 16384.f);
    };
    const int32_t a = blend(2), b = blend(1), c = blend(0);
    const int32_t *t0 = Tile(g), *t1 = Tile(g + 1), *t2 = Tile(g + 2);
    for (int i = 0; i < kTexels; ++i)
      out[i] = int32_t((int64_t(t0[i]) * a + int64_t(t1[i]) * b + int64_t(t2[i]) * c) >> 15);
  }
  for (int y = 0; y < kBumpImageSize; ++y)
    for (int x = 0; x < kBumpImageSize; ++x) {
      int32_t h = octaves_[3][(y % kBumpTileSize) * kBumpTileSize + x % kBumpTileSize] + Sample<8>(octaves_[0], x, y) +
                  Sample<4>(octaves_[1], x, y) + Sample<2>(octaves_[2], x, y);
      heights_[y * kBumpImageSize + x] = uint16_t(h - 0x8000);
    }
}

bool WaterBumpGenerator::Create(SceneServices& services) {
  TextureCache& textures = services.textures;
  // 16 bits per height: the red half of a two-channel 16-bit texture.
  heightTexture_ = textures.CreateRenderTarget(kBumpImageSize, kBumpImageSize, 0, kFmtG16R16, false).index;
  // 8 bits a channel: the water reads this map for every pixel it covers,
  // and a software renderer reads 16-bit channels markedly slower.
  normalMap_ = textures.CreateRenderTarget(kBumpNormalMapSize, kBumpNormalMapSize, 3, kFmtA8R8G8B8, false).index;
  depth_ = textures.CreateRenderTarget(kBumpNormalMapSize, kBumpNormalMapSize, 5, kFmtD16, false).index;
  services.geometry.CreateVertexBuffer(quad_, FormatScreen, 4);
  services.geometry.SetQuad(quad_, 0, 0, 1, 1, 0xFFFFFFFFu, 0, 0, 1, 1, 0);
  colourSurface_ = textures.GetSurface(normalMap_, 0);
  depthSurface_ = textures.GetSurface(depth_, 0);
  return textures.IsLoaded(heightTexture_) && colourSurface_ != nullptr;
}

void WaterBumpGenerator::Release() {
  if (colourSurface_ != nullptr) colourSurface_->Release(), colourSurface_ = nullptr;
  if (depthSurface_ != nullptr) depthSurface_->Release(), depthSurface_ = nullptr;
}

void WaterBumpGenerator::Regenerate(SceneServices& services) {
  TextureCache& textures = services.textures;
  if (!textures.IsLoaded(heightTexture_) || colourSurface_ == nullptr) return;
  int pitch = 0;
  void* bits = nullptr;
  if (textures.Lock(heightTexture_, 0, pitch, bits)) {
    for (int y = 0; y < kBumpImageSize; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + size_t(y) * size_t(pitch));
      for (int x = 0; x < kBumpImageSize; ++x) row[2 * x] = heights_[y * kBumpImageSize + x], row[2 * x + 1] = 0;
    }
    textures.Unlock(heightTexture_, 0);
  }
  EffectCache& effects = services.effects;
  // Looked up once: the lookup builds the file name on the heap.
  if (effect_.index < 0) effect_ = effects.Find("normalmapgen");
  const EffectRef& effect = effect_;
  if (effect.index < 0) return;
  RenderDevice& device = services.device;
  const GpuViewport viewport = device.GetViewport();
  textures.PushRenderTarget();
  device.SetRenderTarget(colourSurface_, depthSurface_);
  textures.Bind(0, heightTexture_);
  const float texel[4] = {1.f / kBumpImageSize, 1.f / kBumpImageSize, 0, 0};
  effects.SetVector(effect, "texel", texel);
  services.geometry.Select(0, quad_);
  effects.Begin(effect, "NormalMap");
  while (effects.NextPass(effect)) {
    device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
    effects.EndPass(effect);
  }
  effects.End(effect);
  textures.Bind(0, -1);
  // The pass neither tests nor writes depth; what follows expects both.
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsZFunc, kCmpLessEqual);
  textures.PopRenderTarget();
  device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}
