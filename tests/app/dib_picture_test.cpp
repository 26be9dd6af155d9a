// BMP pictures for window painting: bottom-up and top-down files, palettes,
// and blocks that must be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/dib_picture.h"

namespace {

// Copies the value's bytes in host order into the buffer at that offset; the buffer must already
// be long enough there.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

// A 3 x 2 picture; rows hold pixel values 0..5 in reading order (top row first).
std::vector<uint8_t> MakeBmp(int bitCount, bool bottomUp) {
  const int width = 3, height = 2;
  // Each row's bytes are rounded up to a multiple of four: 3 pixels at 8 bits is 3 bytes, stored
  // as 4, and at 24 bits 9 bytes, stored as 12, the strides the test expects.
  int stride = ((width * bitCount + 7) / 8 + 3) & ~3;
  size_t palette = bitCount == 8 ? 256 * 4 : 0;
  // The 14-byte file header and the 40-byte info header come before the pixels, plus 1024 palette
  // bytes at 8 bits, giving 1078.
  size_t offset = 14 + 40 + palette;
  std::vector<uint8_t> b(offset + stride * height, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(offset));
  Put32(b, 14, 40);
  Put32(b, 18, width);
  // A negative height marks rows stored top-down; -2 is written as its two's-complement bytes.
  Put32(b, 22, static_cast<uint32_t>(bottomUp ? height : -height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint16_t>(bitCount));
  for (int i = 0; i < 256 && palette; ++i) {  // entry i = grey level i * 10
    b[54 + i * 4] = b[55 + i * 4] = b[56 + i * 4] = static_cast<uint8_t>(i * 10);
  }
  for (int y = 0; y < height; ++y) {
    // A bottom-up file stores the top row last, so row y = 0 lands in file row 1.
    int fileRow = bottomUp ? height - 1 - y : y;
    uint8_t* row = &b[offset + fileRow * stride];
    for (int x = 0; x < width; ++x) {
      // Pixel values run 0..5. At 8 bits they index the palette and at 24 bits they become grey v
      // * 10 directly, so both decode to the same picture.
      uint8_t v = static_cast<uint8_t>(y * width + x);
      if (bitCount == 8) row[x] = v;
      else row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = static_cast<uint8_t>(v * 10);
    }
  }
  return b;
}

TEST(DibPicture, RowsAreKeptTopDownWhateverTheFileOrder) {
  for (int bits : {8, 24}) {
    for (bool bottomUp : {true, false}) {
      std::vector<uint8_t> bmp = MakeBmp(bits, bottomUp);
      DibPicture picture;
      ASSERT_TRUE(picture.LoadFromMemory(bmp.data(), bmp.size()));
      EXPECT_EQ(picture.Width(), 3);
      EXPECT_EQ(picture.Height(), 2);
      EXPECT_EQ(picture.Stride(), bits == 8 ? 4 : 12);
      int32_t keptHeight;
      std::memcpy(&keptHeight, &picture.Header()[8], 4);
      // Whatever the file's order, the kept header says top-down with height -2.
      EXPECT_EQ(keptHeight, -2);
      EXPECT_EQ(picture.Header().size(), bits == 8 ? 40u + 1024u : 40u);
      std::vector<uint32_t> argb;
      picture.ToArgb(argb);
      // Pixel i must come out grey i * 10 with full alpha: pixel 5 is 0xFF323232.
      for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(argb[i], 0xFF000000u | (i * 10) * 0x010101u) << bits << " bits, pixel " << i;
    }
  }
}

TEST(DibPicture, RefusesBlocksThatAreNotBitmapsOrTooShort) {
  std::vector<uint8_t> bmp = MakeBmp(24, true);
  DibPicture picture;
  std::vector<uint8_t> bad = bmp;
  bad[0] = 'X';
  // A wrong magic, one byte missing and a null block are all refused, and the picture stays
  // unloaded.
  EXPECT_FALSE(picture.LoadFromMemory(bad.data(), bad.size()));
  EXPECT_FALSE(picture.LoadFromMemory(bmp.data(), bmp.size() - 1));
  EXPECT_FALSE(picture.LoadFromMemory(nullptr, 0));
  EXPECT_FALSE(picture.IsLoaded());
  EXPECT_FALSE(picture.LoadFromFile("/nonexistent.bmp"));
}

}  // namespace
