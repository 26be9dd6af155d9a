// The demo bird written as glTF 2.0 (one file, the buffer inline as base64)
// for the importer's round trip: our axes mirrored back into glTF's
// right-handed ones (z negated, winding reversed, quaternions (x, y, z, w) ->
// (-x, -y, z, w)); texture coordinates are kept, glTF's origin being the
// top-left corner as ours.
#include "bird_gltf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "base/quaternion.h"
#include "tools/content/make_models.h"

using namespace demo_bird;

namespace {

constexpr float kPi = 3.14159265358979f;  // as the generator's clips use it

// Each run of three bytes becomes 24 bits split into four 6-bit digits. A final run of one or two
// bytes is zero-filled and its missing digits become '=', so the output is always 4 × ceil(size /
// 3) characters. For example, 4 bytes give 8 characters ending in "==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// Nine significant digits are enough for any float to read back as the same float, so the JSON
// numbers carry the values exactly.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", double(value));
  return text;
}

// Holds the binary buffer together with the JSON text of its bufferViews and accessors. Every Add
// makes one view and one accessor, so the two counters stay equal and accessor i always reads view
// i.
struct GltfBuffer {
  std::vector<uint8_t> bytes;
  std::string views, accessors;
  int viewCount = 0, accessorCount = 0;

  template <typename T>
  int Add(const std::vector<T>& values, int componentType, const char* type, size_t count, const std::string& extra = "") {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    // The padding just above starts each view on a 4-byte boundary, which covers the 2- and 4-byte
    // components used here. count is in elements, not components: 10 positions are 30 floats, 120
    // bytes, count 10.
    size_t offset = bytes.size();
    bytes.resize(offset + values.size() * sizeof(T));
    std::memcpy(bytes.data() + offset, values.data(), values.size() * sizeof(T));
    // A comma goes before every entry but the first, so views and accessors drop straight into
    // JSON arrays.
    views += std::string(viewCount ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(values.size() * sizeof(T)) + "}";
    accessors += std::string(accessorCount ? "," : "") + "{\"bufferView\":" + std::to_string(viewCount) +
                 ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                 ",\"type\":\"" + type + "\"" + extra + "}";
    ++viewCount;
    // The returned accessor index is what the mesh attributes, skin and samplers refer to.
    return accessorCount++;
  }
};

constexpr int kGltfFloat = 5126, kGltfUnsignedShort = 5123, kGltfUnsignedInt = 5125;

}  // namespace

std::string BirdGltf() {
  // Only the first object and the first locator of this model are written.
  const BuildModel model = Model();
  GltfBuffer buffer;
  // Vertices: one per distinct corner.
  std::vector<float> positions, normals, uvs, weights;
  std::vector<uint16_t> joints;
  std::vector<uint32_t> indices;
  // Keyed on a corner's raw bytes, so corners alike in every field share one vertex, while the
  // index list keeps one entry per corner.
  std::map<std::vector<uint8_t>, uint32_t> known;
  // Bounds start beyond any coordinate so the first vertex sets both; glTF needs POSITION's min
  // and max.
  Float3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  // All groups go into one primitive; a trailing corner count that is not a multiple of three is
  // dropped by the first + 2 test.
  for (const BuildGroup& group : model.objects.at(0).groups)
    for (size_t first = 0; first + 2 < group.corners.size(); first += 3)
      for (size_t k : {size_t(0), size_t(2), size_t(1)}) {  // reversed winding
        // Taking corners 0, 2, 1 flips every triangle, which the negated z needs to keep front
        // faces in front: corners a, b, c become indices a, c, b.
        const BuildCorner& c = group.corners[first + k];
        std::vector<uint8_t> key(sizeof(BuildCorner));
        std::memcpy(key.data(), &c, sizeof(BuildCorner));
        auto it = known.find(key);
        if (it == known.end()) {
          // The new index is the vertex count before this vertex is appended.
          it = known.emplace(key, uint32_t(positions.size() / 3)).first;
          // Bounds are taken after mirroring, so they match the positions written.
          Float3 p = {c.position.x, c.position.y, -c.position.z};
          positions.insert(positions.end(), {p.x, p.y, p.z});
          low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
          high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
          normals.insert(normals.end(), {c.normal.x, c.normal.y, -c.normal.z});
          // Only the first texture-coordinate set is written, as TEXCOORD_0.
          uvs.insert(uvs.end(), {c.uv[0].u, c.uv[0].v});
          // Every vertex gets kMaxInfluences slots, unused ones as joint 0 with weight 0, because
          // JOINTS_0 and WEIGHTS_0 read a fixed VEC4 per vertex.
          for (int i = 0; i < kMaxInfluences; ++i) {
            bool used = i < c.influenceCount;
            joints.push_back(uint16_t(used ? c.influences[i].bone : 0));
            weights.push_back(used ? c.influences[i].weight : 0.f);
          }
        }
        indices.push_back(it->second);
      }
  size_t vertexCount = positions.size() / 3;
  std::string bounds = ",\"min\":[" + Number(low.x) + "," + Number(low.y) + "," + Number(low.z) + "],\"max\":[" +
                       Number(high.x) + "," + Number(high.y) + "," + Number(high.z) + "]";
  int position = buffer.Add(positions, kGltfFloat, "VEC3", vertexCount, bounds);
  int normal = buffer.Add(normals, kGltfFloat, "VEC3", vertexCount);
  int uv = buffer.Add(uvs, kGltfFloat, "VEC2", vertexCount);
  int joint = buffer.Add(joints, kGltfUnsignedShort, "VEC4", vertexCount);
  int weight = buffer.Add(weights, kGltfFloat, "VEC4", vertexCount);
  int index = buffer.Add(indices, kGltfUnsignedInt, "SCALAR", indices.size());
  // Inverse bind matrices (column-major): a translation by minus the rest position.
  std::vector<float> inverseBind;
  for (int b = 0; b < kBoneCount; ++b) {
    Float3 p = RestPosition(b);
    // The last four values are the translation column. Its z is p.z rather than -p.z because the
    // mirrored rest position has -p.z and the inverse negates it again: rest (1, 2, 3) gives (-1,
    // -2, 3).
    inverseBind.insert(inverseBind.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p.x, -p.y, p.z, 1});
  }
  int ibm = buffer.Add(inverseBind, kGltfFloat, "MAT4", kBoneCount);

  // Nodes: the bones (0..6), the locator (7), the mesh (8).
  std::string nodes;
  // Node b is bone b, so the skin's joints and the animation channels can use bone numbers as node
  // indices. Children are found by scanning every bone for this parent.
  for (int b = 0; b < kBoneCount; ++b) {
    Float3 t = kSkeleton[b].offset;
    std::string children;
    for (int c = 0; c < kBoneCount; ++c)
      if (kSkeleton[c].parent == b) children += (children.empty() ? "" : ",") + std::to_string(c);
    // The locator node, at index kBoneCount, hangs under the head.
    if (b == kHead) children += (children.empty() ? "" : ",") + std::to_string(kBoneCount);
    // A bone node gets only a translation, its offset from its parent with z mirrored.
    nodes += std::string(b ? "," : "") + "{\"name\":\"" + kSkeleton[b].name + "\",\"translation\":[" + Number(t.x) +
             "," + Number(t.y) + "," + Number(-t.z) + "]" + (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
  }
  const EmdLocator& beak = model.locators.at(0);
  // The locator is a child node, so its translation is relative to its bone's rest position.
  Float3 beakLocal = beak.position - RestPosition(beak.bone);
  nodes += ",{\"name\":\"" + beak.name + "\",\"translation\":[" + Number(beakLocal.x) + "," + Number(beakLocal.y) + "," +
           Number(-beakLocal.z) + "]}";
  // The mesh node, at index kBoneCount + 1, is the second scene root and binds skin 0.
  nodes += ",{\"name\":\"bird\",\"mesh\":0,\"skin\":0}";

  // Clips: each bone's local translation and rotation at every key.
  std::string animations;
  for (size_t a = 0; a < std::size(kClips); ++a) {
    const Clip& clip = kClips[a];
    std::vector<float> times;
    std::vector<std::vector<float>> translations(kBoneCount), rotations(kBoneCount);
    // Keys run from 0 to lengthMs inclusive in steps of kDefaultKeyStepMs: 1000 ms in steps of 100
    // gives 11 keys, the last at 1.0 s. A length that is not a multiple of the step gets no key at
    // its end.
    for (int time = 0; time <= clip.lengthMs; time += kDefaultKeyStepMs) {
      times.push_back(float(time) / 1000.f);
      // Phase goes from 0 at the first key to 2π at lengthMs, so such a clip ends on the pose it
      // starts with.
      float phase = 2 * kPi * float(time) / float(clip.lengthMs);
      for (int b = 0; b < kBoneCount; ++b) {
        Float4x4 local = clip.local(b, phase);
        // The local matrix's rotation as a unit quaternion, mirrored by negating x and y.
        Quaternion q = QuaternionNormalize(QuaternionRotationMatrix(local));
        // The translation is read from the matrix's fourth row.
        translations[size_t(b)].insert(translations[size_t(b)].end(), {local.m[3][0], local.m[3][1], -local.m[3][2]});
        rotations[size_t(b)].insert(rotations[size_t(b)].end(), {-q.x, -q.y, q.z, q.w});
      }
    }
    // glTF needs min and max on animation inputs; times always start at 0.
    std::string range = ",\"min\":[0],\"max\":[" + Number(times.back()) + "]";
    // One time accessor is shared by all of the clip's samplers.
    int input = buffer.Add(times, kGltfFloat, "SCALAR", times.size(), range);
    std::string samplers, channels;
    for (int b = 0; b < kBoneCount; ++b) {
      int translation = buffer.Add(translations[size_t(b)], kGltfFloat, "VEC3", times.size());
      int rotation = buffer.Add(rotations[size_t(b)], kGltfFloat, "VEC4", times.size());
      // Samplers come in pairs per bone, translation then rotation, so the channels find bone b's
      // at 2b and 2b + 1.
      std::string comma = b ? "," : "";
      samplers += comma + "{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(translation) +
                  ",\"interpolation\":\"LINEAR\"},{\"input\":" + std::to_string(input) + ",\"output\":" +
                  std::to_string(rotation) + ",\"interpolation\":\"LINEAR\"}";
      channels += comma + "{\"sampler\":" + std::to_string(2 * b) + ",\"target\":{\"node\":" + std::to_string(b) +
                  ",\"path\":\"translation\"}},{\"sampler\":" + std::to_string(2 * b + 1) + ",\"target\":{\"node\":" +
                  std::to_string(b) + ",\"path\":\"rotation\"}}";
    }
    animations += std::string(a ? "," : "") + "{\"name\":\"" + clip.name + "\",\"samplers\":[" + samplers +
                  "],\"channels\":[" + channels + "]}";
  }
  std::string jointList;
  // Joints are nodes 0 to kBoneCount - 1 in order, so the bone numbers stored in JOINTS_0 are also
  // joint indices.
  for (int b = 0; b < kBoneCount; ++b) jointList += (b ? "," : "") + std::to_string(b);

  // The scene roots are the root bone and the mesh node. The image is named by a path relative to
  // the file, and the buffer's byteLength includes the alignment padding.
  return std::string("{\"asset\":{\"version\":\"2.0\",\"generator\":\"ketra3d-content-models\"},\"scene\":0,") +
         "\"scenes\":[{\"nodes\":[0," + std::to_string(kBoneCount + 1) + "]}],\"nodes\":[" + nodes + "]," +
         "\"meshes\":[{\"name\":\"bird\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
         ",\"NORMAL\":" + std::to_string(normal) + ",\"TEXCOORD_0\":" + std::to_string(uv) +
         ",\"JOINTS_0\":" + std::to_string(joint) + ",\"WEIGHTS_0\":" + std::to_string(weight) +
         "},\"indices\":" + std::to_string(index) + ",\"material\":0}]}]," +
         "\"materials\":[{\"name\":\"feathers\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}]," +
         "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"creature.png\"}]," +
         "\"skins\":[{\"joints\":[" + jointList + "],\"inverseBindMatrices\":" + std::to_string(ibm) + ",\"skeleton\":0}]," +
         "\"animations\":[" + animations + "]," +
         "\"buffers\":[{\"byteLength\":" + std::to_string(buffer.bytes.size()) +
         ",\"uri\":\"data:application/octet-stream;base64," + Base64(buffer.bytes) + "\"}]," +
         "\"bufferViews\":[" + buffer.views + "],\"accessors\":[" + buffer.accessors + "]}\n";
}
