// Fuzz target: the font width table reader on arbitrary bytes, for a small
// and a large glyph count; every width stays within 0..CharWd.
#include <cstddef>
#include <cstdint>

#include "gui/gui_skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int numChars : {96, 224, 256}) {
    FontInfo info;
    info.numChars = numChars;
    info.charWd = 16;
    FontMetrics font;
    font.Reset(info);
    int read = font.ReadWidthTable(reinterpret_cast<const char*>(data), size);
    if (read < 0 || read > 256) __builtin_trap();
    for (int g = 0; g < 256; ++g) {
      if (font.Width(g) < 0 || font.Width(g) > 16) __builtin_trap();
    }
  }
  return 0;
}
