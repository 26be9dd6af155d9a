// Fuzz target: the GUI skin reader on arbitrary bytes, then every lookup
// and text measurement over what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/gui_skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkinData skin;
  ParseSkin(reinterpret_cast<const char*>(data), size, skin);
  for (const SkinEntry& entry : skin.entries) {
    float colour[4];
    SkinData::Colour(&entry, "text_color", colour);
    (void)SkinData::Float(&entry, "Text_offset_x");
    for (const SkinElement& e : entry.elements) {
      if (e.valid && e.spriteCount < SpritesNeeded(e.type)) __builtin_trap();
    }
  }
  FontMetrics font;
  font.Reset(skin.font);
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  (void)font.TextWidth(all.c_str(), skin.font.size, 0.75f);
  return 0;
}
