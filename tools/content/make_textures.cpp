// The demo's textures, each a small function of the pixel position built on
// tiling noise, so the files are the same on every build.
#include "make_textures.h"

#include <cmath>
#include <functional>

#include "content_image.h"

namespace {

constexpr float kPi = 3.14159265f;

// Direction toward the sun in the demo's world (y up); the scene's
// directional light shines the opposite way.
constexpr float kSunDirection[3] = {0.55f, 0.32f, 0.77f};

}  // namespace

// The sky's colour seen along a unit direction (y up): a gradient from a warm
// horizon to a deep zenith, a glow around the sun, and soft clouds.
Rgba SkyColour(float dx, float dy, float dz) {
  float up = std::max(dy, 0.f);
  Rgba horizon = FromBytes(236, 214, 186), zenith = FromBytes(52, 104, 178), below = FromBytes(70, 92, 112);
  Rgba colour = dy >= 0 ? Mix(horizon, zenith, std::pow(up, 0.55f)) : Mix(horizon, below, std::min(-dy * 4.f, 1.f));
  float sun = std::max(0.f, dx * kSunDirection[0] + dy * kSunDirection[1] + dz * kSunDirection[2]);
  colour = Mix(colour, FromBytes(255, 236, 190), std::pow(sun, 24.f) * 0.8f);
  colour = Mix(colour, FromBytes(255, 252, 235), std::pow(sun, 900.f));
  if (dy > 0.02f) {  // clouds on a plane above the viewer
    float px = dx / dy * 0.35f, pz = dz / dy * 0.35f;
    float cloud = TileFbm(px * 4.f + 100.f, pz * 4.f + 100.f, 64, 5, 77);
    cloud = std::clamp((cloud - 0.52f) * 3.2f, 0.f, 1.f) * std::min(1.f, (dy - 0.02f) * 6.f);
    Rgba lit = Mix(FromBytes(250, 246, 240), FromBytes(255, 230, 200), std::pow(sun, 4.f));
    colour = Mix(colour, lit, cloud * 0.85f);
  }
  return colour;
}

namespace {

Image Paint(int width, int height, const std::function<Rgba(float u, float v)>& paint) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.At(x, y) = paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
  return image;
}

Rgba Shade(const Rgba& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Image SkyDome() {
  // u goes once round the horizon (0 at +x, turning toward +z), v from the
  // zenith (0) down to 20 degrees below the horizon (1).
  return Paint(512, 256, [](float u, float v) {
    float azimuth = u * 2 * kPi, elevation = (0.5f - v * (0.5f + 20.f / 180.f)) * kPi;
    return SkyColour(std::cos(elevation) * std::cos(azimuth), std::sin(elevation), std::cos(elevation) * std::sin(azimuth));
  });
}

// One face of the SkyBox node's box (half extents 1000, 750, 1000): each
// pixel shows the sky along the direction of its point on the face, laid
// out as the box's texture coordinates place it (so, seen from inside, the
// faces meet without a seam).
Image SkyFace(int face) {
  return Paint(256, 256, [face](float u, float v) {
    float a = 2 * u - 1, b = 2 * v - 1, d[3];
    switch (face) {
      case 0: d[0] = 1000, d[1] = -750 * b, d[2] = 1000 * a; break;    // right (+x)
      case 1: d[0] = -1000, d[1] = -750 * b, d[2] = -1000 * a; break;  // left (-x)
      case 2: d[0] = 1000 * b, d[1] = 750, d[2] = 1000 * a; break;     // up (+y)
      case 3: d[0] = 1000 * a, d[1] = -750, d[2] = -1000 * b; break;   // down (-y)
      case 4: d[0] = -1000 * a, d[1] = -750 * b, d[2] = 1000; break;   // front (+z)
      default: d[0] = 1000 * a, d[1] = -750 * b, d[2] = -1000; break;  // back (-z)
    }
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return SkyColour(d[0] / length, d[1] / length, d[2] / length);
  });
}

Image Ground() {
  return Paint(256, 256, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 5, 11), patches = TileFbm(u * 3, v * 3, 3, 3, 12);
    Rgba grass = Mix(FromBytes(70, 112, 46), FromBytes(112, 140, 62), n);
    return Mix(grass, FromBytes(128, 114, 80), std::clamp((patches - 0.55f) * 4.f, 0.f, 0.7f));
  });
}

Image Sand() {
  return Paint(256, 256, [](float u, float v) {
    float n = TileFbm(u * 16, v * 16, 16, 4, 21), ripple = 0.5f + 0.5f * std::sin((v * 24 + TileFbm(u * 4, v * 4, 4, 2, 22) * 3) * 2 * kPi);
    return Shade(FromBytes(214, 194, 150), 0.82f + n * 0.2f + ripple * 0.06f);
  });
}

Image Rock() {
  return Paint(256, 256, [](float u, float v) {
    float n = TileFbm(u * 6, v * 6, 6, 6, 31);
    float crack = std::abs(TileFbm(u * 5, v * 5, 5, 3, 32) - 0.5f);
    Rgba base = Mix(FromBytes(92, 90, 86), FromBytes(150, 146, 136), n);
    return crack < 0.02f ? Shade(base, 0.55f) : Mix(base, FromBytes(96, 110, 70), std::clamp((n - 0.62f) * 3.f, 0.f, 0.5f));
  });
}

Image Stone() {  // whitewashed blocks in courses, for the lighthouse
  return Paint(256, 256, [](float u, float v) {
    float rows = v * 8, row = std::floor(rows), x = u * 4 + (int(row) % 2) * 0.5f;
    bool mortar = std::min(rows - row, 1 - (rows - row)) < 0.06f || std::min(x - std::floor(x), 1 - (x - std::floor(x))) < 0.03f;
    float n = TileFbm(u * 16, v * 16, 16, 4, 41);
    return mortar ? FromBytes(150, 146, 138) : Shade(FromBytes(232, 228, 218), 0.86f + n * 0.16f);
  });
}

Image Bark() {
  return Paint(256, 256, [](float u, float v) {
    float streak = TileFbm(u * 24, v * 3, 24, 4, 51);
    float groove = 0.5f + 0.5f * std::sin((u * 12 + streak * 2) * 2 * kPi);
    return Shade(FromBytes(104, 76, 52), 0.6f + groove * 0.3f + streak * 0.2f);
  });
}

Image Leaves() {
  return Paint(256, 256, [](float u, float v) {
    float n = TileFbm(u * 12, v * 12, 12, 4, 61), spots = TileNoise(u * 40, v * 40, 40, 62);
    return Mix(FromBytes(40, 86, 38), FromBytes(96, 146, 58), n * 0.7f + spots * 0.3f);
  });
}

Image Creature() {  // feathers: light belly, darker back with stripes
  return Paint(256, 256, [](float u, float v) {
    float stripe = 0.5f + 0.5f * std::sin((u * 10 + TileFbm(u * 4, v * 4, 4, 2, 71)) * 2 * kPi);
    Rgba back = Mix(FromBytes(60, 66, 80), FromBytes(96, 104, 120), stripe);
    return Mix(back, FromBytes(236, 232, 222), std::clamp((v - 0.45f) * 5.f, 0.f, 1.f));
  });
}

Image Water() {
  return Paint(256, 256, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 5, 81);
    return Mix(FromBytes(22, 74, 104), FromBytes(52, 134, 150), n);
  });
}

// Normals of a tiling height field of waves, packed as 0.5 + 0.5 n.
Image WaterNormals() {
  auto height = [](float u, float v) { return TileFbm(u * 8, v * 8, 8, 4, 91); };
  return Paint(256, 256, [&](float u, float v) {
    const float e = 1.f / 256.f;
    float dx = (height(u + e, v) - height(u - e, v)) * 6, dz = (height(u, v + e) - height(u, v - e)) * 6;
    float length = std::sqrt(dx * dx + dz * dz + 1);
    return Rgba{0.5f - 0.5f * dx / length, 0.5f - 0.5f * dz / length, 0.5f + 0.5f / length, 1};
  });
}

// A round soft sprite (white, falloff in alpha) for particles, and a flare
// ring with a bright core for the sun.
Image Particle() {
  return Paint(64, 64, [](float u, float v) {
    float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
    return Rgba{1, 1, 1, std::pow(std::max(0.f, 1 - r), 2.f)};
  });
}

Image Flare() {
  return Paint(128, 128, [](float u, float v) {
    float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
    float core = std::pow(std::max(0.f, 1 - r), 6.f), ring = std::exp(-std::pow((r - 0.7f) * 14.f, 2.f)) * 0.35f;
    return Rgba{1, 0.95f, 0.85f, std::min(1.f, core + ring)};
  });
}

}  // namespace

bool WriteDemoTextures(const std::string& dataFolder) {
  const std::string textures = dataFolder + "/Textures/";
  struct Output {
    std::string path;
    Image image;
    bool alpha;
  };
  std::vector<Output> outputs;
  outputs.push_back({textures + "sky.png", SkyDome(), false});
  outputs.push_back({textures + "ground.png", Ground(), false});
  outputs.push_back({textures + "sand.png", Sand(), false});
  outputs.push_back({textures + "rock.png", Rock(), false});
  outputs.push_back({textures + "stone.png", Stone(), false});
  outputs.push_back({textures + "bark.png", Bark(), false});
  outputs.push_back({textures + "leaves.png", Leaves(), false});
  outputs.push_back({textures + "creature.png", Creature(), false});
  outputs.push_back({textures + "water.png", Water(), false});
  outputs.push_back({textures + "water_normal.png", WaterNormals(), false});
  outputs.push_back({textures + "particle.png", Particle(), true});
  outputs.push_back({textures + "Sun/flare.png", Flare(), true});
  const char* faces[] = {"rt", "lf", "up", "dn", "ft", "bk"};
  for (int face = 0; face < 6; ++face)
    outputs.push_back({textures + "SkyBox/sky_" + faces[face] + ".png", SkyFace(face), false});
  bool ok = true;
  for (const Output& output : outputs) ok = WritePngFile(output.path, output.image, output.alpha) && ok;
  return ok;
}
