// EMD parsing on arbitrary bytes: the parser, the corner de-duplication and,
// for files the writer accepts, a write/parse/write round trip that must
// give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/emd_data.h"
#include "model/emd_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EmdFile file;
  std::string error;
  if (!ParseEmd(data, size, file, error)) return 0;
  for (const EmdObject& object : file.objects) {
    EmdObjectGeometry geometry;
    if (BuildEmdGeometry(object, int(file.bones.size()), geometry, error)) {
      for (const std::vector<uint16_t>& indices : geometry.indices)
        for (uint16_t index : indices)
          if (index >= geometry.vertices.size()) std::abort();
    }
    (void)EmdObjectBox(object);
  }
  std::vector<uint8_t> first, second;
  if (!WriteEmd(file, first, error)) return 0;
  EmdFile again;
  if (!ParseEmd(first.data(), first.size(), again, error)) std::abort();
  if (!WriteEmd(again, second, error) || first != second) std::abort();
  return 0;
}
