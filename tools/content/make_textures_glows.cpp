// The flare's textures, painted from the distance to the centre and written
// as uncompressed 32-bit TGA (top row first).
#include "make_textures_glows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Writes white (tinted by tint) with the painted alpha, premultiplied into
// the colour too, so the glows look the same added or blended.
template <class Paint>
bool WriteTga(const std::string& path, int size, Paint paint) {
  std::vector<uint8_t> bytes(18 + size_t(size) * size_t(size) * 4);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = uint8_t(size & 0xFF), bytes[13] = uint8_t(size >> 8);
  bytes[14] = uint8_t(size & 0xFF), bytes[15] = uint8_t(size >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, top row first
  uint8_t* out = bytes.data() + 18;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (float(x) + 0.5f) / float(size) - 0.5f, v = (float(y) + 0.5f) / float(size) - 0.5f;
      const float a = std::clamp(paint(std::sqrt(u * u + v * v) * 2), 0.0f, 1.0f);
      const uint8_t level = uint8_t(a * 255 + 0.5f);
      *out++ = level, *out++ = level, *out++ = level, *out++ = level;  // B, G, R, A
    }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "ketra3d-content-media: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

bool WriteGlowTextures(const std::string& dataFolder) {
  const std::string folder = dataFolder + "/Textures/Sun/";
  bool ok = WriteTga(folder + "corona.tga", 128, [](float r) {
    return std::pow(std::max(0.0f, 1 - r), 3.0f) + 0.25f * std::exp(-r * r * 30);
  });
  ok = WriteTga(folder + "coronacircle.tga", 64, [](float r) { return r < 0.8f ? 0.6f : (1 - r) * 3; }) && ok;
  ok = WriteTga(folder + "coronaringa.tga", 64, [](float r) { return std::exp(-std::pow((r - 0.8f) * 10, 2.0f)); }) &&
       ok;
  return ok;
}
