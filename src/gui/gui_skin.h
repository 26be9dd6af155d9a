// The GUI skin and font as data: the skin file (XML, one value per element
// in a "val" attribute) with its font parameters, skin texture name, layout
// metrics and per-kind entries of parameters and sprite elements; the font's
// width table file; text measurement. Parsed from memory blocks, no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSkinTextureSize = 512;  // sprites are given in pixels of a 512 x 512 texture
constexpr int kMaxSprites = 8;

enum class SkinElementType : int { kSingle, kLineH, kLineResizeH, kBorder, kLineV, kLineResizeV, kUnknown };
// How many sprites a type needs (0 for an unknown type: never drawn).
int SpritesNeeded(SkinElementType type);

struct SkinSprite {
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;  // fractions of the texture
  // The sprite's own size in layout units (one unit per texture pixel).
  float Width() const { return (u2 - u1) * kSkinTextureSize; }
  float Height() const { return (v2 - v1) * kSkinTextureSize; }
};

struct SkinElement {
  char name[64] = {};
  SkinElementType type = SkinElementType::kUnknown;
  float offsetX1 = 0, offsetY1 = 0, offsetX2 = 0, offsetY2 = 0;
  SkinSprite sprites[kMaxSprites];
  int spriteCount = 0;
  bool valid = false;  // as many sprites as the type needs
};

struct SkinParameter {
  char name[64] = {};
  bool isColour = false;
  float value = 0;
  float r = 1, g = 1, b = 1;
};

struct SkinEntry {
  char id[64] = {};
  std::vector<SkinParameter> parameters;
  std::vector<SkinElement> elements;
};

struct FontInfo {
  float size = 16;
  int numChars = 224, textureWd = 512, textureHgt = 512, charWd = 32, charHgt = 32;
  float density = 1, aspect = 1;
  char texture[256] = {};
  char fontWidth[256] = {};
};

struct SkinData {
  bool loaded = false;  // the file parsed; an empty skin answers every lookup with nothing
  FontInfo font;
  char skinTexture[256] = {};
  char metrics[64] = {};
  std::vector<SkinEntry> entries;

  bool PixelUnits() const { return metrics[0] == 'A' || metrics[0] == 'a'; }
  // Lookups ignore letter case; null / 0 / white when missing.
  const SkinEntry* Find(const char* kind) const;
  static const SkinElement* Element(const SkinEntry* entry, const char* name);
  static float Float(const SkinEntry* entry, const char* name);
  static void Colour(const SkinEntry* entry, const char* name, float out[4]);
};

// Parses a skin file held in memory. On failure out is empty (loaded false)
// and error says why.
bool ParseSkin(const char* text, size_t size, SkinData& out, std::string* error = nullptr);

// The glyph widths of a font, one per glyph slot, and the measurement of text.
class FontMetrics {
 public:
  void Reset(const FontInfo& info);  // every width CharWd
  // Reads a "FontWidth" table (entries "%i=%i") from memory over the widths.
  // Returns the number of entries read (at most 256).
  int ReadWidthTable(const char* text, size_t size);
  // The glyph slot a character is drawn with.
  int GlyphOf(unsigned char c) const;
  int Width(int glyph) const { return glyph >= 0 && glyph < 256 ? widths_[glyph] : 0; }
  // The width in layout units of one glyph at size (its advance without density).
  float GlyphWidth(int glyph, float size, float heightOverWidth) const;
  float TextWidth(const char* text, float size, float heightOverWidth) const;
  const FontInfo& Info() const { return info_; }

 private:
  FontInfo info_;
  int widths_[256] = {};
};
