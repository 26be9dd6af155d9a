// Small EMD files for the model tests, the fuzz seeds and the benchmark:
// a byte writer for every version (WriteEmd writes only the newest), and a
// few models built in code.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/emd_data.h"

namespace emd_test {

class Bytes {
 public:
  void U16(uint16_t v) { Raw(&v, 2); }
  void I32(int32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void Str(const std::string& s) { Raw(s.c_str(), s.size() + 1); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
  }
  std::vector<uint8_t> data;
};

// The pairs alone: a normal's copies of its vertex's influences carry no count.
inline void InfluencePairs(Bytes& b, const std::vector<EmdInfluence>& list, uint16_t version) {
  for (const EmdInfluence& i : list) {
    b.I32(i.bone);
    b.F32(i.weight);
    if (version < kEmdVersion0303) b.Raw("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC", 12);
  }
}

inline void Influences(Bytes& b, const std::vector<EmdInfluence>& list, uint16_t version) {
  b.I32(int32_t(list.size()));
  InfluencePairs(b, list, version);
}

// The file in any version, laid out by hand (little-endian host assumed).
// Versions before 0x0305 write the first two texture names (missing: "").
inline std::vector<uint8_t> Encode(const EmdFile& f, uint16_t version) {
  Bytes b;
  b.Raw("emd", 4);
  b.U16(version);
  b.U16(uint16_t(f.materials.size()));
  b.U16(0);
  for (const EmdMaterial& m : f.materials) {
    if (version < kEmdVersion0305) {
      for (int i = 0; i < 10; ++i) b.F32(0.5f * float(i));
      b.I32(m.wrapU);
      b.I32(m.wrapV);
      b.Str(m.textures.size() > 0 ? m.textures[0] : "");
      b.Str(m.textures.size() > 1 ? m.textures[1] : "");
    } else {
      b.I32(m.wrapU);
      b.I32(m.wrapV);
      b.I32(int32_t(m.textures.size()));
      for (const std::string& t : m.textures) b.Str(t);
    }
  }
  b.I32(int32_t(f.bones.size()));
  for (const EmdBone& bone : f.bones) {
    b.Str(bone.name);
    b.I32(bone.parent);
    if (version >= kEmdVersion0303) {
      b.F32(bone.rotation.x), b.F32(bone.rotation.y), b.F32(bone.rotation.z), b.F32(bone.rotation.w);
      b.F32(bone.position.x), b.F32(bone.position.y), b.F32(bone.position.z);
    }
  }
  if (version >= kEmdVersion0306) {
    b.I32(int32_t(f.locators.size()));
    for (const EmdLocator& l : f.locators) {
      b.Str(l.name);
      b.I32(l.bone);
      b.F32(l.rotation.x), b.F32(l.rotation.y), b.F32(l.rotation.z), b.F32(l.rotation.w);
      b.F32(l.position.x), b.F32(l.position.y), b.F32(l.position.z);
    }
  }
  b.I32(int32_t(f.objects.size()));
  for (const EmdObject& o : f.objects) {
    b.Str(o.name);
    b.I32(int32_t(o.vertices.size()));
    for (const EmdVertex& v : o.vertices) {
      b.F32(v.position.x), b.F32(v.position.y), b.F32(v.position.z);
      Influences(b, v.influences, version);
      b.I32(int32_t(v.normals.size()));
      for (const EmdNormal& n : v.normals) {
        b.F32(n.normal.x), b.F32(n.normal.y), b.F32(n.normal.z);
        // Records built in code may leave the copies empty: the vertex's then.
        InfluencePairs(b, n.influences.empty() ? v.influences : n.influences, version);
      }
      b.I32(int32_t(v.channels.size()));
      for (const auto& channel : v.channels) {
        b.I32(int32_t(channel.size()));
        for (const EmdTexCoord& t : channel) b.F32(t.u), b.F32(t.v);
      }
    }
    b.I32(int32_t(o.faceGroups.size()));
    for (const EmdFaceGroup& g : o.faceGroups) {
      b.I32(g.material);
      b.I32(int32_t(g.FaceCount()));
      for (int32_t i : g.vertexIndices) b.I32(i);
      for (int32_t i : g.normalIndices) b.I32(i);
      b.I32(int32_t(g.texCoordIndices.size()));
      for (const auto& list : g.texCoordIndices)
        for (int32_t i : list) b.I32(i);
    }
  }
  return b.data;
}

// A cube of 8 corner vertices, each with the three normals of the faces that
// meet there, and 12 triangles each picking its face's normal: 24 distinct
// corners. With uv, every vertex gets one channel of one pair (its x, y).
inline EmdObject Cube(float half, bool uv, int material = -1) {
  EmdObject o;
  o.name = "Cube";
  for (int i = 0; i < 8; ++i) {
    EmdVertex v;
    v.position = {i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half};
    v.normals.push_back({{i & 1 ? 1.f : -1.f, 0, 0}, {}});
    v.normals.push_back({{0, i & 2 ? 1.f : -1.f, 0}, {}});
    v.normals.push_back({{0, 0, i & 4 ? 1.f : -1.f}, {}});
    if (uv) v.channels.push_back({EmdTexCoord{i & 1 ? 1.f : 0.f, i & 2 ? 0.f : 1.f}});
    o.vertices.push_back(v);
  }
  // The four corners of each face; triangles are wound clockwise seen from
  // outside (the front faces of a left-handed view).
  EmdFaceGroup g;
  g.material = material;
  const int quads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  const int axisOf[6] = {0, 0, 1, 1, 2, 2};
  for (int f = 0; f < 6; ++f) {
    const int* q = quads[f];
    for (int t = 0; t < 2; ++t) {
      int c[3] = {q[0], q[1 + t], q[2 + t]};
      // Clockwise from outside: the triangle's cross product points out.
      const Float3 a = o.vertices[size_t(c[0])].position, b = o.vertices[size_t(c[1])].position,
                   d = o.vertices[size_t(c[2])].position;
      const Float3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{d.x - a.x, d.y - a.y, d.z - a.z};
      const Float3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
      const Float3 n = o.vertices[size_t(c[0])].normals[size_t(axisOf[f])].normal;
      if (cross.x * n.x + cross.y * n.y + cross.z * n.z < 0) std::swap(c[1], c[2]);
      for (int corner : c) {
        g.vertexIndices.push_back(corner);
        g.normalIndices.push_back(axisOf[f]);
      }
    }
  }
  if (uv) g.texCoordIndices.push_back(std::vector<int32_t>(g.vertexIndices.size(), 0));
  o.faceGroups.push_back(g);
  return o;
}

// A file with a bit of everything: two materials, two bones, a locator and
// the cube (bone 1 for the top corners).
inline EmdFile Sample() {
  EmdFile f;
  f.materials.push_back({1, 0, {"base.tga", "normal.dds"}});
  f.materials.push_back({0, 1, {"other.jpg"}});
  EmdBone root;
  root.name = "root";
  EmdBone arm;
  arm.name = "arm";
  arm.parent = 0;
  arm.rotation = {0, 0.7071068f, 0, 0.7071068f};
  arm.position = {1, 2, 3};
  f.bones = {root, arm};
  EmdLocator hand;
  hand.name = "Hand";
  hand.bone = 1;
  hand.position = {0, 1, 0};
  f.locators = {hand};
  EmdObject cube = Cube(1.f, true, 0);
  for (EmdVertex& v : cube.vertices) {
    const int bone = v.position.y > 0 ? 1 : 0;
    v.influences = {{bone, 0.75f}, {0, 0.25f}};
    for (EmdNormal& n : v.normals) n.influences = v.influences;
  }
  f.objects.push_back(cube);
  return f;
}

// An object "big" whose corners make 65,536 distinct GPU vertices (one
// vertex with as many normals), one more than 16-bit indices reach.
inline EmdFile TooBigForSixteenBitIndices() {
  EmdFile f;
  EmdObject o;
  o.name = "big";
  EmdVertex v;
  v.normals.resize(65536);
  o.vertices.push_back(v);
  EmdFaceGroup g;
  for (int i = 0; i < 65538; ++i) g.normalIndices.push_back(i < 65536 ? i : 0);
  g.vertexIndices.assign(g.normalIndices.size(), 0);
  o.faceGroups.push_back(g);
  f.objects.push_back(o);
  return f;
}

}  // namespace emd_test
