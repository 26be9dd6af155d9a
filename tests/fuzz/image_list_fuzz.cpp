// Fuzz target: both image-list forms on arbitrary bytes, and the timing of
// whatever durations come out. Nothing may crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/image_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  for (const auto& frames : {ParseImageListLines(text, size), ParseImageListTokens(text, size)}) {
    std::vector<float> durations;
    for (const ImageListFrame& f : frames) durations.push_back(f.duration);
    float cycle = ImageListCycleLength(durations);
    float time = 0.f;
    for (float step : {0.5f, 1e9f, 3.25f}) {
      time = AdvanceImageListTime(time, step, cycle);
      int frame = ImageListFrameAt(durations, time);
      if (frame >= int(durations.size())) __builtin_trap();
    }
  }
  return 0;
}
