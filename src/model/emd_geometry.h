// What the GPU gets from an EMD object, computed without a device: the
// corner keys that de-duplicate (vertex, normal, texture coordinates), the
// 64-byte vertices, the 16-bit index lists of the face groups, and bounds.
// EmdMesh uploads these; the model tool counts them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/emd_data.h"

// The vertex of the skinned format (FVF 0x125E): position, four blend
// weights, four bone indices in one UBYTE4 (the bone of weight 0 in the
// lowest byte), normal, colour, two texture-coordinate sets.
struct EmdGpuVertex {
  float x, y, z;
  float weights[4];
  uint8_t bones[4];
  float nx, ny, nz;
  uint32_t colour;
  float u0, v0;
  float u1, v1;
};
static_assert(sizeof(EmdGpuVertex) == 64);
constexpr uint32_t kEmdVertexFvf = 0x125E;

// What tells two corners of one vertex apart: the normal picked and the
// texture-coordinate pair picked in channels 0 and 1 (-1: none).
struct EmdCornerKey {
  int32_t normal = -1;
  int32_t tex0 = -1;
  int32_t tex1 = -1;
  bool operator==(const EmdCornerKey&) const = default;
};

struct EmdObjectGeometry {
  std::vector<std::vector<EmdCornerKey>> keys;  // per source vertex, in order of first use
  std::vector<uint32_t> base;                   // per source vertex: index of its first GPU vertex
  std::vector<uint32_t> sourceOf;               // per GPU vertex: its source vertex
  std::vector<EmdGpuVertex> vertices;
  std::vector<std::vector<uint16_t>> indices;   // per face group, 3 per face
};

constexpr uint32_t kEmdMaxGpuVertices = 65535;  // 16-bit indices

// Keys and GPU vertices for every object; the indices only when the object
// fits 16-bit indices (false with a message otherwise, vertices still
// filled so callers can report the count). Influences naming a bone outside
// 0..boneCount-1 (or past 255) use bone 0; a normal or texture-coordinate
// index outside its vertex's list counts as none: normal (0, 0, 0), (0, 0).
bool BuildEmdGeometry(const EmdObject& object, int boneCount, EmdObjectGeometry& out, std::string& error);

// Axis-aligned box; empty (max < min) until a point is added.
struct EmdBox {
  Float3 max{-3.4e38f, -3.4e38f, -3.4e38f};
  Float3 min{3.4e38f, 3.4e38f, 3.4e38f};
  bool Empty() const { return max.x < min.x; }
  void Add(const Float3& p);
  void Add(const EmdBox& b);
};
EmdBox EmdObjectBox(const EmdObject& object);
