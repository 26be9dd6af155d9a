// A picture loaded from a BMP file in memory, kept top-down with its info
// header and palette, for painting into windows (the preview picture and the
// dialog pictures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DibPicture {
 public:
  // From a BMP block; fails (and stays unloaded) unless it starts with "BM".
  bool LoadFromMemory(const uint8_t* data, size_t size);
  bool LoadFromFile(const std::string& path);

  bool IsLoaded() const { return loaded_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitCount_; }
  int Stride() const { return stride_; }
  const uint8_t* Pixels() const { return pixels_.data(); }
  // The 40-byte info header (height negative: top-down) and the palette.
  const std::vector<uint8_t>& Header() const { return header_; }
  // Palette entries (B, G, R, reserved) for pictures under 24 bits.
  const uint8_t* Palette() const { return header_.size() > 40 ? header_.data() + 40 : nullptr; }

  // Converts to 32-bit 0xAARRGGBB pixels, top row first (alpha 255).
  void ToArgb(std::vector<uint32_t>& out) const;

 private:
  bool loaded_ = false;
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> header_;
};
