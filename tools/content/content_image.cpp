/*
 * Makes and saves the generated pictures. Value noise comes from hashing wrapped lattice
 * coordinates with a seed; TileNoise smooths and blends it, and TileFbm sums it over octaves.
 * Images hold float channels that ToByte clamps and rounds to bytes. WritePngFile encodes them
 * with stb's in-memory writer and WriteBmpFile builds a 24-bit BMP by hand, and both hand the
 * finished bytes to SaveFile, which writes atomically and reports a failure on stderr.
 */
#include "content_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stb/stb_image_write.h>

#include "platform/file_io.h"

namespace {

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (WriteFileAtomically(path, bytes.data(), bytes.size(), 0644, &error)) return true;
  std::fprintf(stderr, "ketra3d-content: cannot write %s (%s)\n", path.c_str(), error.c_str());
  return false;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u ^ z * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float Lattice(int x, int y, int z, uint32_t seed) {
  // The low 24 bits divided by 0xFFFFFF give a value from 0 to 1 inclusive.
  return float(Hash(uint32_t(x), uint32_t(y), uint32_t(z), seed) & 0xFFFFFF) / float(0xFFFFFF);
}

// 3t²−2t³ has zero slope at 0 and 1, so neighbouring cells join without creases; Smooth(0.5) =
// 0.5.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// % can be negative in C++, and the second + period corrects that, e.g. Wrap(-1, 4) = (-1 + 4) % 4
// = 3; period must be positive.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Clamps, then rounds: 0.5 gives 128 and 1.2 gives 255.
uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = Smooth(x - float(x0)), fy = Smooth(y - float(y0));
  // Wrapping the corners makes cell period equal cell 0, so the noise at x and at x + period match
  // and the texture tiles.
  int xa = Wrap(x0, period), xb = Wrap(x0 + 1, period), ya = Wrap(y0, period), yb = Wrap(y0 + 1, period);
  float top = Lattice(xa, ya, 0, seed) + (Lattice(xb, ya, 0, seed) - Lattice(xa, ya, 0, seed)) * fx;
  float bottom = Lattice(xa, yb, 0, seed) + (Lattice(xb, yb, 0, seed) - Lattice(xa, yb, 0, seed)) * fx;
  return top + (bottom - top) * fy;
}

float TileFbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += TileNoise(x, y, period, seed + uint32_t(i) * 101u) * weight;
    total += weight;
    x *= 2;
    y *= 2;
    period *= 2;
    weight *= 0.5f;
  }
  // Dividing by the summed weights keeps the result in 0..1: three octaves weigh 0.5, 0.25 and
  // 0.125, for a total of 0.875. The period doubles with the coordinates, so every octave tiles
  // over the same area.
  return sum / total;
}


Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba FromBytes(int r, int g, int b, int a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

bool WritePngFile(const std::string& path, const Image& image, bool withAlpha) {
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> bytes;
  bytes.reserve(image.pixels.size() * size_t(channels));
  for (const Rgba& p : image.pixels) {
    bytes.push_back(ToByte(p.r));
    bytes.push_back(ToByte(p.g));
    bytes.push_back(ToByte(p.b));
    if (withAlpha) bytes.push_back(ToByte(p.a));
  }
  std::vector<uint8_t> file;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &file, image.width, image.height, channels, bytes.data(), image.width * channels)) {
    std::fprintf(stderr, "ketra3d-content: cannot encode %s\n", path.c_str());
    return false;
  }
  return SaveFile(path, file);
}

bool WriteBmpFile(const std::string& path, const Image& image) {
  // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) & ~3 = 16.
  const uint32_t stride = (uint32_t(image.width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = stride * uint32_t(image.height);
  std::vector<uint8_t> file(54 + pixelBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(image.width));
  put32(22, uint32_t(image.height));
  file[26] = 1;
  file[28] = 24;
  put32(34, pixelBytes);
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < image.height; ++y) {  // bottom-up rows
    uint8_t* row = &file[54 + size_t(image.height - 1 - y) * stride];
    for (int x = 0; x < image.width; ++x) {
      const Rgba& p = image.At(x, y);
      // BMP stores each pixel as blue, green, red.
      row[x * 3] = ToByte(p.b);
      row[x * 3 + 1] = ToByte(p.g);
      row[x * 3 + 2] = ToByte(p.r);
    }
  }
  return SaveFile(path, file);
}
