// Little-endian reading and writing over memory blocks, for the binary file
// formats (EMD models, ESA and EFA animations, ...). The reader is bounded by
// the block it was given: a read never passes its end, and the first failed
// read sticks (every later read fails too), so a parser may read a run of
// fields and check once. Counts are checked against what remains, so no count
// read from a file can make a parser allocate beyond the file's size.
// Header only; depends on the maths types of base/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/quaternion.h"
#include "base/vector_math.h"

class ByteReader {
 public:
  // A null block reads as an empty one.
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

  size_t Remaining() const { return size_ - pos_; }
  // False from the first failed read on.
  bool Ok() const { return ok_; }

  bool Bytes(void* out, size_t count) {
    if (!ok_ || count > Remaining()) return ok_ = false;
    if (count > 0) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  bool Skip(size_t count) {
    if (!ok_ || count > Remaining()) return ok_ = false;
    pos_ += count;
    return true;
  }
  bool U16(uint16_t& value) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    value = uint16_t(b[0] | (b[1] << 8));
    return true;
  }
  bool I32(int32_t& value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    value = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
  }
  bool F32(float& value) {
    int32_t bits;
    if (!I32(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
  }
  bool Vec3(Float3& v) { return F32(v.x) && F32(v.y) && F32(v.z); }
  bool Quat(Quaternion& q) { return F32(q.x) && F32(q.y) && F32(q.z) && F32(q.w); }

  // A zero-terminated string; false (and nothing read) when no terminator is
  // left in the block.
  bool String(std::string& out) {
    size_t length = 0;
    if (!Terminated(length)) return false;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length + 1;
    return true;
  }
  // The same into a fixed field of outSize bytes (at least 1): the text is cut
  // to outSize - 1 characters, the whole string is consumed.
  bool String(char* out, size_t outSize) {
    size_t length = 0;
    if (!Terminated(length)) return false;
    size_t kept = std::min(length, outSize - 1);
    std::memcpy(out, data_ + pos_, kept);
    out[kept] = '\0';
    pos_ += length + 1;
    return true;
  }

  // A count that must be >= 0 and leave room for count records of at least
  // minRecordBytes each (0: no room asked).
  bool Count(int32_t& count, size_t minRecordBytes) {
    if (!I32(count)) return false;
    if (count < 0) return ok_ = false;
    if (minRecordBytes > 0 && uint64_t(count) > Remaining() / minRecordBytes) return ok_ = false;
    return true;
  }

 private:
  bool Terminated(size_t& length) {
    if (!ok_) return false;
    const void* end = Remaining() > 0 ? std::memchr(data_ + pos_, 0, Remaining()) : nullptr;
    if (end == nullptr) return ok_ = false;
    length = size_t(static_cast<const uint8_t*>(end) - (data_ + pos_));
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appends little-endian values to a byte vector: its own (Out()) or one
// given by the caller.
class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(&out) {}
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  void Bytes(const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), p, p + count);
  }
  void U16(uint16_t v) {
    out_->push_back(uint8_t(v));
    out_->push_back(uint8_t(v >> 8));
  }
  void I32(int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) out_->push_back(uint8_t(v >> (8 * i)));
  }
  void F32(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    I32(bits);
  }
  void Vec3(const Float3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Quat(const Quaternion& q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
  }
  // The whole text, then a zero byte.
  void String(const std::string& text) { out_->insert(out_->end(), text.c_str(), text.c_str() + text.size() + 1); }
  // The text up to its terminator (at most fieldSize - 1 bytes), then a zero byte.
  void String(const char* text, size_t fieldSize) {
    Bytes(text, strnlen(text, fieldSize - 1));
    out_->push_back(0);
  }

  std::vector<uint8_t>& Out() { return *out_; }

 private:
  std::vector<uint8_t> own_;
  std::vector<uint8_t>* out_ = &own_;
};
