// Fuzz target: the camera key file reader on arbitrary bytes, and every file
// it accepts written again and read back to the same keys. Nothing may crash
// or read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/camera_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CameraKeys keys;
  std::string error;
  if (!ReadCameraKeys(data, size, keys, error)) return 0;
  std::vector<uint8_t> written = WriteCameraKeys(keys);
  // What we read is the file's header and keys, byte for byte.
  if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0) __builtin_trap();
  std::string out;
  if (!DescribeCameraKeys(data, size, out, error)) __builtin_trap();
  return 0;
}
