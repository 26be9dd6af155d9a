// Reading the skin file and the font width table from memory, the skin's
// lookups and text measurement. TinyXML through base/xml_document.
#include "gui/gui_skin.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/fixed_text.h"
#include "base/xml_document.h"
#include "base/xml_values.h"

// The sprite count each element type must provide; ReadElement marks an element valid only when it
// has at least this many, so a type of 0 is never valid.
int SpritesNeeded(SkinElementType type) {
  switch (type) {
    case SkinElementType::kSingle: return 1;
    case SkinElementType::kLineH:
    case SkinElementType::kLineResizeH:
    case SkinElementType::kLineV:
    case SkinElementType::kLineResizeV: return 3;
    case SkinElementType::kBorder: return 8;
    default: return 0;
  }
}

namespace {
// A linear, case-sensitive match against the six known type names; any other text, including a
// differently cased name, gives kUnknown.
SkinElementType TypeOf(const char* name) {
  static constexpr struct {
    const char* name;
    SkinElementType type;
  } kTypes[] = {{"Single", SkinElementType::kSingle},         {"LineH", SkinElementType::kLineH},
                {"LineResizeH", SkinElementType::kLineResizeH}, {"Border", SkinElementType::kBorder},
                {"LineV", SkinElementType::kLineV},           {"LineResizeV", SkinElementType::kLineResizeV}};
  for (const auto& t : kTypes) {
    if (std::strcmp(t.name, name) == 0) return t.type;
  }
  return SkinElementType::kUnknown;
}

void ReadElement(const TiXmlElement& e, SkinElement& out) {
  ReadText(e, "ID", out.name);
  char type[32] = {};
  ReadText(e, "Type", type);
  out.type = TypeOf(type);
  ReadFloat(e, "offset_x1", out.offsetX1);
  ReadFloat(e, "offset_y1", out.offsetY1);
  ReadFloat(e, "offset_x2", out.offsetX2);
  ReadFloat(e, "offset_y2", out.offsetY2);
  // Sprites past kMaxSprites are not read, so spriteCount never exceeds the array.
  for (const TiXmlElement* s = e.FirstChildElement("Sprite"); s != nullptr && out.spriteCount < kMaxSprites;
       s = s->NextSiblingElement("Sprite")) {
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    ReadFloat(*s, "u1", u1);
    ReadFloat(*s, "v1", v1);
    ReadFloat(*s, "u2", u2);
    ReadFloat(*s, "v2", v2);
    // Sprite corners are written in pixels of the skin texture and stored as fractions, e.g. u1 =
    // 128 becomes 128 / 512 = 0.25.
    out.sprites[out.spriteCount++] = {u1 / kSkinTextureSize, v1 / kSkinTextureSize, u2 / kSkinTextureSize,
                                      v2 / kSkinTextureSize};
  }
  int needed = SpritesNeeded(out.type);
  // Extra sprites are allowed, too few are not: a Border with 7 sprites is invalid, a Single with
  // 2 is valid.
  out.valid = needed > 0 && out.spriteCount >= needed;
}

void ReadParameter(const TiXmlElement& e, SkinParameter& out) {
  ReadText(e, "ID", out.name);
  char type[16] = {};
  ReadText(e, "Type", type);
  // Only the exact, lower-case type "color" reads R, G and B; every other type reads the "float"
  // value instead.
  out.isColour = std::strcmp(type, "color") == 0;
  if (out.isColour) {
    ReadFloat(e, "R", out.r);
    ReadFloat(e, "G", out.g);
    ReadFloat(e, "B", out.b);
  } else {
    ReadFloat(e, "float", out.value);
  }
}
}  // namespace

bool ParseSkin(const char* text, size_t size, SkinData& out, std::string* error) {
  // Resetting first means every failure return leaves out empty with loaded false.
  out = SkinData();
  TiXmlDocument document;
  if (!ParseXmlText(document, text, size, error)) return false;
  const TiXmlElement* root = document.RootElement();
  // The root name is compared case-sensitively, unlike the later lookups by id and name.
  if (root == nullptr || std::strcmp(root->Value(), "Skin") != 0) {
    if (error != nullptr) *error = "the root element is not Skin";
    return false;
  }
  if (const TiXmlElement* font = root->FirstChildElement("Font")) {
    FontInfo& f = out.font;
    ReadFloat(*font, "Size", f.size);
    ReadInt(*font, "NumChars", f.numChars);
    ReadInt(*font, "TextureWd", f.textureWd);
    ReadInt(*font, "TextureHgt", f.textureHgt);
    ReadInt(*font, "CharWd", f.charWd);
    ReadInt(*font, "CharHgt", f.charHgt);
    ReadFloat(*font, "Density", f.density);
    ReadFloat(*font, "Aspect", f.aspect);
    ReadText(*font, "Texture", f.texture);
    ReadText(*font, "FontWidth", f.fontWidth);
    // Sizes that would divide by zero or index outside the glyph slots.
    f.numChars = std::clamp(f.numChars, 1, 256);
    f.charWd = std::max(f.charWd, 1);
    f.charHgt = std::max(f.charHgt, 1);
    f.textureWd = std::max(f.textureWd, 1);
    f.textureHgt = std::max(f.textureHgt, 1);
  }
  ReadText(*root, "SkinTexture", out.skinTexture);
  ReadText(*root, "SkinMetrics", out.metrics);
  // Entries keep document order and duplicates are kept; Find returns the first whose id matches.
  for (const TiXmlElement* w = root->FirstChildElement("Widget"); w != nullptr; w = w->NextSiblingElement("Widget")) {
    SkinEntry entry;
    ReadText(*w, "ID", entry.id);
    // Parameters are read from children named "parametr", spelled as it stands here.
    for (const TiXmlElement* p = w->FirstChildElement("parametr"); p != nullptr;
         p = p->NextSiblingElement("parametr")) {
      entry.parameters.emplace_back();
      ReadParameter(*p, entry.parameters.back());
    }
    for (const TiXmlElement* e = w->FirstChildElement("Element"); e != nullptr; e = e->NextSiblingElement("Element")) {
      entry.elements.emplace_back();
      ReadElement(*e, entry.elements.back());
    }
    out.entries.push_back(std::move(entry));
  }
  // Set only after the whole document was walked; element and parameter values that are missing
  // keep their defaults.
  out.loaded = true;
  return true;
}

// A linear search ignoring letter case.
const SkinEntry* SkinData::Find(const char* kind) const {
  for (const SkinEntry& e : entries) {
    if (EqualsNoCase(e.id, kind)) return &e;
  }
  return nullptr;
}

const SkinElement* SkinData::Element(const SkinEntry* entry, const char* name) {
  if (entry == nullptr) return nullptr;
  for (const SkinElement& e : entry->elements) {
    if (EqualsNoCase(e.name, name)) return &e;
  }
  return nullptr;
}

// Colour parameters with the same name are skipped; a missing name returns 0, which cannot be told
// from a stored 0.
float SkinData::Float(const SkinEntry* entry, const char* name) {
  if (entry == nullptr) return 0;
  for (const SkinParameter& p : entry->parameters) {
    if (!p.isColour && EqualsNoCase(p.name, name)) return p.value;
  }
  return 0;
}

// Starts as opaque white; only R, G and B are taken from the file, so out[3] always stays 1.
void SkinData::Colour(const SkinEntry* entry, const char* name, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 1;
  if (entry == nullptr) return;
  for (const SkinParameter& p : entry->parameters) {
    if (p.isColour && EqualsNoCase(p.name, name)) {
      out[0] = p.r, out[1] = p.g, out[2] = p.b;
      return;
    }
  }
}

// [SECTION] Font

void FontMetrics::Reset(const FontInfo& info) {
  // Every slot starts at the full cell width so glyphs that a width table leaves out still advance
  // by charWd.
  info_ = info;
  std::fill(std::begin(widths_), std::end(widths_), info.charWd);
}

namespace {
// Reads an optionally signed decimal integer as "%i" would (hexadecimal and
// octal forms are not used by width files); false when none starts at p.
bool ReadInteger(const char*& p, const char* end, long& value) {
  // Works on a copy so that p moves only when a number was read; on failure the caller's position
  // is unchanged.
  const char* q = p;
  while (q < end && std::isspace(static_cast<unsigned char>(*q))) ++q;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  if (q >= end || !std::isdigit(static_cast<unsigned char>(*q))) return false;
  long v = 0;
  while (q < end && std::isdigit(static_cast<unsigned char>(*q))) {
    // Once v reaches 100000000 the remaining digits are consumed but ignored, keeping v in range.
    if (v < 100000000) v = v * 10 + (*q - '0');  // widths are small; cap instead of overflowing
    ++q;
  }
  value = negative ? -v : v;
  p = q;
  return true;
}
}  // namespace

int FontMetrics::ReadWidthTable(const char* text, size_t size) {
  const char* p = text;
  const char* end = text + size;
  int n = 0;
  // Reads at most 256 entries and stops at the first one not in the form number = number; the
  // entry's position n, not its left-hand number, chooses the slot.
  for (; n < 256; ++n) {
    long first = 0, second = 0;
    if (!ReadInteger(p, end, first)) break;
    if (p >= end || *p != '=') break;
    ++p;
    if (!ReadInteger(p, end, second)) break;
    // The stored width is the right-hand number plus one, limited to 0..charWd; with charWd 32,
    // "65=14" gives 15 and "66=40" gives 32.
    int width = int(std::clamp(second + 1, 0L, long(info_.charWd)));
    // A small font takes entries as slots directly; a larger one shifts entries 32 and up down by
    // 32 and puts the first 32 after them, e.g. with 224 glyphs entry 32 goes to slot 0 and entry
    // 0 to slot 192.
    int slot = info_.numChars <= 128 ? n : (n >= 32 ? n - 32 : info_.numChars - 32 + n);
    if (slot >= 0 && slot < 256) widths_[slot] = width;
  }
  return n;
}

int FontMetrics::GlyphOf(unsigned char c) const {
  // Control codes are drawn as a space; codes past the font's glyph count fall back to slot 31.
  int code = c < 32 ? 32 : c;
  int glyph = code - 32;
  return glyph >= info_.numChars ? 31 : glyph;
}

float FontMetrics::GlyphWidth(int glyph, float size, float heightOverWidth) const {
  // E.g. a 1024 x 768 view (0.75), aspect 1, size 16 and a 16-wide glyph in 32-wide cells: 0.75 *
  // 16 * 16 / 32 = 6 units.
  return heightOverWidth * info_.aspect * size * float(Width(glyph)) / float(info_.charWd);
}

float FontMetrics::TextWidth(const char* text, float size, float heightOverWidth) const {
  float total = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    float w = GlyphWidth(GlyphOf(static_cast<unsigned char>(*c)), size, heightOverWidth);
    // Density scales every advance but the last glyph's, so with two 6-unit glyphs and density 0.9
    // the width is 5.4 + 6 = 11.4.
    total += c[1] != '\0' ? w * info_.density : w;
  }
  return total;
}
