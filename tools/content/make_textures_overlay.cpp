// The overlay pictures, in the demo's warm island colours: glyphs drawn with
// FreeType, the clock and the loading pictures painted from simple shapes, so
// the files are the same on every build. TGA for pictures with alpha (the
// names the saver loads), JPEG for the full-screen loading picture.
#include "make_textures_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb/stb_image_write.h>

#include "content_image.h"

namespace {

constexpr float kPi = 3.14159265f;

uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "ketra3d-content: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Uncompressed 32-bit TGA, rows from the top (descriptor bit 5).
bool WriteTgaFile(const std::string& path, const Image& image) {
  std::vector<uint8_t> file(18, 0);
  file[2] = 2;
  file[12] = uint8_t(image.width), file[13] = uint8_t(image.width >> 8);
  file[14] = uint8_t(image.height), file[15] = uint8_t(image.height >> 8);
  file[16] = 32;
  file[17] = 0x28;  // 8 alpha bits, top-left origin
  for (const Rgba& p : image.pixels) {
    file.push_back(Byte(p.b));
    file.push_back(Byte(p.g));
    file.push_back(Byte(p.r));
    file.push_back(Byte(p.a));
  }
  return WriteBytes(path, file);
}

bool WriteJpegFile(const std::string& path, const Image& image) {
  std::vector<uint8_t> rgb;
  for (const Rgba& p : image.pixels) rgb.insert(rgb.end(), {Byte(p.r), Byte(p.g), Byte(p.b)});
  std::vector<uint8_t> file;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_jpg_to_func(append, &file, image.width, image.height, 3, rgb.data(), 90)) return false;
  return WriteBytes(path, file);
}

// Coverage of one character, centred in a cell of the strip.
struct GlyphPainter {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool Open(const std::string& fontFile, int pixelHeight) {
    if (FT_Init_FreeType(&library) != 0) return false;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
      std::fprintf(stderr, "ketra3d-content: cannot read the font %s\n", fontFile.c_str());
      return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight));
    return true;
  }
  ~GlyphPainter() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  // Writes the glyph's coverage into mask (the cell's size), centred.
  void Draw(char c, std::vector<float>& mask, int cellW, int cellH, int baseline) {
    if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_RENDER) != 0) return;
    const FT_Bitmap& g = face->glyph->bitmap;
    int left = (cellW - int(g.width)) / 2;
    for (unsigned row = 0; row < g.rows; ++row)
      for (unsigned column = 0; column < g.width; ++column) {
        int px = left + int(column), py = baseline - face->glyph->bitmap_top + int(row);
        if (px < 0 || py < 0 || px >= cellW || py >= cellH) continue;
        mask[size_t(py * cellW + px)] = g.buffer[row * unsigned(g.pitch) + column] / 255.f;
      }
  }
};

// 15 cells: 0-9, ':', a dash as the filler, then "A", "M", "P" (AM / PM).
bool DigitStrip(const std::string& path, const std::string& fontFile) {
  constexpr int kCellW = 32, kCellH = 48;
  GlyphPainter painter;
  if (!painter.Open(fontFile, 38)) return false;
  Image image(kCellW * 15, kCellH);
  const char cells[15] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', '-', 'A', 'M', 'P'};
  for (int cell = 0; cell < 15; ++cell) {
    std::vector<float> mask(size_t(kCellW * kCellH), 0.f);
    painter.Draw(cells[cell], mask, kCellW, kCellH, 40);
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        // A soft dark rim behind the glyph keeps it readable over bright sky.
        float rim = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            int sx = x + dx, sy = y + dy;
            if (sx >= 0 && sy >= 0 && sx < kCellW && sy < kCellH) rim = std::max(rim, mask[size_t(sy * kCellW + sx)]);
          }
        float c = mask[size_t(y * kCellW + x)];
        Rgba glyph = Mix(FromBytes(255, 246, 220), FromBytes(255, 196, 120), float(y) / kCellH);
        Rgba out = Mix(FromBytes(30, 40, 60), glyph, c);
        out.a = std::max(c, rim * 0.6f);
        image.At(cell * kCellW + x, y) = out;
      }
  }
  return WriteTgaFile(path, image);
}

// A round face with twelve marks; transparent outside the rim.
Image ClockFace() {
  constexpr int kSize = 256;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1, r = std::sqrt(dx * dx + dy * dy);
      Rgba c = Mix(FromBytes(250, 240, 215), FromBytes(225, 200, 160), r);
      if (r > 0.9f) c = FromBytes(120, 80, 50);  // the rim
      float angle = std::atan2(dx, -dy);         // clockwise from twelve
      float toMark = std::fabs(std::remainder(angle, kPi / 6)) * r;
      if (r > 0.72f && r < 0.86f && toMark < 0.025f) c = FromBytes(70, 50, 40);
      c.a = std::clamp((0.98f - r) * 60.f, 0.f, 1.f);
      image.At(x, y) = c;
    }
  return image;
}

// A hand pointing at twelve from the centre of the face, length and width
// as fractions of the face's half size.
Image Hand(float length, float width, const Rgba& colour) {
  constexpr int kSize = 256;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      float along = -dy;  // up the hand
      float taper = width * (1.f - 0.6f * std::max(along, 0.f) / length);
      float inside = (along > -0.12f && along < length && std::fabs(dx) < taper) ? 1.f : 0.f;
      if (dx * dx + dy * dy < 0.05f * 0.05f) inside = 1.f;  // the hub
      Rgba c = colour;
      c.a = inside;
      image.At(x, y) = c;
    }
  return image;
}

// The loading picture: the island at dusk, sea and sky bands with the sun.
Image LoaderPicture() {
  Image image(512, 384);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      float u = (x + 0.5f) / image.width, v = (y + 0.5f) / image.height;
      Rgba c = v < 0.62f ? Mix(FromBytes(40, 70, 140), FromBytes(240, 170, 110), v / 0.62f)
                         : Mix(FromBytes(30, 80, 110), FromBytes(10, 30, 50), (v - 0.62f) / 0.38f);
      float sun = std::hypot((u - 0.66f) * 1.33f, v - 0.5f);
      c = Mix(c, FromBytes(255, 230, 170), std::clamp((0.09f - sun) * 40.f, 0.f, 1.f));
      float island = 0.62f - 0.12f * std::exp(-std::pow((u - 0.3f) / 0.12f, 2.f));
      if (v > island && v < 0.62f) c = FromBytes(40, 50, 35);
      image.At(x, y) = c;
    }
  return image;
}

// A corner piece: a warm frame band along the two outer edges, fading inward.
Image Corner(bool right, bool down) {
  Image image(256, 128);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      float ex = right ? float(image.width - 1 - x) : float(x), ey = down ? float(image.height - 1 - y) : float(y);
      float edge = std::min(ex, ey);
      Rgba c = FromBytes(250, 210, 140);
      c.a = std::clamp(1.f - edge / 14.f, 0.f, 1.f) * 0.85f;
      image.At(x, y) = c;
    }
  return image;
}

}  // namespace

bool WriteOverlayPictures(const std::string& dataFolder, const std::string& fontFile) {
  std::error_code error;
  for (const char* folder : {"/Digits", "/Clock", "/Notification"})
    std::filesystem::create_directories(dataFolder + folder, error);
  bool ok = DigitStrip(dataFolder + "/Digits/digits.tga", fontFile);
  ok = WriteTgaFile(dataFolder + "/Clock/Table.tga", ClockFace()) && ok;
  ok = WriteTgaFile(dataFolder + "/Clock/HourArrow.tga", Hand(0.45f, 0.06f, FromBytes(60, 40, 30))) && ok;
  ok = WriteTgaFile(dataFolder + "/Clock/MinuteArrow.tga", Hand(0.7f, 0.045f, FromBytes(60, 40, 30))) && ok;
  ok = WriteTgaFile(dataFolder + "/Clock/SecondArrow.tga", Hand(0.8f, 0.015f, FromBytes(200, 50, 30))) && ok;
  ok = WriteJpegFile(dataFolder + "/Notification/Loader.jpg", LoaderPicture()) && ok;
  ok = WriteTgaFile(dataFolder + "/Notification/loader_lu.tga", Corner(false, false)) && ok;
  ok = WriteTgaFile(dataFolder + "/Notification/loader_ld.tga", Corner(false, true)) && ok;
  ok = WriteTgaFile(dataFolder + "/Notification/loader_ru.tga", Corner(true, false)) && ok;
  ok = WriteTgaFile(dataFolder + "/Notification/loader_rd.tga", Corner(true, true)) && ok;
  return ok;
}
