/*
 * Splits each EMD vertex into GPU vertices, one for each distinct combination of normal and the
 * first two texture-coordinate indices its corners use. Face corners are rewritten as 16-bit
 * indices into that flattened list. A first pass collects each source vertex's distinct corner
 * keys and gives each corner a local key index. A second lays the splits out contiguously, with
 * base[v] as the first slot of vertex v, copying position and up to four influences into each. A
 * third adds base and local index into the final index. EmdBox accumulates bounds.
 */
#include "model/emd_geometry.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The index in a list of `size` entries, or -1 when outside it.
int32_t InList(int32_t index, size_t size) { return index >= 0 && size_t(index) < size ? index : -1; }

// Up to this many keys per vertex are searched linearly; at this count the vertex's keys move into
// the hash map.
constexpr size_t kLinearKeys = 32;

// Packs the four int32s as raw bytes; the vertex index is part of the key so that keys of
// different vertices never collide in the one shared map.
std::string KeyOf(int32_t vertex, const EmdCornerKey& key) {
  const int32_t parts[4] = {vertex, key.normal, key.tex0, key.tex1};
  return std::string(reinterpret_cast<const char*>(parts), sizeof parts);
}

}  // namespace

bool BuildEmdGeometry(const EmdObject& object, int boneCount, EmdObjectGeometry& out, std::string& error) {
  out = EmdObjectGeometry{};
  const size_t vertexCount = object.vertices.size();
  out.keys.resize(vertexCount);
  // Vertices usually have a handful of keys, searched in order; one with
  // very many (a hostile file) is looked up in a map instead.
  std::unordered_map<std::string, uint32_t> many;
  // Local key index of every corner, group by group.
  std::vector<std::vector<uint32_t>> local(object.faceGroups.size());
  for (size_t g = 0; g < object.faceGroups.size(); ++g) {
    const EmdFaceGroup& group = object.faceGroups[g];
    // A trailing partial triangle is ignored: 8 indices give 6 corners.
    const size_t corners = group.vertexIndices.size() - group.vertexIndices.size() % 3;
    local[g].resize(corners);
    for (size_t c = 0; c < corners; ++c) {
      const int32_t v = group.vertexIndices[c];
      if (v < 0 || size_t(v) >= vertexCount) {
        error = "face vertex index outside object " + object.name;
        return false;
      }
      const EmdVertex& vertex = object.vertices[size_t(v)];
      EmdCornerKey key;
      // A missing or out-of-range normal index becomes -1, and such a split keeps the zero normal
      // of the value-initialised vertex.
      if (c < group.normalIndices.size()) key.normal = InList(group.normalIndices[c], vertex.normals.size());
      // Only channels 0 and 1 become GPU texture coordinates; any further channels are ignored.
      for (int k = 0; k < 2; ++k) {
        int32_t t = -1;
        if (vertex.channels.size() > size_t(k) && group.texCoordIndices.size() > size_t(k) &&
            c < group.texCoordIndices[size_t(k)].size())
          t = InList(group.texCoordIndices[size_t(k)][c], vertex.channels[size_t(k)].size());
        (k == 0 ? key.tex0 : key.tex1) = t;
      }
      std::vector<EmdCornerKey>& keys = out.keys[size_t(v)];
      if (keys.size() < kLinearKeys) {
        auto found = std::find(keys.begin(), keys.end(), key);
        local[g][c] = uint32_t(found - keys.begin());
        if (found == keys.end()) keys.push_back(key);
        // When the 32nd key is added, all 32 go into the map with their indices, so later lookups
        // for this vertex find them there.
        if (keys.size() == kLinearKeys)
          for (uint32_t k = 0; k < kLinearKeys; ++k) many.emplace(KeyOf(v, keys[k]), k);
        continue;
      }
      // A repeated key keeps its existing index, while a new one gets the next index, keys.size(),
      // and is appended.
      auto [at, added] = many.emplace(KeyOf(v, key), uint32_t(keys.size()));
      local[g][c] = at->second;
      if (added) keys.push_back(key);
    }
  }

  out.base.resize(vertexCount);
  size_t total = 0;
  for (size_t v = 0; v < vertexCount; ++v) {
    // Clamped so a huge running total cannot wrap in 32 bits; such objects are rejected by the
    // total check below.
    out.base[v] = uint32_t(std::min<size_t>(total, 0xFFFFFFFFu));
    total += out.keys[v].size();
  }
  out.vertices.reserve(total);
  out.sourceOf.reserve(total);
  for (size_t v = 0; v < vertexCount; ++v) {
    const EmdVertex& source = object.vertices[v];
    EmdGpuVertex gpu{};
    gpu.x = source.position.x, gpu.y = source.position.y, gpu.z = source.position.z;
    // A rigid vertex gets weight 1 on bone 0, since the bone slots start at zero.
    if (source.influences.empty()) gpu.weights[0] = 1.f;
    // Influences past the fourth are dropped.
    for (size_t i = 0; i < 4 && i < source.influences.size(); ++i) {
      const EmdInfluence& influence = source.influences[i];
      gpu.weights[i] = influence.weight;
      // A bone outside the skeleton or above 255 is drawn with bone 0, keeping its weight.
      const bool valid = influence.bone >= 0 && influence.bone < boneCount && influence.bone <= 255;
      gpu.bones[i] = valid ? uint8_t(influence.bone) : 0;
    }
    gpu.colour = 0xFFFFFFFFu;
    // One GPU vertex per key, in key order, so base[v] plus a local key index addresses the right
    // split.
    for (const EmdCornerKey& key : out.keys[v]) {
      EmdGpuVertex vertex = gpu;
      if (key.normal >= 0) {
        const Float3& n = source.normals[size_t(key.normal)].normal;
        vertex.nx = n.x, vertex.ny = n.y, vertex.nz = n.z;
      }
      if (key.tex0 >= 0) vertex.u0 = source.channels[0][size_t(key.tex0)].u, vertex.v0 = source.channels[0][size_t(key.tex0)].v;
      if (key.tex1 >= 0) vertex.u1 = source.channels[1][size_t(key.tex1)].u, vertex.v1 = source.channels[1][size_t(key.tex1)].v;
      out.vertices.push_back(vertex);
      out.sourceOf.push_back(uint32_t(v));
    }
  }
  // Checked after building, on the full total.
  if (total > kEmdMaxGpuVertices) {
    error = "object " + object.name + " needs " + std::to_string(total) +
            " vertices, more than 16-bit indices can address (65535)";
    return false;
  }

  out.indices.resize(object.faceGroups.size());
  for (size_t g = 0; g < object.faceGroups.size(); ++g) {
    const EmdFaceGroup& group = object.faceGroups[g];
    std::vector<uint16_t>& list = out.indices[g];
    list.resize(local[g].size());
    for (size_t c = 0; c < list.size(); ++c)
      list[c] = uint16_t(out.base[size_t(group.vertexIndices[c])] + local[g][c]);
  }
  return true;
}

void EmdBox::Add(const Float3& p) {
  max.x = std::max(max.x, p.x), max.y = std::max(max.y, p.y), max.z = std::max(max.z, p.z);
  min.x = std::min(min.x, p.x), min.y = std::min(min.y, p.y), min.z = std::min(min.z, p.z);
}

void EmdBox::Add(const EmdBox& b) {
  // An empty box adds nothing.
  if (b.Empty()) return;
  Add(b.max);
  Add(b.min);
}

// Bounds of the raw vertex positions, before any world transform.
EmdBox EmdObjectBox(const EmdObject& object) {
  EmdBox box;
  for (const EmdVertex& v : object.vertices) box.Add(v.position);
  return box;
}
