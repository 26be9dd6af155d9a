// Triangle corners to EMD records: de-duplication into vertices with normal
// and texture-coordinate lists, and the split of objects at 65535 GPU vertices.
#include "tools/import/model_builder.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace {

// Exact bitwise identity: corners that differ in any bit stay apart, so the
// loader's per-corner keys reproduce the source's vertices one to one.
bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Exact bytes of the position followed by bone and weight for each influence within the count,
// clamped to 0..kMaxInfluences, so stale entries past influenceCount never split a vertex; normals
// and texture coordinates are left out because they become per-vertex lists.
std::string VertexKey(const BuildCorner& corner) {
  std::string key(reinterpret_cast<const char*>(&corner.position), sizeof(corner.position));
  int count = corner.influenceCount < 0 ? 0 : (corner.influenceCount > kMaxInfluences ? kMaxInfluences : corner.influenceCount);
  for (int i = 0; i < count; ++i) {
    key.append(reinterpret_cast<const char*>(&corner.influences[i].bone), sizeof(int32_t));
    key.append(reinterpret_cast<const char*>(&corner.influences[i].weight), sizeof(float));
  }
  return key;
}

// One object being filled; Reset starts the next part of a split object.
struct PartBuilder {
  EmdObject object;
  std::unordered_map<std::string, int> vertexByKey;
  // Distinct (normal, uv0, uv1) index triples already used with each vertex, indexed like
  // object.vertices; each triple is one GPU vertex.
  std::vector<std::vector<std::array<int, 3>>> gpuKeys;  // per vertex
  std::unordered_map<int, int> groupByMaterial;
  // Total of all triples in this part, checked against kMaxGpuVerticesPerObject before each
  // triangle.
  size_t gpuVertices = 0;
  // Set once per source object; Reset leaves it, so every part of a split object has the same
  // channel count.
  int channels = 0;

  void Reset(const std::string& name) {
    object = EmdObject{};
    object.name = name;
    vertexByKey.clear();
    gpuKeys.clear();
    groupByMaterial.clear();
    gpuVertices = 0;
  }

  // The vertex, normal and texture-coordinate indices the corner would use,
  // -1 where it would add a new entry. Adds nothing.
  struct Lookup {
    int vertex = -1, normal = -1, uv[2] = {-1, -1};
    bool newGpuVertex = true;
  };
  // Only reads state, so BuildEmd can count a triangle's new GPU vertices before deciding to
  // split.
  Lookup Find(const BuildCorner& corner, const std::string& key) const {
    Lookup found;
    auto it = vertexByKey.find(key);
    if (it == vertexByKey.end()) return found;
    found.vertex = it->second;
    const EmdVertex& vertex = object.vertices[size_t(found.vertex)];
    for (size_t i = 0; i < vertex.normals.size(); ++i)
      if (SameBits(&vertex.normals[i].normal, &corner.normal, sizeof(Float3))) found.normal = int(i);
    for (int c = 0; c < channels; ++c) {
      const auto& list = vertex.channels[size_t(c)];
      for (size_t i = 0; i < list.size(); ++i)
        if (SameBits(&list[i], &corner.uv[c], sizeof(EmdTexCoord))) found.uv[c] = int(i);
    }
    // If any index is still -1 the triple cannot exist yet, so newGpuVertex stays true.
    if (found.normal >= 0 && (channels < 1 || found.uv[0] >= 0) && (channels < 2 || found.uv[1] >= 0)) {
      std::array<int, 3> gpu = {found.normal, channels > 0 ? found.uv[0] : -1, channels > 1 ? found.uv[1] : -1};
      for (const auto& existing : gpuKeys[size_t(found.vertex)])
        if (existing == gpu) found.newGpuVertex = false;
    }
    return found;
  }

  // Adds the corner; returns (vertex, normal, uv0, uv1) indices.
  std::array<int, 4> Add(const BuildCorner& corner, const std::string& key) {
    // Matching of an existing vertex, normal and texture coordinate goes through Find, so Add and
    // the split check agree.
    Lookup found = Find(corner, key);
    if (found.vertex < 0) {
      found.vertex = int(object.vertices.size());
      vertexByKey.emplace(key, found.vertex);
      EmdVertex vertex;
      vertex.position = corner.position;
      int count = corner.influenceCount < 0 ? 0 : (corner.influenceCount > kMaxInfluences ? kMaxInfluences : corner.influenceCount);
      vertex.influences.assign(corner.influences, corner.influences + count);
      vertex.channels.resize(size_t(channels));
      object.vertices.push_back(std::move(vertex));
      gpuKeys.emplace_back();
    }
    EmdVertex& vertex = object.vertices[size_t(found.vertex)];
    if (found.normal < 0) {
      found.normal = int(vertex.normals.size());
      // Each normal entry carries a copy of the vertex's influences.
      vertex.normals.push_back(EmdNormal{corner.normal, vertex.influences});
    }
    for (int c = 0; c < channels; ++c) {
      if (found.uv[c] < 0) {
        found.uv[c] = int(vertex.channels[size_t(c)].size());
        vertex.channels[size_t(c)].push_back(corner.uv[c]);
      }
    }
    // Channels the object does not write stay -1 in the triple, matching the keys CountGpuVertices
    // builds.
    std::array<int, 3> gpu = {found.normal, channels > 0 ? found.uv[0] : -1, channels > 1 ? found.uv[1] : -1};
    auto& keys = gpuKeys[size_t(found.vertex)];
    bool known = false;
    for (const auto& existing : keys) known = known || existing == gpu;
    if (!known) {
      keys.push_back(gpu);
      ++gpuVertices;
    }
    return {found.vertex, found.normal, found.uv[0], found.uv[1]};
  }

  // One face group per material in each part, created on first use; material -1 gets its own group
  // like any other.
  EmdFaceGroup& Group(int material) {
    auto it = groupByMaterial.find(material);
    if (it != groupByMaterial.end()) return object.faceGroups[size_t(it->second)];
    groupByMaterial.emplace(material, int(object.faceGroups.size()));
    EmdFaceGroup group;
    group.material = material;
    group.texCoordIndices.resize(size_t(channels));
    object.faceGroups.push_back(std::move(group));
    return object.faceGroups.back();
  }
};

}  // namespace

bool BuildEmd(const BuildModel& model, EmdFile& out, std::string& error) {
  out = EmdFile{};
  out.materials = model.materials;
  out.bones = model.bones;
  out.locators = model.locators;
  // Names are cut to the format's limit only in the output; model keeps the full names.
  for (auto& bone : out.bones) bone.name = CutBoneName(bone.name);
  for (auto& locator : out.locators) locator.name = CutBoneName(locator.name);
  for (auto& material : out.materials)
    if (material.textures.size() > size_t(kEmdMaxTextures)) material.textures.resize(kEmdMaxTextures);

  for (const BuildObject& source : model.objects) {
    PartBuilder part;
    // Clamped to 0..2 because BuildCorner holds two texture-coordinate sets.
    part.channels = source.channels < 0 ? 0 : (source.channels > 2 ? 2 : source.channels);
    int partNumber = 1;
    part.Reset(source.name);
    // The first part keeps the source name, later parts get "_2", "_3", ...; an empty part is
    // never written.
    auto finishPart = [&]() {
      if (!part.object.faceGroups.empty()) out.objects.push_back(std::move(part.object));
      ++partNumber;
      part.Reset(source.name + "_" + std::to_string(partNumber));
    };
    for (const BuildGroup& group : source.groups) {
      // Valid materials are -1 through materials.size() - 1.
      if (group.material < -1 || group.material >= int(model.materials.size())) {
        error = "object \"" + source.name + "\" uses material " + std::to_string(group.material) + " of " +
                std::to_string(model.materials.size());
        return false;
      }
      if (group.corners.size() % 3 != 0) {
        error = "object \"" + source.name + "\" has a corner list that is not whole triangles";
        return false;
      }
      for (size_t first = 0; first + 2 < group.corners.size(); first += 3) {
        std::string keys[3];
        for (int k = 0; k < 3; ++k) {
          const BuildCorner& corner = group.corners[first + size_t(k)];
          // Influences past kMaxInfluences are neither checked nor kept.
          for (int i = 0; i < corner.influenceCount && i < kMaxInfluences; ++i) {
            if (corner.influences[i].bone < 0 || corner.influences[i].bone >= int(model.bones.size())) {
              error = "object \"" + source.name + "\" names bone " + std::to_string(corner.influences[i].bone) +
                      " of " + std::to_string(model.bones.size());
              return false;
            }
          }
          keys[k] = VertexKey(corner);
        }
        // At most three new GPU vertices: start the next part when they may not fit.
        size_t added = 0;
        // Corners are checked separately, so two equal new corners in one triangle count twice;
        // the split may come a triangle early but a part never passes the limit. With 65533 GPU
        // vertices and three new corners, 65536 > 65535 starts the next part.
        for (int k = 0; k < 3; ++k) added += part.Find(group.corners[first + size_t(k)], keys[k]).newGpuVertex ? 1 : 0;
        if (part.gpuVertices + added > size_t(kMaxGpuVerticesPerObject)) finishPart();
        std::array<int, 4> corners[3];
        // After a split the triangle lands whole in the fresh part, so no triangle spans two
        // parts.
        for (int k = 0; k < 3; ++k) corners[k] = part.Add(group.corners[first + size_t(k)], keys[k]);
        EmdFaceGroup& target = part.Group(group.material);
        for (int k = 0; k < 3; ++k) {
          target.vertexIndices.push_back(corners[k][0]);
          target.normalIndices.push_back(corners[k][1]);
          for (int c = 0; c < part.channels; ++c) target.texCoordIndices[size_t(c)].push_back(corners[k][2 + c]);
        }
      }
    }
    // The last part, which may be the whole object if it never split.
    if (!part.object.faceGroups.empty()) out.objects.push_back(std::move(part.object));
  }
  // Checked after splitting, since each part counts as an object.
  if (out.objects.size() > size_t(kEmdMaxObjects)) {
    error = "the model has " + std::to_string(out.objects.size()) + " objects; at most " +
            std::to_string(kEmdMaxObjects) + " fit in a file";
    return false;
  }
  return true;
}

// Recounts the triples PartBuilder::Add counts, from the finished face groups; vertex indices out
// of range are skipped.
size_t CountGpuVertices(const EmdObject& object) {
  std::vector<std::vector<std::array<int, 3>>> keys(object.vertices.size());
  size_t count = 0;
  for (const EmdFaceGroup& group : object.faceGroups) {
    for (size_t i = 0; i < group.vertexIndices.size(); ++i) {
      int vertex = group.vertexIndices[i];
      if (vertex < 0 || size_t(vertex) >= keys.size()) continue;
      // Triple layout follows Add: normal, then channel 0 and 1, with -1 for a channel the group
      // lacks.
      std::array<int, 3> key = {group.normalIndices[i], -1, -1};
      for (size_t c = 0; c < 2 && c < group.texCoordIndices.size(); ++c) key[c + 1] = group.texCoordIndices[c][i];
      auto& list = keys[size_t(vertex)];
      bool known = false;
      for (const auto& existing : list) known = known || existing == key;
      if (!known) {
        list.push_back(key);
        ++count;
      }
    }
  }
  return count;
}

// "My Model.v2" becomes "My_Model_v2"; "../x" becomes "x", since the dots and slash collapse to
// one '_' and leading '_' is removed.
std::string SafeFileName(const std::string& name, const std::string& fallback) {
  std::string safe;
  for (char c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    char next = keep ? c : '_';
    if (next == '_' && !safe.empty() && safe.back() == '_') continue;
    safe.push_back(next);
  }
  while (!safe.empty() && safe.front() == '_') safe.erase(safe.begin());
  // Cut before trimming trailing '_', so the cut never leaves one at the end.
  if (safe.size() > kMaxSafeNameLength) safe.resize(kMaxSafeNameLength);
  while (!safe.empty() && safe.back() == '_') safe.pop_back();
  return safe.empty() ? fallback : safe;
}

std::string CutBoneName(const std::string& name) {
  // Drops everything from the first NUL; with none, find gives npos and the whole name is kept.
  std::string cut = name.substr(0, name.find('\0'));
  if (cut.size() > size_t(kEmdMaxBoneName)) cut.resize(size_t(kEmdMaxBoneName));
  return cut;
}
