// ESA and EFA files: bounded readers over memory blocks, writers, and the
// sampling of skeletal and per-vertex keys.
// [SECTION] Errors and record sizes
// [SECTION] ESA
// [SECTION] EFA
// [SECTION] Sampling
#include "model/anim_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/byte_reader.h"
#include "base/fixed_text.h"

namespace {

// [SECTION] Errors and record sizes

void SetError(std::string* error, const char* text) {
  // The error pointer is optional: ReadEsaBoneNames and the Load methods pass none and only look
  // at the returned bool.
  if (error != nullptr) *error = text;
}

// The smallest bytes each record can take, for count checks.
constexpr size_t kEsaBoneMinBytes = 1 + 4 + 4 + 4;  // empty name, parent, two key counts
// A position key is a time plus three floats (16 bytes); a rotation key is a time plus four
// quaternion floats (20 bytes).
constexpr size_t kEsaPositionKeyBytes = 16;
constexpr size_t kEsaRotationKeyBytes = 20;
constexpr size_t kEfaObjectMinBytes = 1 + 4;    // empty name, vertex count
constexpr size_t kEfaVertexMinBytes = 4 + 4;    // key count, normal count
constexpr size_t kEfaKeyBytes = 16;             // x, y, z, time
// Each EFA normal is three floats.
constexpr size_t kNormalBytes = 12;

// Reads the header shared by both formats in file order: four magic bytes, a 16-bit version, then
// length and key step. The magic compare covers all four bytes, including the trailing zero, and
// the version must match exactly.
bool ReadHeader(ByteReader& reader, const char* magic, uint16_t version, int32_t& lengthMs, int32_t& keyStepMs,
                std::string* error) {
  char fileMagic[4];
  uint16_t fileVersion = 0;
  if (!reader.Bytes(fileMagic, 4) || std::memcmp(fileMagic, magic, 4) != 0) {
    SetError(error, "wrong magic");
    return false;
  }
  if (!reader.U16(fileVersion) || fileVersion != version) {
    SetError(error, "unsupported version");
    return false;
  }
  if (!reader.I32(lengthMs) || !reader.I32(keyStepMs)) {
    SetError(error, "truncated header");
    return false;
  }
  return true;
}

}  // namespace

// [SECTION] ESA

bool ReadEsa(const uint8_t* bytes, size_t size, EsaData& out, std::string* error) {
  // out is reset first and the result is built in a local, so any failure leaves out empty; only a
  // complete parse is moved into it.
  out = EsaData{};
  ByteReader reader(bytes, size);
  EsaData data;
  if (!ReadHeader(reader, "esa\0", kEsaVersion, data.lengthMs, data.keyStepMs, error)) return false;
  int32_t boneCount = 0;
  // The count is checked with the smallest possible bone record (13 bytes), so a count that could
  // not fit in the remaining bytes is rejected before resize allocates for it.
  if (!reader.Count(boneCount, kEsaBoneMinBytes)) {
    SetError(error, "bone count exceeds the file");
    return false;
  }
  data.bones.resize(size_t(boneCount));
  for (EsaBone& bone : data.bones) {
    int32_t count = 0;
    if (!reader.String(bone.name, sizeof bone.name) || !reader.I32(bone.parent) ||
        !reader.Count(count, kEsaPositionKeyBytes)) {
      SetError(error, "truncated bone record");
      return false;
    }
    bone.positions.resize(size_t(count));
    // The key reads are not checked one by one: the count was bounded by 16 bytes per key, and the
    // Ok() check after the rotations catches a failed read in either loop.
    for (EsaPositionKey& key : bone.positions) {
      reader.I32(key.time);
      reader.Vec3(key.position);
    }
    if (!reader.Count(count, kEsaRotationKeyBytes)) {
      SetError(error, "truncated bone record");
      return false;
    }
    bone.rotations.resize(size_t(count));
    for (EsaRotationKey& key : bone.rotations) {
      reader.I32(key.time);
      reader.F32(key.rotation.x);
      reader.F32(key.rotation.y);
      reader.F32(key.rotation.z);
      reader.F32(key.rotation.w);
    }
    if (!reader.Ok()) {
      SetError(error, "truncated keys");
      return false;
    }
  }
  out = std::move(data);
  return true;
}

// Walks the same layout as ReadEsa but skips the keys by copying their bytes into a scratch
// buffer. Names collect in found and move into names only when every bone parses, so any failure
// leaves names empty.
bool ReadEsaBoneNames(const uint8_t* bytes, size_t size, std::vector<std::string>& names) {
  names.clear();
  ByteReader reader(bytes, size);
  int32_t lengthMs = 0, keyStepMs = 0, boneCount = 0;
  if (!ReadHeader(reader, "esa\0", kEsaVersion, lengthMs, keyStepMs, nullptr)) return false;
  if (!reader.Count(boneCount, kEsaBoneMinBytes)) return false;
  std::vector<std::string> found;
  found.reserve(size_t(boneCount));
  std::vector<uint8_t> skip;
  for (int32_t i = 0; i < boneCount; ++i) {
    char name[kAnimBoneNameSize];
    int32_t parent = 0, count = 0;
    if (!reader.String(name, sizeof name) || !reader.I32(parent) || !reader.Count(count, kEsaPositionKeyBytes))
      return false;
    // The scratch buffer is sized count times the key size, for example 10 position keys need 160
    // bytes, and is reused across bones.
    skip.resize(size_t(count) * kEsaPositionKeyBytes);
    if (!reader.Bytes(skip.data(), skip.size()) || !reader.Count(count, kEsaRotationKeyBytes)) return false;
    skip.resize(size_t(count) * kEsaRotationKeyBytes);
    if (!reader.Bytes(skip.data(), skip.size())) return false;
    found.emplace_back(name);
  }
  names = std::move(found);
  return true;
}

// Writes the fields in exactly the order ReadEsa reads them, with each vector size written as an
// int32 count.
std::vector<uint8_t> WriteEsa(const EsaData& data) {
  ByteWriter writer;
  writer.Bytes("esa\0", 4);
  writer.U16(kEsaVersion);
  writer.I32(data.lengthMs);
  writer.I32(data.keyStepMs);
  writer.I32(int32_t(data.bones.size()));
  for (const EsaBone& bone : data.bones) {
    writer.String(bone.name, sizeof bone.name);
    writer.I32(bone.parent);
    writer.I32(int32_t(bone.positions.size()));
    for (const EsaPositionKey& key : bone.positions) {
      writer.I32(key.time);
      writer.Vec3(key.position);
    }
    writer.I32(int32_t(bone.rotations.size()));
    for (const EsaRotationKey& key : bone.rotations) {
      writer.I32(key.time);
      writer.F32(key.rotation.x);
      writer.F32(key.rotation.y);
      writer.F32(key.rotation.z);
      writer.F32(key.rotation.w);
    }
  }
  return std::move(writer.Out());
}

// [SECTION] EFA

bool ReadEfa(const uint8_t* bytes, size_t size, EfaData& out, std::string* error) {
  out = EfaData{};
  ByteReader reader(bytes, size);
  EfaData data;
  if (!ReadHeader(reader, "efa\0", kEfaVersion, data.lengthMs, data.keyStepMs, error)) return false;
  int32_t objectCount = 0;
  // Bounded by the smallest object (empty name plus vertex count) so the resize below cannot be
  // driven past what the file could hold.
  if (!reader.Count(objectCount, kEfaObjectMinBytes)) {
    SetError(error, "object count exceeds the file");
    return false;
  }
  data.objects.resize(size_t(objectCount));
  for (EfaObject& object : data.objects) {
    int32_t vertexCount = 0;
    if (!reader.String(object.name, sizeof object.name) || !reader.Count(vertexCount, kEfaVertexMinBytes)) {
      SetError(error, "truncated object record");
      return false;
    }
    object.vertices.resize(size_t(vertexCount));
    for (EfaVertex& vertex : object.vertices) {
      int32_t keyCount = 0;
      // A negative normal count is rejected here, so the unsigned conversions below always see a
      // non-negative value.
      if (!reader.Count(keyCount, kEfaKeyBytes) || !reader.I32(vertex.normalCount) || vertex.normalCount < 0) {
        SetError(error, "truncated vertex record");
        return false;
      }
      // Normals come with keys only: a vertex without keys takes no bytes
      // for them, whatever its normal count.
      if (keyCount > 0 && uint64_t(vertex.normalCount) > reader.Remaining() / kNormalBytes) {
        SetError(error, "vertex normals exceed the file");
        return false;
      }
      // Each key holds a position, a time and its normals. For example, 2 normals give 16 + 24 =
      // 40 bytes, so 5 keys need 200 remaining bytes.
      uint64_t keyBytes = kEfaKeyBytes + uint64_t(vertex.normalCount) * kNormalBytes;
      if (uint64_t(keyCount) * keyBytes > reader.Remaining()) {
        SetError(error, "vertex keys exceed the file");
        return false;
      }
      vertex.keys.resize(size_t(keyCount));
      for (EfaKey& key : vertex.keys) {
        reader.Vec3(key.position);
        reader.I32(key.time);
        key.normals.resize(size_t(vertex.normalCount));
        for (Float3& normal : key.normals) reader.Vec3(normal);
      }
      if (!reader.Ok()) {
        SetError(error, "truncated keys");
        return false;
      }
    }
  }
  out = std::move(data);
  return true;
}

std::vector<uint8_t> WriteEfa(const EfaData& data) {
  ByteWriter writer;
  writer.Bytes("efa\0", 4);
  writer.U16(kEfaVersion);
  writer.I32(data.lengthMs);
  writer.I32(data.keyStepMs);
  writer.I32(int32_t(data.objects.size()));
  for (const EfaObject& object : data.objects) {
    writer.String(object.name, sizeof object.name);
    writer.I32(int32_t(object.vertices.size()));
    for (const EfaVertex& vertex : object.vertices) {
      // A negative count is written as 0. Every key writes exactly normalCount normals, padding
      // with (0, 1, 0) and dropping any extras, so the single count that ReadEfa trusts matches
      // the bytes that follow.
      int32_t normalCount = std::max(vertex.normalCount, 0);
      writer.I32(int32_t(vertex.keys.size()));
      writer.I32(normalCount);
      for (const EfaKey& key : vertex.keys) {
        writer.Vec3(key.position);
        writer.I32(key.time);
        for (int32_t n = 0; n < normalCount; ++n)
          writer.Vec3(size_t(n) < key.normals.size() ? key.normals[size_t(n)] : Float3{0, 1, 0});
      }
    }
  }
  return std::move(writer.Out());
}

// [SECTION] Sampling

namespace {

// The key pair for a time: index i = time / key step, factor t between key i
// and key i + 1. At or beyond the last key (by index or by time) the last key
// is used alone (t = 0, next = i).
struct KeySpan {
  size_t index = 0;
  size_t next = 0;
  float t = 0.f;
};

// The keys must not be empty, or last would wrap around. SampleBone checks for empty tracks, and
// FindVertex rejects keyless vertices. For example, with step 100, time 250 and keys at 0, 100,
// 200, 300, the result is index 2, next 3, t 0.5; time 350 gives index 3, next 3, t 0.
template <typename Key>
KeySpan FindKeys(const std::vector<Key>& keys, float timeMs, int keyStepMs) {
  KeySpan span;
  size_t last = keys.size() - 1;
  // A zero or negative step, or a time at or before zero, leaves index 0.
  if (keyStepMs > 0 && timeMs > 0.f) {
    double index = std::floor(double(timeMs) / keyStepMs);
    // Clamping in double before the conversion keeps a huge time from being converted to size_t
    // out of range.
    span.index = index >= double(last) ? last : size_t(index);
  }
  if (span.index >= last || timeMs >= float(keys[last].time)) {
    span.index = span.next = last;
    return span;
  }
  span.next = span.index + 1;
  float from = float(keys[span.index].time);
  float to = float(keys[span.next].time);
  // Keys that are not where the step puts them still give a factor in [0, 1].
  span.t = to > from ? std::clamp((timeMs - from) / (to - from), 0.f, 1.f) : 0.f;
  return span;
}

// Component-wise linear blend: t 0 gives a, t 1 gives b.
Float3 Lerp(const Float3& a, const Float3& b, float t) {
  return Float3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

// An unloaded clip or a bone out of range gives identity. Rotation and position are sampled
// separately because their key counts can differ. An empty track keeps its default-constructed
// value.
Float4x4 EsaSequence::SampleBone(float timeMs, int bone) const {
  if (!loaded_ || bone < 0 || size_t(bone) >= data_.bones.size()) return kIdentity4x4;
  const EsaBone& track = data_.bones[size_t(bone)];
  Quaternion rotation;
  Float3 position;
  if (!track.rotations.empty()) {
    KeySpan span = FindKeys(track.rotations, timeMs, data_.keyStepMs);
    // Slerp runs only between two distinct keys; a single span key is taken as it is.
    rotation = span.index == span.next
                   ? track.rotations[span.index].rotation
                   : QuaternionSlerp(track.rotations[span.index].rotation, track.rotations[span.next].rotation, span.t);
  }
  if (!track.positions.empty()) {
    KeySpan span = FindKeys(track.positions, timeMs, data_.keyStepMs);
    position = Lerp(track.positions[span.index].position, track.positions[span.next].position, span.t);
  }
  return MatrixRotationTranslation(rotation, position);
}

// name and folder are ignored here. loaded_ follows the parse, and a failed read leaves data_
// empty.
bool EsaSequence::Load(const char* /*name*/, const char* /*folder*/, const uint8_t* bytes, size_t size) {
  loaded_ = ReadEsa(bytes, size, data_);
  return loaded_;
}

namespace {

// Null for an object or vertex out of range, or a vertex with no keys; this also keeps FindKeys
// away from empty key lists.
const EfaVertex* FindVertex(const EfaData& data, int object, int vertex) {
  if (object < 0 || size_t(object) >= data.objects.size()) return nullptr;
  const EfaObject& o = data.objects[size_t(object)];
  if (vertex < 0 || size_t(vertex) >= o.vertices.size()) return nullptr;
  const EfaVertex& v = o.vertices[size_t(vertex)];
  return v.keys.empty() ? nullptr : &v;
}

}  // namespace

Float3 EfaSequence::SampleVertex(float timeMs, int object, int vertex) const {
  const EfaVertex* v = loaded_ ? FindVertex(data_, object, vertex) : nullptr;
  if (v == nullptr) return Float3{};
  KeySpan span = FindKeys(v->keys, timeMs, data_.keyStepMs);
  return Lerp(v->keys[span.index].position, v->keys[span.next].position, span.t);
}

Float3 EfaSequence::SampleNormal(float timeMs, int object, int vertex, int normal) const {
  const EfaVertex* v = loaded_ ? FindVertex(data_, object, vertex) : nullptr;
  // ReadEfa gives every key exactly normalCount normals, so a normal index that passes this check
  // is valid in both span keys.
  if (v == nullptr || normal < 0 || normal >= v->normalCount) return Float3{0, 1, 0};
  KeySpan span = FindKeys(v->keys, timeMs, data_.keyStepMs);
  Float3 n = Lerp(v->keys[span.index].normals[size_t(normal)], v->keys[span.next].normals[size_t(normal)], span.t);
  // The blended normal is rescaled to unit length. Two opposite normals blended at t 0.5 give
  // about zero length, and that case returns the up vector instead of dividing.
  float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length <= 1e-12f) return Float3{0, 1, 0};
  return Float3{n.x / length, n.y / length, n.z / length};
}

// Returns the index of the first object whose name matches ignoring case; -1 for a null name or no
// match.
int EfaSequence::FindObject(const char* name) const {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < data_.objects.size(); ++i)
    if (EqualsNoCase(data_.objects[i].name, name)) return int(i);
  return -1;
}

bool EfaSequence::Load(const char* /*name*/, const char* /*folder*/, const uint8_t* bytes, size_t size) {
  loaded_ = ReadEfa(bytes, size, data_);
  return loaded_;
}

// Only the text after the last dot counts. "walk.ESA" gives an EsaSequence, while "walk.esa.bak"
// or a name with no dot gives null.
std::unique_ptr<AnimSequence> MakeAnimSequence(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  const char* dot = std::strrchr(fileName, '.');
  if (dot == nullptr) return nullptr;
  if (EqualsNoCase(dot + 1, "esa")) return std::make_unique<EsaSequence>();
  if (EqualsNoCase(dot + 1, "efa")) return std::make_unique<EfaSequence>();
  return nullptr;
}
