// Animation sequences: one clip of skeletal (ESA) or per-vertex (EFA) keys,
// sampled by time, behind one interface so a graph node plays either kind.
// The file records are plain structs shared by the readers and the writers
// the model tools use. Depends on base/vector_math.h and base/quaternion.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "base/quaternion.h"

constexpr uint16_t kEsaVersion = 0x0303;
constexpr uint16_t kEfaVersion = 0x0306;
constexpr size_t kAnimBoneNameSize = 128;    // bone names up to 127 characters
constexpr size_t kAnimObjectNameSize = 256;  // object names of the EMD file

// [SECTION] ESA file: per-bone position and rotation keys, evenly spaced.
// Each sampled bone is the bone's full pose matrix in model space (rotation
// of the key's quaternion, translation of the key's position); the skinning
// matrix is inverse bind x sampled.
struct EsaPositionKey {
  int32_t time = 0;  // milliseconds
  Float3 position;
};
struct EsaRotationKey {
  int32_t time = 0;  // milliseconds
  Quaternion rotation;
};
struct EsaBone {
  char name[kAnimBoneNameSize] = {};  // same order as the EMD skeleton
  int32_t parent = -1;                // -1 for a root; kept, not used in playback
  std::vector<EsaPositionKey> positions;
  std::vector<EsaRotationKey> rotations;
};
struct EsaData {
  int32_t lengthMs = 0;   // time of the last key
  int32_t keyStepMs = 0;  // milliseconds between keys
  std::vector<EsaBone> bones;
};

// [SECTION] EFA file: per-object, per-vertex position keys, each with the
// vertex's normals at that key.
struct EfaKey {
  Float3 position;
  int32_t time = 0;             // milliseconds
  std::vector<Float3> normals;  // the vertex's normalCount normals
};
struct EfaVertex {
  int32_t normalCount = 0;  // every key carries this many normals
  std::vector<EfaKey> keys;
};
struct EfaObject {
  char name[kAnimObjectNameSize] = {};
  std::vector<EfaVertex> vertices;
};
struct EfaData {
  int32_t lengthMs = 0;
  int32_t keyStepMs = 0;
  std::vector<EfaObject> objects;
};

// Readers over a whole file in memory. Every count is checked against the
// bytes that remain, so truncated or hostile files fail without reading past
// the data. On failure out is left empty and error (when given) says why.
bool ReadEsa(const uint8_t* bytes, size_t size, EsaData& out, std::string* error = nullptr);
bool ReadEfa(const uint8_t* bytes, size_t size, EfaData& out, std::string* error = nullptr);
// The skeleton of an ESA file: bone names in order, keys skipped. False (and
// no names) for a wrong magic or version or a damaged file.
bool ReadEsaBoneNames(const uint8_t* bytes, size_t size, std::vector<std::string>& names);

// Writers: the file bytes for the records (version kEsaVersion / kEfaVersion).
// An EFA key writes exactly its vertex's normalCount normals (missing ones as
// (0, 1, 0)).
std::vector<uint8_t> WriteEsa(const EsaData& data);
std::vector<uint8_t> WriteEfa(const EfaData& data);

// [SECTION] The sequence interface. Times are milliseconds into the clip.
class AnimSequence {
 public:
  virtual ~AnimSequence() = default;

  virtual Float4x4 SampleBone(float timeMs, int bone) const = 0;
  virtual Float3 SampleVertex(float timeMs, int object, int vertex) const = 0;
  virtual Float3 SampleNormal(float timeMs, int object, int vertex, int normal) const = 0;
  virtual int FindObject(const char* name) const = 0;
  // Parses a whole file in memory; name and folder are kept for messages.
  virtual bool Load(const char* name, const char* folder, const uint8_t* bytes, size_t size) = 0;
  virtual void DecorateName(std::string& text) const = 0;
  virtual int GetLength() const = 0;
  virtual int GetKeyStep() const = 0;

  bool IsLoaded() const { return loaded_; }
  // Bones (ESA) or objects (EFA) the clip carries.
  virtual int TrackCount() const = 0;

 protected:
  bool loaded_ = false;
};

// Skeletal clip. Empty (not loaded) it samples identity bones.
class EsaSequence final : public AnimSequence {
 public:
  Float4x4 SampleBone(float timeMs, int bone) const override;
  Float3 SampleVertex(float, int, int) const override { return Float3{}; }
  Float3 SampleNormal(float, int, int, int) const override { return Float3{0, 1, 0}; }
  int FindObject(const char*) const override { return -1; }
  bool Load(const char* name, const char* folder, const uint8_t* bytes, size_t size) override;
  void DecorateName(std::string& text) const override { text += "_Anim"; }
  int GetLength() const override { return data_.lengthMs; }
  int GetKeyStep() const override { return data_.keyStepMs; }
  int TrackCount() const override { return int(data_.bones.size()); }

  const EsaData& Data() const { return data_; }

 private:
  EsaData data_;
};

// Per-vertex clip. Empty (not loaded) it samples zero positions.
class EfaSequence final : public AnimSequence {
 public:
  Float4x4 SampleBone(float, int) const override { return kIdentity4x4; }
  Float3 SampleVertex(float timeMs, int object, int vertex) const override;
  Float3 SampleNormal(float timeMs, int object, int vertex, int normal) const override;
  int FindObject(const char* name) const override;
  bool Load(const char* name, const char* folder, const uint8_t* bytes, size_t size) override;
  void DecorateName(std::string&) const override {}
  int GetLength() const override { return data_.lengthMs; }
  int GetKeyStep() const override { return data_.keyStepMs; }
  int TrackCount() const override { return int(data_.objects.size()); }

  const EfaData& Data() const { return data_; }

 private:
  EfaData data_;
};

// The sequence kind for a file name by its extension ("ESA" / "EFA", any
// letter case); null for any other extension.
std::unique_ptr<AnimSequence> MakeAnimSequence(const char* fileName);
