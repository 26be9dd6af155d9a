// The camera key file ("ecm"): a recorded camera flight as timed keys of
// position, orientation and field of view, played by the AnimatedCamera node.
// Read from a memory block with explicit bounds; a writer for tools and tests.
// No dependencies beyond the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kCameraKeysVersion = 0x0300;
constexpr size_t kCameraKeysHeaderSize = 18;  // magic 4, version 2, duration 4, second value 4, count 4
constexpr size_t kCameraKeySize = 36;

struct CameraKey {
  int32_t timeMs = 0;
  float fov = 0;  // horizontal field of view, radians
  float x = 0, y = 0, z = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
};

struct CameraKeys {
  uint16_t version = kCameraKeysVersion;
  int32_t durationMs = 0;
  int32_t secondValue = 0;  // the header's second value: kept, not used
  std::vector<CameraKey> keys;
};

// False with error set when the block is not a camera key file of our
// version, or its key count asks for more bytes than remain.
bool ReadCameraKeys(const uint8_t* data, size_t size, CameraKeys& out, std::string& error);
// The file image of keys (little-endian, as ReadCameraKeys takes it).
std::vector<uint8_t> WriteCameraKeys(const CameraKeys& keys);

// "format", "version", "length_ms" and "keys" lines for `ketra3d-model info`
// (camera_keys_info.cpp; the signature of model_info.h's describers).
bool DescribeCameraKeys(const uint8_t* bytes, size_t size, std::string& out, std::string& error);
