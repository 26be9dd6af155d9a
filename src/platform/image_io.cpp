// Image files over stb (see image_io.h). The stb package's library already
// holds the implementations; no STB_*_IMPLEMENTATION here.
#include "platform/image_io.h"

#include <stb_image.h>        // stbi_load
#include <stb_image_write.h>  // stbi_write_png

// Packs each 0xAARRGGBB pixel into the R, G, B, A byte order stb writes, so 0x80FF2010 becomes the
// bytes FF 20 10 80; each row is width * 4 bytes.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    uint32_t p = pixels[i];
    rgba[i * 4] = (p >> 16) & 0xFF, rgba[i * 4 + 1] = (p >> 8) & 0xFF, rgba[i * 4 + 2] = p & 0xFF,
    rgba[i * 4 + 3] = p >> 24;
  }
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool ReadImage(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
  int channels = 0;
  // Asks stb for four channels whatever the file holds, so grey or RGB files come back as RGBA
  // with opaque alpha; channels receives the file's own count and goes unused.
  stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (data == nullptr) return false;
  pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint32_t>(data[i * 4 + 3]) << 24 | data[i * 4] << 16 | data[i * 4 + 1] << 8 | data[i * 4 + 2];
  stbi_image_free(data);
  return true;
}
