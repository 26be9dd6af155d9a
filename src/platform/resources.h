// Resources carried by an executable ("MEDIADATA" 455, the icon, ...): a table
// appended to the end of the file, found through /proc/self/exe for the
// running program. Layout, all little-endian:
//   [program image][blobs...][entries][trailer]
//   entry   (56 bytes): type (32 bytes, NUL-padded), id (u32), reserved (u32),
//                       offset from the end of the image (u64), size (u64)
//   trailer (24 bytes): image size (u64), entry count (u32), version (u32),
//                       magic "KETRARES"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ResourceView {
  std::string type;
  uint32_t id = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct Resource {
  std::string type;
  uint32_t id = 0;
  std::vector<uint8_t> data;
};

constexpr uint32_t kMediaDataId = 455;
constexpr const char* kMediaDataType = "MEDIADATA";

// Parses the resource table of an executable image held in memory. A file
// without a table is valid: no resources, the image is the whole file. Returns
// false when a table is present but damaged.
bool ParseResourceTable(const uint8_t* file, size_t size, std::vector<ResourceView>& out,
                        size_t& imageSize);

// Finds a resource of the running executable (type compared without regard to
// case). The memory stays valid for the life of the process; a missing
// resource gives a null view.
ResourceView FindOwnResource(const char* type, uint32_t id);

// Reads one resource of an executable file on disk.
bool ReadResourceFromFile(const std::string& path, const char* type, uint32_t id,
                          std::vector<uint8_t>& out, std::string& error);

// Writes a copy of source in which the resource (type, id) holds data, every
// other resource kept, and moves it over target atomically: on any failure
// target is left as it was.
bool UpdateResourceInFile(const std::string& source, const std::string& target, const char* type,
                          uint32_t id, const std::vector<uint8_t>& data, std::string& error);
