// Camera key file reading and writing: little-endian fields taken one by one
// from the block, so the result does not depend on the host's layout.
#include "model/camera_keys.h"

#include <cstring>

namespace {

// Builds the value from little-endian bytes: 01 00 00 00 gives 1, on any host.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// memcpy moves the bit pattern into a float without breaking aliasing rules.
float GetFloat(const uint8_t* p) {
  uint32_t bits = Get32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Put32(out, bits);
}

}  // namespace

bool ReadCameraKeys(const uint8_t* data, size_t size, CameraKeys& out, std::string& error) {
  out = CameraKeys();
  // The size is checked before any header byte is read, so the fixed offsets below stay inside the
  // block.
  if (data == nullptr || size < kCameraKeysHeaderSize) {
    error = "shorter than the header";
    return false;
  }
  if (std::memcmp(data, "ecm", 4) != 0) {  // the three letters and their zero byte
    error = "not a camera key file (magic)";
    return false;
  }
  uint16_t version = uint16_t(data[4] | data[5] << 8);
  if (version != kCameraKeysVersion) {
    error = "unsupported version";
    return false;
  }
  int32_t duration = int32_t(Get32(data + 6));
  int32_t second = int32_t(Get32(data + 10));
  int32_t count = int32_t(Get32(data + 14));
  // Bytes left after the 18-byte header. With size 100, 82 remain, which allows at most 2 keys of
  // 36 bytes; bytes after the last key are ignored.
  size_t remaining = size - kCameraKeysHeaderSize;
  if (count < 0 || size_t(count) > remaining / kCameraKeySize) {
    error = "key count larger than the file";
    return false;
  }
  // Fields are set only after validation; the reset at the top leaves defaults in out on any
  // failure.
  out.version = version;
  out.durationMs = duration;
  out.secondValue = second;
  out.keys.resize(size_t(count));
  const uint8_t* p = data + kCameraKeysHeaderSize;
  for (CameraKey& key : out.keys) {
    key.timeMs = int32_t(Get32(p));
    key.fov = GetFloat(p + 4);
    key.x = GetFloat(p + 8);
    key.y = GetFloat(p + 12);
    key.z = GetFloat(p + 16);
    key.qx = GetFloat(p + 20);
    key.qy = GetFloat(p + 24);
    key.qz = GetFloat(p + 28);
    key.qw = GetFloat(p + 32);
    p += kCameraKeySize;
  }
  return true;
}

std::vector<uint8_t> WriteCameraKeys(const CameraKeys& keys) {
  std::vector<uint8_t> out;
  out.reserve(kCameraKeysHeaderSize + keys.keys.size() * kCameraKeySize);
  // The magic's zero byte is pushed explicitly so all four bytes match what ReadCameraKeys
  // compares.
  for (char c : {'e', 'c', 'm', '\0'}) out.push_back(uint8_t(c));
  Put16(out, keys.version);
  Put32(out, uint32_t(keys.durationMs));
  Put32(out, uint32_t(keys.secondValue));
  Put32(out, uint32_t(keys.keys.size()));
  for (const CameraKey& key : keys.keys) {
    Put32(out, uint32_t(key.timeMs));
    // The floats go in the same order as the read offsets 4 to 32, making each key 36 bytes.
    for (float v : {key.fov, key.x, key.y, key.z, key.qx, key.qy, key.qz, key.qw}) PutFloat(out, v);
  }
  return out;
}
