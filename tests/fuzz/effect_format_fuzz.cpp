// Fuzz target: the effect parser on arbitrary bytes (as source and inside the
// compiled container), then the GLSL text of every program it accepts.
// Nothing may crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/effect_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EffectSource source;
  EffectParseError error;
  if (ParseEffectSource(reinterpret_cast<const char*>(data), size, source, error)) {
    for (size_t i = 0; i < source.programs.size(); ++i) BuildProgramText(source, int(i));
    for (const EffectTechnique& t : source.techniques)
      for (const EffectPass& p : t.passes)
        if (p.vertexProgram < 0 || p.fragmentProgram < 0) __builtin_trap();
  }
  ReadEffectObject(data, size, source, error);
  LineOfGlslMessage(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
