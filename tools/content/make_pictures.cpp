/*
 * Paints the three dialog pictures in memory and writes them as BMP files: a dusk backdrop drawn
 * per pixel, white text drawn over it with FreeType, and a four-colour preview split by a light
 * cross. WriteDialogPictures draws the text first, then tries all three writes, and returns false
 * if any step failed.
 */
#include "make_pictures.h"

#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "content_image.h"

namespace {

// Draws text with FreeType into the image, its baseline at (x, baseline),
// blending colour over what is there by the glyphs' coverage.
bool DrawText(Image& image, const std::string& fontFile, int pixelHeight, int x, int baseline, const char* text,
              const Rgba& colour) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "ketra3d-content: cannot read the font %s\n", fontFile.c_str());
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight));
  for (const char* c = text; *c; ++c) {
    // The byte is widened through uint8_t so characters above 127 become codes 128 to 255 instead
    // of negative values; a glyph that fails to load is skipped and adds no advance.
    if (FT_Load_Char(face, FT_ULong(uint8_t(*c)), FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& glyph = face->glyph->bitmap;
    for (unsigned row = 0; row < glyph.rows; ++row)
      for (unsigned column = 0; column < glyph.width; ++column) {
        int px = x + face->glyph->bitmap_left + int(column), py = baseline - face->glyph->bitmap_top + int(row);
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
        // Rows are pitch bytes apart, which can be more than width.
        float coverage = glyph.buffer[row * unsigned(glyph.pitch) + column] / 255.f;
        image.At(px, py) = Mix(image.At(px, py), colour, coverage);
      }
    // advance.x is in 26.6 fixed point, so shifting by 6 gives whole pixels, e.g. 960 >> 6 = 15.
    x += int(face->glyph->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

Image Preview() {
  Image image(64, 48);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // The cross is three pixels thick: on a 64-wide image, |x - 32| < 2 covers columns 31 to 33.
      bool cross = std::abs(x - image.width / 2) < 2 || std::abs(y - image.height / 2) < 2;
      // Adding 1 for the right half and 2 for the bottom half gives the quarter in
      // kPreviewQuarters order, e.g. (40, 30) gives 3, bottom-right.
      const int* q = kPreviewQuarters[(x >= image.width / 2 ? 1 : 0) + (y >= image.height / 2 ? 2 : 0)];
      image.At(x, y) = cross ? FromBytes(240, 240, 240) : FromBytes(q[0], q[1], q[2]);
    }
  return image;
}

// A dusk sea under a gradient sky, the backdrop of both dialog pictures.
void PaintBackdrop(Image& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      float v = float(y) / float(image.height), u = float(x) / float(image.width);
      Rgba sky = Mix(FromBytes(40, 70, 140), FromBytes(240, 180, 120), v / 0.65f);
      Rgba sea = Mix(FromBytes(30, 70, 100), FromBytes(10, 30, 50), (v - 0.65f) / 0.35f);
      // The sky fills the top 65% and the sea the rest, and each blend runs from 0 to 1 across its
      // own band.
      Rgba c = v < 0.65f ? sky : sea;
      // A Gaussian glow centred at u = 0.7, v = 0.6, just above the horizon; the larger factor of
      // 120 makes it narrower vertically than horizontally.
      float glow = std::exp(-((u - 0.7f) * (u - 0.7f) * 40 + (v - 0.6f) * (v - 0.6f) * 120));
      image.At(x, y) = Mix(c, FromBytes(255, 240, 200), glow * 0.8f);
    }
}

}  // namespace

bool WriteDialogPictures(const std::string& dataFolder, const std::string& fontFile) {
  const std::string folder = dataFolder + "/Bitmap/";
  Image settings(128, 96);
  PaintBackdrop(settings);
  Image logo(240, 64);
  PaintBackdrop(logo);
  // Because of short-circuiting, the logo text is drawn only if the settings text succeeded.
  bool ok = DrawText(settings, fontFile, 28, 18, 52, "3D", FromBytes(255, 255, 255)) &&
            DrawText(logo, fontFile, 26, 12, 40, "Ketra 3D Saver", FromBytes(255, 255, 255));
  // The write comes before `&& ok`, so each file is still attempted after an earlier failure.
  ok = WriteBmpFile(folder + "Preview.bmp", Preview()) && ok;
  ok = WriteBmpFile(folder + "screen_settings.bmp", settings) && ok;
  ok = WriteBmpFile(folder + "Logo.bmp", logo) && ok;
  return ok;
}
