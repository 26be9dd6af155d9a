// The demo terrain's pictures, painted from tiling noise: grass, sand and rock ground layers
// with the black base texture, a sheet of grass blades with alpha, and a worn-earth decal.
#include "make_textures_terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "content_image.h"

namespace {

Image Paint(int size, const std::function<Rgba(float u, float v)>& paint) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.At(x, y) = paint((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
  return image;
}

Rgba Shade(const Rgba& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Image Meadow() {
  return Paint(256, [](float u, float v) {
    const float n = TileFbm(u * 8, v * 8, 8, 5, 41), patches = TileFbm(u * 3, v * 3, 3, 3, 42);
    const Rgba grass = Mix(FromBytes(64, 106, 40), FromBytes(108, 138, 58), n);
    return Mix(grass, FromBytes(120, 110, 74), std::clamp((patches - 0.6f) * 4.f, 0.f, 0.6f));
  });
}

Image Beach() {
  return Paint(256, [](float u, float v) {
    const float n = TileFbm(u * 16, v * 16, 16, 4, 43);
    const float ripple = 0.5f + 0.5f * std::sin((v * 20 + TileFbm(u * 4, v * 4, 4, 2, 44) * 3) * 6.2831853f);
    return Shade(FromBytes(206, 188, 146), 0.82f + n * 0.2f + ripple * 0.05f);
  });
}

Image Cliff() {
  return Paint(256, [](float u, float v) {
    const float n = TileFbm(u * 6, v * 6, 6, 6, 45), crack = std::fabs(TileFbm(u * 5, v * 5, 5, 3, 46) - 0.5f);
    const Rgba base = Mix(FromBytes(90, 88, 82), FromBytes(146, 140, 128), n);
    return crack < 0.02f ? Shade(base, 0.55f) : base;
  });
}

// A tuft: a dozen blades fanning out from the bottom middle, tapering to their tips, cut out by
// alpha. One quad carries many blades: a software renderer pays for every triangle it sets up.
Image Blades() {
  return Paint(128, [](float u, float v) {
    const float height = 1 - v;  // 0 at the root, 1 at the top
    for (int b = 0; b < 12; ++b) {
      const float spread = (float(b) + 0.5f) / 12 - 0.5f;  // -0.5 .. 0.5
      const float lean = spread * 0.9f + 0.06f * std::sin(float(b) * 2.3f);
      const float centre = 0.5f + lean * height + 0.08f * height * height * std::sin(float(b) * 1.7f);
      const float tip = 0.55f + 0.43f * TileNoise(float(b) * 1.3f, 0.5f, 16, 47) * (1 - std::fabs(spread));
      const float half = 0.035f * (1 - height / tip) + 0.004f;
      if (height < tip && std::fabs(u - centre) < half) {
        const Rgba low = FromBytes(44, 78, 28), high = FromBytes(132, 164, 72);
        return Mix(low, high, std::min(1.f, height / tip + 0.1f * TileNoise(u * 40, v * 40, 40, 48)));
      }
    }
    return Rgba{0, 0, 0, 0};
  });
}

// A patch of trodden earth fading out to its rim.
Image Earth() {
  return Paint(128, [](float u, float v) {
    const float du = u - 0.5f, dv = v - 0.5f, r = std::sqrt(du * du + dv * dv) * 2;
    const float edge = 0.75f + 0.2f * TileFbm(u * 6, v * 6, 6, 3, 49);
    const float a = std::clamp((edge - r) * 4.f, 0.f, 1.f) * 0.85f;
    Rgba c = Mix(FromBytes(104, 86, 60), FromBytes(140, 118, 84), TileFbm(u * 12, v * 12, 12, 3, 50));
    c.a = a;
    return c;
  });
}

}  // namespace

bool WriteTerrainTextures(const std::string& dataFolder) {
  const std::string textures = dataFolder + "/Textures/";
  std::error_code error;
  for (const char* folder : {"Terra", "Grass", "Decals"}) {
    std::filesystem::create_directories(textures + folder, error);
    if (error) {
      std::fprintf(stderr, "cannot create %s%s: %s\n", textures.c_str(), folder, error.message().c_str());
      return false;
    }
  }
  Image black(8, 8);
  for (Rgba& p : black.pixels) p = FromBytes(0, 0, 0);
  bool ok = WriteBmpFile(textures + "Terra/Black.bmp", black);
  ok = WritePngFile(textures + "Terra/meadow.png", Meadow(), false) && ok;
  ok = WritePngFile(textures + "Terra/beach.png", Beach(), false) && ok;
  ok = WritePngFile(textures + "Terra/cliff.png", Cliff(), false) && ok;
  ok = WritePngFile(textures + "Grass/blades.png", Blades(), true) && ok;
  ok = WritePngFile(textures + "Decals/earth.png", Earth(), true) && ok;
  return ok;
}
