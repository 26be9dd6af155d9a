// Fuzz target: the EFA reader on arbitrary bytes; what it accepts is sampled
// (positions and normals, in and out of range), written back and read again.
// Nothing may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/anim_info.h"
#include "model/anim_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EfaSequence sequence;
  std::string out, error;
  if (DescribeEfa(data, size, out, error) != sequence.Load("fuzz.efa", "", data, size)) __builtin_trap();
  if (!sequence.IsLoaded()) return 0;
  const EfaData& efa = sequence.Data();
  const int length = sequence.GetLength();
  for (size_t o = 0; o < efa.objects.size() && o < 8; ++o) {
    (void)sequence.FindObject(efa.objects[o].name);
    const int vertices = int(efa.objects[o].vertices.size());
    for (int v = -1; v <= vertices && v < 16; ++v)
      for (float t : {-1.f, 0.f, float(length) * 0.5f, float(length), 1e9f}) {
        (void)sequence.SampleVertex(t, int(o), v);
        for (int n = -1; n < 3; ++n) (void)sequence.SampleNormal(t, int(o), v, n);
      }
  }
  std::vector<uint8_t> written = WriteEfa(efa);
  EfaData again;
  if (!ReadEfa(written.data(), written.size(), again)) __builtin_trap();
  if (again.objects.size() != efa.objects.size() || WriteEfa(again) != written) __builtin_trap();
  return 0;
}
