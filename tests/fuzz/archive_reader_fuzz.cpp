// Fuzz target: the archive reader on arbitrary bytes (list, extract by name,
// extract everything). Nothing may crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveReader reader;
  std::vector<ArchiveEntry> entries;
  reader.List(data, size, entries);
  std::vector<uint8_t> out;
  for (const ArchiveEntry& e : entries) reader.Extract(data, size, e.name.c_str(), out);
  reader.ExtractAll(data, size, [](const ArchiveEntry&, ArchiveError, const std::vector<uint8_t>&) {});
  return 0;
}
