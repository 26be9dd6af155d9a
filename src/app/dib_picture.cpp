// BMP pictures for window painting (see dib_picture.h). Reads from a memory
// block with explicit bounds; anything that does not fit fails the load.
#include "app/dib_picture.h"

#include <cstring>

#include "platform/file_io.h"

namespace {

// Little-endian reads, as BMP stores its fields. The top byte is widened first so that the shift
// by 24 stays unsigned.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

}  // namespace

bool DibPicture::LoadFromMemory(const uint8_t* data, size_t size) {
  loaded_ = false;
  // Both headers must fit, and the block must start with the "BM" mark, read as the little-endian
  // value 0x4D42.
  if (data == nullptr || size < kFileHeaderSize + kInfoHeaderSize || ReadU16(data) != 0x4D42)
    return false;
  const uint8_t* info = data + kFileHeaderSize;
  int32_t width = static_cast<int32_t>(ReadU32(info + 4));
  int32_t rawHeight = static_cast<int32_t>(ReadU32(info + 8));
  int bitCount = ReadU16(info + 14);
  // Keeps positive widths up to 32768 and the listed depths. INT32_MIN is refused because negating
  // it would overflow.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 32768 ||
      (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
       bitCount != 32))
    return false;
  int height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (height > 32768) return false;
  // Width 10 at 24 bits gives 30 bytes, padded to 32; at 1 bit it gives 2 bytes, padded to 4.
  int stride = ((width * bitCount + 7) / 8 + 3) & ~3;  // whole bytes, then a multiple of 4

  // A palette holds 2^bitCount entries of four bytes: 8 bytes at 1 bit, 64 at 4 and 1024 at 8.
  size_t paletteBytes = bitCount == 24 ? 0 : (size_t{1} << bitCount) * 4;
  if (bitCount == 32 || bitCount == 16) paletteBytes = 0;  // no palette to index
  if (kFileHeaderSize + kInfoHeaderSize + paletteBytes > size) return false;
  uint32_t pixelOffset = ReadU32(data + 10);
  size_t pixelBytes = static_cast<size_t>(stride) * height;
  // Both checks work in size_t, and the offset is compared before the subtraction, so it cannot
  // wrap.
  if (pixelOffset > size || size - pixelOffset < pixelBytes) return false;

  header_.assign(info, info + kInfoHeaderSize + paletteBytes);
  pixels_.resize(pixelBytes);
  const uint8_t* rows = data + pixelOffset;
  for (int y = 0; y < height; ++y) {
    int from = rawHeight > 0 ? height - 1 - y : y;  // bottom-up files are turned over
    std::memcpy(&pixels_[static_cast<size_t>(y) * stride], rows + static_cast<size_t>(from) * stride, stride);
  }
  int32_t topDown = -height;
  // Bytes 8 to 11 of the info header hold the height. Writing -height marks the kept copy as
  // top-down, matching the turned-over rows.
  std::memcpy(&header_[8], &topDown, 4);
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  stride_ = stride;
  loaded_ = true;
  return true;
}

bool DibPicture::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    loaded_ = false;
    return false;
  }
  return LoadFromMemory(bytes.data(), bytes.size());
}

void DibPicture::ToArgb(std::vector<uint32_t>& out) const {
  // Opaque black fills the output first. An unloaded picture returns it as is, sized from the last
  // successful load, or empty before any.
  out.assign(static_cast<size_t>(width_) * height_, 0xFF000000u);
  if (!loaded_) return;
  const uint8_t* palette = Palette();
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = &pixels_[static_cast<size_t>(y) * stride_];
    uint32_t* dst = &out[static_cast<size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) {
      uint32_t b = 0, g = 0, r = 0;
      if (bitCount_ >= 24) {
        // 24- and 32-bit pixels are stored as B, G, R; the fourth byte of a 32-bit pixel is not
        // read.
        const uint8_t* p = row + x * (bitCount_ / 8);
        b = p[0], g = p[1], r = p[2];
      } else if (bitCount_ == 16) {  // 5-5-5
        uint16_t v = ReadU16(row + x * 2);
        // Each 5-bit channel is scaled to 0 to 255, so 31 becomes 255 and 16 becomes 131.
        r = (v >> 10 & 31) * 255 / 31, g = (v >> 5 & 31) * 255 / 31, b = (v & 31) * 255 / 31;
      } else {
        int perByte = 8 / bitCount_;
        // Packed pixels sit high bits first: at 4 bits, x=0 uses shift 4 and x=1 uses shift 0.
        int shift = 8 - bitCount_ * (x % perByte + 1);
        int index = row[x / perByte] >> shift & ((1 << bitCount_) - 1);
        const uint8_t* entry = palette + index * 4;
        b = entry[0], g = entry[1], r = entry[2];
      }
      dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
}
