// Pictures for the generated content: an RGBA image, deterministic value
// noise, and writers for PNG (textures) and 24-bit BMP (dialog pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;  // row by row from the top
  Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
  Rgba& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgba& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Smooth value noise in 0..1 that tiles with the given period (in lattice
// cells), seeded so that every texture has its own pattern.
float TileNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves of TileNoise (each octave twice the frequency, half the
// weight), in 0..1; tiles with period cells at the lowest octave.
float TileFbm(float x, float y, int period, int octaves, uint32_t seed);

Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba FromBytes(int r, int g, int b, int a = 255);

// False (with a message on stderr) when the file cannot be written.
bool WritePngFile(const std::string& path, const Image& image, bool withAlpha);
bool WriteBmpFile(const std::string& path, const Image& image);
