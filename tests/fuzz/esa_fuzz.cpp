// Fuzz target: the ESA reader on arbitrary bytes; what it accepts is sampled
// at several times, written back and read again to the same records.
// Nothing may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/anim_info.h"
#include "model/anim_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  bool namesRead = ReadEsaBoneNames(data, size, names);
  EsaSequence sequence;
  std::string out, error;
  if (DescribeEsa(data, size, out, error) != sequence.Load("fuzz.esa", "", data, size)) __builtin_trap();
  if (!sequence.IsLoaded()) return 0;
  // The skeleton reader accepts exactly what the full reader accepts.
  if (!namesRead || names.size() != sequence.Data().bones.size()) __builtin_trap();
  const int length = sequence.GetLength();
  for (float t : {-1.f, 0.f, 1.f, float(length) * 0.5f, float(length), float(length) + 1.f, 1e9f})
    for (int bone = -1; bone <= sequence.TrackCount() && bone < 64; ++bone) (void)sequence.SampleBone(t, bone);
  std::vector<uint8_t> written = WriteEsa(sequence.Data());
  EsaData again;
  if (!ReadEsa(written.data(), written.size(), again)) __builtin_trap();
  if (again.bones.size() != sequence.Data().bones.size() || WriteEsa(again) != written) __builtin_trap();
  return 0;
}
