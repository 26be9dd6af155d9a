// DescribeCameraKeys (camera_keys.h): the camera key file's format, version,
// length and key count, for `ketra3d-model info`.
#include <cstdio>

#include "model/camera_keys.h"
#include "model/model_info.h"

bool DescribeCameraKeys(const uint8_t* bytes, size_t size, std::string& out, std::string& error) {
  CameraKeys keys;
  if (!ReadCameraKeys(bytes, size, keys, error)) return false;
  char line[128];
  std::snprintf(line, sizeof line, "format: camera keys\nversion: 0x%04X\nlength_ms: %d\nkeys: %zu\n",
                unsigned(keys.version), int(keys.durationMs), keys.keys.size());
  out += line;
  return true;
}
