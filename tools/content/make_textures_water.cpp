// The water's textures: the sky as an environment cube, the fresnel ramp
// and the animated foam, all deterministic.
#include "make_textures_water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "content_image.h"
#include "make_textures.h"
#include "platform/file_io.h"
#include "render/dds.h"

namespace {

constexpr int kCubeEdge = 64;
constexpr int kFoamFrames = 4;

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

// The direction through texel (u, v) of cube face f (+X, -X, +Y, -Y, +Z, -Z
// with the cube map's usual face axes: on the side faces v runs down).
void CubeDirection(int face, float u, float v, float d[3]) {
  const float s = 2 * u - 1, t = 2 * v - 1;
  switch (face) {
    case 0: d[0] = 1, d[1] = -t, d[2] = -s; break;
    case 1: d[0] = -1, d[1] = -t, d[2] = s; break;
    case 2: d[0] = s, d[1] = 1, d[2] = t; break;
    case 3: d[0] = s, d[1] = -1, d[2] = -t; break;
    case 4: d[0] = s, d[1] = -t, d[2] = 1; break;
    default: d[0] = -s, d[1] = -t, d[2] = -1; break;
  }
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) d[i] /= length;
}

bool WriteCube(const std::string& path) {
  DdsImage image;
  image.kind = DdsKind::kCube;
  image.format = kDdsA8R8G8B8;
  image.width = image.height = kCubeEdge;
  for (int face = 0; face < 6; ++face)
    for (int y = 0; y < kCubeEdge; ++y)
      for (int x = 0; x < kCubeEdge; ++x) {
        float d[3];
        CubeDirection(face, (float(x) + 0.5f) / kCubeEdge, (float(y) + 0.5f) / kCubeEdge, d);
        const Rgba c = SkyColour(d[0], d[1], d[2]);
        for (uint8_t b : {Byte(c.b), Byte(c.g), Byte(c.r), uint8_t(255)}) image.data.push_back(b);
      }
  std::vector<uint8_t> bytes;
  std::string detail;
  if (WriteDds(image, bytes) && WriteFileAtomically(path, bytes.data(), bytes.size(), 0644, &detail)) return true;
  std::fprintf(stderr, "ketra3d-content-media: cannot write %s %s\n", path.c_str(), detail.c_str());
  return false;
}

// Schlick's reflectance of water along the ramp: u is the cosine between
// the surface normal and the view.
Image Fresnel() {
  Image image(256, 4);
  for (int x = 0; x < 256; ++x) {
    const float c = (float(x) + 0.5f) / 256, r = 0.02f + 0.98f * std::pow(1 - c, 5.f);
    for (int y = 0; y < 4; ++y) image.At(x, y) = {r, r, r, 1};
  }
  return image;
}

// Foam streaks drifting a little from frame to frame.
Image Foam(int frame) {
  Image image(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float u = (float(x) + 0.5f) / 128, v = (float(y) + 0.5f) / 128, shift = float(frame) / kFoamFrames;
      const float n = TileFbm(u * 8 + shift * 8, v * 8, 8, 4, 97);
      const float foam = std::clamp((n - 0.55f) * 4.f, 0.f, 1.f);
      image.At(x, y) = Mix(FromBytes(28, 84, 112), FromBytes(236, 244, 248), foam);
    }
  return image;
}

}  // namespace

bool WriteWaterTextures(const std::string& dataFolder) {
  const std::string textures = dataFolder + "/Textures/", foam = textures + "Water2/";
  std::error_code error;
  std::filesystem::create_directories(foam, error);
  if (error) {
    std::fprintf(stderr, "ketra3d-content-media: cannot create %s: %s\n", foam.c_str(), error.message().c_str());
    return false;
  }
  bool ok = WriteCube(textures + "cubemap.dds");
  ok = WriteBmpFile(textures + "fresnel_water_linear.bmp", Fresnel()) && ok;
  std::string list;
  for (int frame = 0; frame < kFoamFrames; ++frame) {
    const std::string name = "foam" + std::to_string(frame) + ".png";
    ok = WritePngFile(foam + name, Foam(frame), false) && ok;
    list += name + " 0.25\r\n";
  }
  std::string detail;
  if (!WriteFileAtomically(foam + "Water.ifl", list.data(), list.size(), 0644, &detail)) {
    std::fprintf(stderr, "ketra3d-content-media: cannot write %sWater.ifl %s\n", foam.c_str(), detail.c_str());
    ok = false;
  }
  return ok;
}
