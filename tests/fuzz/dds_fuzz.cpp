// Fuzz target: the DDS reader on arbitrary bytes, then every surface of what
// it accepts converted to RGBA and written back. Nothing may crash or read
// outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DdsImage image;
  if (ReadDds(data, size, image) != DdsError::kNone) return 0;
  std::vector<uint8_t> rgba;
  for (uint32_t face = 0; face < image.FaceCount(); ++face)
    for (uint32_t level = 0; level < image.mipLevels; ++level) DdsSurfaceToRgba(image, face, level, rgba);
  std::vector<uint8_t> written;
  if (!WriteDds(image, written)) __builtin_trap();  // whatever we read, we can write
  return 0;
}
