// EMD model files in memory: plain records for everything a file holds, the
// parser for every known version and the writer (always the newest version)
// that the model tools use. No device, no textures: EmdMesh builds on these.
//
// Units and conventions: positions in model units, angles never stored
// (rotations are quaternions), indices are 0-based, -1 means "none".
// Matrices built from a rotation and a position follow base/vector_math.h
// (row-major, row vectors, translation in the fourth row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "base/quaternion.h"

constexpr uint16_t kEmdVersion0300 = 0x0300;  // 10 material floats, two texture names, bones without transform
constexpr uint16_t kEmdVersion0303 = 0x0303;  // bones get a rotation and a position; no skipped influence bytes
constexpr uint16_t kEmdVersion0305 = 0x0305;  // materials: wrap flags and a list of up to 8 textures
constexpr uint16_t kEmdVersion0306 = 0x0306;  // locators
constexpr uint16_t kEmdNewestVersion = kEmdVersion0306;

constexpr int kEmdMaxTextures = 8;      // per material
constexpr int kEmdMaxObjects = 9950;    // objects past this are not read
constexpr int kEmdMaxBoneName = 127;    // characters, without the terminating zero
constexpr int kEmdMaxChannels = 255;    // texture-coordinate lists per face group; more is a broken file

struct EmdTexCoord {
  float u = 0, v = 0;
};

// One skinning influence. bone indexes EmdFile::bones.
struct EmdInfluence {
  int32_t bone = 0;
  float weight = 0;
};

struct EmdMaterial {
  // 1: the texture repeats along U (V); 0: it is mirrored.
  int32_t wrapU = 1;
  int32_t wrapV = 1;
  // File names, looked for next to the EMD file first. [0] is the base map,
  // later ones further maps for the effect (a normal map second). At most
  // kEmdMaxTextures. An empty name is an empty slot (versions before 0x0305
  // always name two, either may be empty; trailing empty ones are dropped).
  std::vector<std::string> textures;
};

struct EmdBone {
  std::string name;     // at most kEmdMaxBoneName characters
  int32_t parent = -1;  // index into EmdFile::bones, -1 for a root
  // Bind pose: rotation then position (the bind matrix's fourth row).
  // Version 0x0300 files carry none: identity and origin.
  Quaternion rotation;
  Float3 position;
};

// A named point on the model (version 0x0306 and newer writers).
struct EmdLocator {
  std::string name;
  int32_t bone = -1;  // bone it moves with, -1 = none
  Quaternion rotation;
  Float3 position;
};

// One of a vertex's normals. A vertex has several where faces meet at a hard
// edge; faces pick one by index.
struct EmdNormal {
  Float3 normal;
  // The file repeats the vertex's influences after every normal, without a
  // count of their own (the vertex's count says how many). Kept as read and
  // written back as they are, never used for drawing. Empty when building
  // records in code: the writer then repeats the vertex's influences.
  std::vector<EmdInfluence> influences;
};

struct EmdVertex {
  Float3 position;
  std::vector<EmdInfluence> influences;  // empty: rigid (drawn with bone 0 at weight 1)
  std::vector<EmdNormal> normals;        // faces index this list (EmdFaceGroup::normalIndices)
  // channels[k] is texture-coordinate channel k (0: base map, 1: second set);
  // a vertex has several pairs where a texture seam passes through it, faces
  // pick one by index (EmdFaceGroup::texCoordIndices[k]).
  std::vector<std::vector<EmdTexCoord>> channels;
};

// Triangles sharing one material. Every index list holds 3 ints per face,
// corner by corner.
struct EmdFaceGroup {
  int32_t material = -1;                // index into EmdFile::materials, -1 = untextured
  std::vector<int32_t> vertexIndices;   // into EmdObject::vertices
  std::vector<int32_t> normalIndices;   // into the normals of the corner's vertex
  // texCoordIndices[k] indexes channel k of the corner's vertex; every list
  // has the same length as vertexIndices.
  std::vector<std::vector<int32_t>> texCoordIndices;

  size_t FaceCount() const { return vertexIndices.size() / 3; }
};

struct EmdObject {
  std::string name;
  std::vector<EmdVertex> vertices;
  std::vector<EmdFaceGroup> faceGroups;
};

struct EmdFile {
  uint16_t version = kEmdNewestVersion;  // as read; WriteEmd always writes the newest
  std::vector<EmdMaterial> materials;    // at most 65535
  std::vector<EmdBone> bones;
  std::vector<EmdLocator> locators;      // only versions 0x0306 and up carry them
  std::vector<EmdObject> objects;        // at most kEmdMaxObjects
};

// Parses a whole file held in memory. Every count is checked against the
// bytes that remain, so truncated or hostile data fails cleanly. Accepts
// versions 0x0300, 0x0303, 0x0305 and 0x0306; anything else is rejected.
// Face indices are checked: a vertex index outside the object fails the
// file; normal and texture-coordinate indices are left as read (EmdMesh
// treats one outside its list as "none"). On failure `out` is cleared and
// `error` says what is wrong, e.g. "unknown version 0x0304".
bool ParseEmd(const uint8_t* bytes, size_t size, EmdFile& out, std::string& error);
bool ReadEmdFile(const char* path, EmdFile& out, std::string& error);

// Writes `file` as version 0x0306 (`file.version` is not used). Fails with a
// message when the records cannot be written as such a file: more than 8
// textures, names with zero bytes or bone names that are too long, index
// lists whose lengths do not match, normals whose influence copies are
// neither empty nor as many as their vertex's influences, too many
// materials or objects.
bool WriteEmd(const EmdFile& file, std::vector<uint8_t>& out, std::string& error);
bool WriteEmdFile(const EmdFile& file, const char* path, std::string& error);

// The bind matrix of a bone or locator: rotation, then position in row 4.
Float4x4 EmdBindMatrix(const Quaternion& rotation, const Float3& position);
