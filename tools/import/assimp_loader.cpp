// Assimp scene to BuildModel. Sections:
//   [SECTION] Matrices      assimp's column-vector matrices to our row-vector ones
//   [SECTION] Skeleton      which nodes are bones, their order and bind poses
//   [SECTION] Textures      material texture paths, kept inside the model's folder
//   [SECTION] Meshes        node meshes to objects in model space
//   [SECTION] Animation     node animation sampled at an even key step
//   [SECTION] Cameras       animated cameras
#include "tools/import/assimp_loader.h"

#include <assimp/Importer.hpp>  // Assimp::Importer: reads and post-processes the file
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// [SECTION] Matrices

Float4x4 ToRowMajor(const aiMatrix4x4& m) {
  Float4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[c][r];
  return out;
}

// Rotation and position of a transform; scale is dropped (bones and locators
// carry none).
void RotationPosition(const aiMatrix4x4& m, Quaternion& rotation, Float3& position) {
  Float3 scale;
  MatrixDecompose(ToRowMajor(m), scale, rotation, position);
  rotation = QuaternionNormalize(rotation);
}

aiMatrix4x4 GlobalTransform(const aiNode* node) {
  aiMatrix4x4 m = node->mTransformation;
  for (const aiNode* parent = node->mParent; parent != nullptr; parent = parent->mParent) m = parent->mTransformation * m;
  return m;
}

Float3 ToFloat3(const aiVector3D& v) { return {v.x, v.y, v.z}; }

template <typename Key>
size_t KeyBefore(const Key* keys, unsigned count, double tick) {
  size_t index = 0;
  while (index + 1 < count && keys[index + 1].mTime <= tick) ++index;
  return index;
}

aiVector3D InterpolateVector(const aiVectorKey* keys, unsigned count, double tick, const aiVector3D& fallback) {
  if (count == 0) return fallback;
  size_t i = KeyBefore(keys, count, tick);
  if (i + 1 >= count || tick <= keys[i].mTime) return keys[i].mValue;
  double span = keys[i + 1].mTime - keys[i].mTime;
  float t = span > 0 ? float((tick - keys[i].mTime) / span) : 0.f;
  return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * t;
}

aiQuaternion InterpolateRotation(const aiQuatKey* keys, unsigned count, double tick, const aiQuaternion& fallback) {
  if (count == 0) return fallback;
  size_t i = KeyBefore(keys, count, tick);
  if (i + 1 >= count || tick <= keys[i].mTime) return keys[i].mValue;
  double span = keys[i + 1].mTime - keys[i].mTime;
  float t = span > 0 ? float((tick - keys[i].mTime) / span) : 0.f;
  aiQuaternion out;
  aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, t);
  return out.Normalize();
}

struct Loader {
  const aiScene* scene = nullptr;
  fs::path modelFolder;
  std::string baseName;
  ImportResult* result = nullptr;

  std::vector<const aiNode*> nodes;  // depth-first, parents first
  std::unordered_map<const aiNode*, int> boneOfNode;
  std::vector<aiMatrix4x4> bindOfBone;       // column-vector bind matrices
  std::vector<aiMatrix4x4> restOfBone;       // the node's global transform in the file's rest pose
  std::set<std::string> cameraAndLightNames;
  bool gltf = false;  // read by Assimp's glTF reader, whose cameras need mending

  void Warn(const std::string& text) { result->warnings.push_back(text); }

  void ListNodes(const aiNode* node) {
    nodes.push_back(node);
    for (unsigned i = 0; i < node->mNumChildren; ++i) ListNodes(node->mChildren[i]);
  }

  int NearestBone(const aiNode* node) const {
    for (; node != nullptr; node = node->mParent) {
      auto it = boneOfNode.find(node);
      if (it != boneOfNode.end()) return it->second;
    }
    return -1;
  }

  // [SECTION] Skeleton
  //
  // Bones are the nodes that skin a mesh, plus any node between two of them
  // so every chain is whole. They are listed depth-first, so a parent always
  // comes before its children; a bone's parent is its nearest bone ancestor.
  void CollectSkeleton() {
    std::set<const aiNode*> isBone;
    std::map<std::string, aiMatrix4x4> offsetByName;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[m];
      for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        const aiNode* node = scene->mRootNode->FindNode(bone->mName);
        if (node == nullptr) {
          Warn(std::string("bone \"") + bone->mName.C_Str() + "\" has no node; its weights are dropped");
          continue;
        }
        isBone.insert(node);
        offsetByName.emplace(bone->mName.C_Str(), bone->mOffsetMatrix);
      }
    }
    bool grew = true;
    while (grew) {
      grew = false;
      for (const aiNode* bone : std::vector<const aiNode*>(isBone.begin(), isBone.end())) {
        std::vector<const aiNode*> between;
        for (const aiNode* up = bone->mParent; up != nullptr; up = up->mParent) {
          if (isBone.count(up) != 0) {
            for (const aiNode* node : between) grew = isBone.insert(node).second || grew;
            break;
          }
          between.push_back(up);
        }
      }
    }
    for (const aiNode* node : nodes) {
      if (isBone.count(node) == 0) continue;
      int index = int(result->model.bones.size());
      boneOfNode.emplace(node, index);
      EmdBone bone;
      bone.name = CutBoneName(node->mName.C_Str());
      bone.parent = node->mParent != nullptr ? NearestBone(node->mParent) : -1;
      aiMatrix4x4 rest = GlobalTransform(node);
      aiMatrix4x4 bind = rest;
      // The offset matrix maps mesh space into the bone: its inverse is the
      // bone in the space the skinned vertices are given in.
      auto offset = offsetByName.find(node->mName.C_Str());
      if (offset != offsetByName.end()) bind = aiMatrix4x4(offset->second).Inverse();
      RotationPosition(bind, bone.rotation, bone.position);
      bindOfBone.push_back(bind);
      restOfBone.push_back(rest);
      result->model.bones.push_back(bone);
    }
  }

  // The player skins a vertex without influences with bone 0, so a mesh of
  // a skinned model that hangs from no bone would move with bone 0. Such
  // meshes get a bone of their own that never moves, added last.
  int staticBone = -1;

  void AddStaticBone() {
    if (result->model.bones.empty()) return;
    bool needed = false;
    for (const aiNode* node : nodes)
      for (unsigned i = 0; i < node->mNumMeshes && !needed; ++i)
        needed = node->mMeshes[i] < scene->mNumMeshes && scene->mMeshes[node->mMeshes[i]]->mNumBones == 0 &&
                 NearestBone(node) < 0;
    if (!needed) return;
    std::string name = "static";
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const EmdBone& bone : result->model.bones) taken = taken || bone.name == name;
      if (!taken) break;
      name = "static_" + std::to_string(n);
    }
    staticBone = int(result->model.bones.size());
    EmdBone bone;
    bone.name = name;
    result->model.bones.push_back(bone);
    bindOfBone.emplace_back();
    restOfBone.emplace_back();
  }

  // A node's rest transform moved into the bind space of bone b, so that a
  // thing rigidly attached to the bone keeps its place relative to it.
  aiMatrix4x4 InBindOf(int bone, const aiMatrix4x4& global) const {
    return bindOfBone[size_t(bone)] * aiMatrix4x4(restOfBone[size_t(bone)]).Inverse() * global;
  }

  // Locators: nodes with no mesh that are not bones, and are either below a
  // bone (they move with the nearest bone above them) or leaves of the tree
  // (empties). Camera and light nodes are not locators.
  void CollectLocators() {
    for (const aiNode* node : nodes) {
      if (node == scene->mRootNode || node->mNumMeshes != 0 || boneOfNode.count(node) != 0) continue;
      if (cameraAndLightNames.count(node->mName.C_Str()) != 0) continue;
      int bone = NearestBone(node->mParent);
      if (bone < 0 && node->mNumChildren != 0) continue;
      EmdLocator locator;
      locator.name = CutBoneName(node->mName.C_Str());
      locator.bone = bone;
      aiMatrix4x4 global = GlobalTransform(node);
      RotationPosition(bone >= 0 ? InBindOf(bone, global) : global, locator.rotation, locator.position);
      result->model.locators.push_back(locator);
    }
  }

  // [SECTION] Textures

  std::map<std::string, std::string> outputNameBySource;  // source key -> name written
  std::set<std::string> usedOutputNames;                  // lower case

  std::string UniqueOutputName(const std::string& wanted) {
    std::string stem = fs::path(wanted).stem().string(), ext = fs::path(wanted).extension().string();
    std::string name = wanted;
    for (int n = 2;; ++n) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      if (usedOutputNames.insert(lower).second) return name;
      name = stem + "_" + std::to_string(n) + ext;
    }
  }

  static std::string SafeExtension(const std::string& text) {
    std::string ext;
    for (char c : text)
      if (std::isalnum(static_cast<unsigned char>(c)) && ext.size() < 4) ext.push_back(char(std::tolower(c)));
    return ext.empty() ? "bin" : ext;
  }

  // The file name a material names for this texture path; empty when the
  // texture cannot be used at all.
  std::string Texture(const aiString& texturePath) {
    std::string path = texturePath.C_Str();
    if (path.empty()) return {};
    if (const aiTexture* embedded = scene->GetEmbeddedTexture(path.c_str())) {
      std::string key = "embedded:" + path;
      auto known = outputNameBySource.find(key);
      if (known != outputNameBySource.end()) return known->second;
      if (embedded->mHeight != 0) {
        Warn("embedded texture " + path + " is not in a compressed picture format; not written");
        return {};
      }
      std::string label = embedded->mFilename.length != 0 ? fs::path(embedded->mFilename.C_Str()).stem().string()
                                                          : "texture" + path.substr(path[0] == '*' ? 1 : 0);
      std::string name = UniqueOutputName(SafeFileName(baseName + "_" + label, baseName + "_texture") + "." +
                                          SafeExtension(embedded->achFormatHint));
      ImportedTexture texture;
      texture.outputName = name;
      auto bytes = reinterpret_cast<const uint8_t*>(embedded->pcData);
      texture.embedded.assign(bytes, bytes + embedded->mWidth);
      result->textures.push_back(std::move(texture));
      outputNameBySource.emplace(key, name);
      return name;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    std::error_code ignored;
    fs::path candidate = fs::path(path).is_absolute() ? fs::path(path) : modelFolder / path;
    fs::path resolved = fs::weakly_canonical(candidate, ignored);
    std::string key = "file:" + resolved.string();
    auto known = outputNameBySource.find(key);
    if (known != outputNameBySource.end()) return known->second;

    // Only files inside the model's own folder are copied: a model must not
    // be able to pull arbitrary files of the machine into the output.
    fs::path relative = resolved.lexically_relative(modelFolder);
    bool inside = !relative.empty() && *relative.begin() != "..";
    std::string fileName = fs::path(path).filename().string();
    std::string name = UniqueOutputName(fileName.empty() ? baseName + "_texture" : fileName);
    if (!inside) {
      Warn("texture " + path + " lies outside the model's folder; not copied");
    } else if (!fs::is_regular_file(resolved, ignored)) {
      Warn("texture " + path + " not found; not copied");
    } else {
      ImportedTexture texture;
      texture.outputName = name;
      texture.sourcePath = resolved.string();
      result->textures.push_back(std::move(texture));
    }
    outputNameBySource.emplace(key, name);
    return name;
  }

  EmdMaterial Material(const aiMaterial* source) {
    EmdMaterial material;
    // Base map first, a normal map second, then whatever else the material names.
    static const aiTextureType kOrder[] = {aiTextureType_DIFFUSE,   aiTextureType_BASE_COLOR, aiTextureType_NORMALS,
                                           aiTextureType_SPECULAR,  aiTextureType_EMISSIVE,   aiTextureType_HEIGHT,
                                           aiTextureType_OPACITY,   aiTextureType_LIGHTMAP,   aiTextureType_AMBIENT,
                                           aiTextureType_SHININESS, aiTextureType_REFLECTION};
    std::set<std::string> seen;
    size_t dropped = 0;
    bool wrapRead = false;
    for (aiTextureType type : kOrder) {
      for (unsigned i = 0; i < source->GetTextureCount(type); ++i) {
        aiString path;
        aiTextureMapMode modes[2] = {aiTextureMapMode_Wrap, aiTextureMapMode_Wrap};
        if (source->GetTexture(type, i, &path, nullptr, nullptr, nullptr, nullptr, modes) != AI_SUCCESS) continue;
        if (!seen.insert(path.C_Str()).second) continue;
        if (material.textures.size() >= size_t(kEmdMaxTextures)) {
          ++dropped;
          continue;
        }
        std::string name = Texture(path);
        if (name.empty()) continue;
        if (!wrapRead) {
          // Our materials repeat or mirror; clamping has no equivalent and repeats.
          material.wrapU = modes[0] == aiTextureMapMode_Mirror ? 0 : 1;
          material.wrapV = modes[1] == aiTextureMapMode_Mirror ? 0 : 1;
          wrapRead = true;
        }
        material.textures.push_back(name);
      }
    }
    if (dropped != 0)
      Warn(std::string("material \"") + source->GetName().C_Str() + "\": " + std::to_string(dropped) +
           " textures past the eighth dropped");
    return material;
  }

  // [SECTION] Meshes

  std::vector<int> materialOfSource;  // scene material -> our material, -1 before first use

  int UseMaterial(unsigned index) {
    if (index >= scene->mNumMaterials) return -1;
    if (materialOfSource[index] < 0) {
      materialOfSource[index] = int(result->model.materials.size());
      result->model.materials.push_back(Material(scene->mMaterials[index]));
    }
    return materialOfSource[index];
  }

  void AddMesh(const aiNode* node, const aiMesh* mesh, const std::string& objectName) {
    if ((mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || mesh->mNumFaces == 0) return;
    // Per-vertex influences, strongest first, at most four, summing to 1.
    std::vector<std::vector<EmdInfluence>> influences(mesh->mNumVertices);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      const aiBone* bone = mesh->mBones[b];
      const aiNode* boneNode = scene->mRootNode->FindNode(bone->mName);
      auto it = boneNode != nullptr ? boneOfNode.find(boneNode) : boneOfNode.end();
      if (it == boneOfNode.end()) continue;
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        const aiVertexWeight& weight = bone->mWeights[w];
        if (weight.mVertexId < mesh->mNumVertices && weight.mWeight > 0.f)
          influences[weight.mVertexId].push_back({it->second, weight.mWeight});
      }
    }
    aiMatrix4x4 transform = GlobalTransform(node);
    int rigidBone = -1;
    if (mesh->mNumBones != 0) {
      // Skinned vertices are given in the space the offset matrices start from.
      transform = aiMatrix4x4();
    } else if ((rigidBone = NearestBone(node)) >= 0 || (rigidBone = staticBone) >= 0) {
      transform = InBindOf(rigidBone, transform);
    }
    aiMatrix3x3 normalTransform = aiMatrix3x3(transform).Inverse().Transpose();

    BuildObject object;
    object.name = objectName;
    object.channels = int(std::min(2u, mesh->GetNumUVChannels()));
    BuildGroup group;
    group.material = UseMaterial(mesh->mMaterialIndex);
    group.corners.reserve(size_t(mesh->mNumFaces) * 3);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) continue;
      for (unsigned k = 0; k < 3; ++k) {
        unsigned v = face.mIndices[k];
        BuildCorner corner;
        corner.position = ToFloat3(transform * mesh->mVertices[v]);
        if (mesh->mNormals != nullptr) {
          aiVector3D n = normalTransform * mesh->mNormals[v];
          corner.normal = ToFloat3(n.Normalize());
        }
        for (int c = 0; c < object.channels; ++c) corner.uv[c] = {mesh->mTextureCoords[c][v].x, mesh->mTextureCoords[c][v].y};
        if (rigidBone >= 0) {
          corner.influenceCount = 1;
          corner.influences[0] = {rigidBone, 1.f};
        } else {
          auto list = influences[v];
          std::stable_sort(list.begin(), list.end(), [](const EmdInfluence& a, const EmdInfluence& b) { return a.weight > b.weight; });
          if (list.size() > size_t(kMaxInfluences)) list.resize(kMaxInfluences);
          float sum = 0.f;
          for (const auto& influence : list) sum += influence.weight;
          corner.influenceCount = int(list.size());
          for (size_t i = 0; i < list.size(); ++i) corner.influences[i] = {list[i].bone, list[i].weight / sum};
        }
        group.corners.push_back(corner);
      }
    }
    object.groups.push_back(std::move(group));
    result->model.objects.push_back(std::move(object));
  }

  void CollectMeshes(bool progress) {
    materialOfSource.assign(scene->mNumMaterials, -1);
    size_t total = 0, done = 0;
    for (const aiNode* node : nodes) total += node->mNumMeshes;
    for (const aiNode* node : nodes) {
      for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        if (node->mMeshes[i] >= scene->mNumMeshes) continue;
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        std::string name = node->mName.length != 0 ? node->mName.C_Str() : mesh->mName.C_Str();
        if (name.empty()) name = "object";
        if (node->mNumMeshes > 1) name += "_" + std::to_string(i + 1);
        ++done;
        if (progress)
          std::fprintf(stderr, "ketra3d-import: mesh %zu/%zu %s (%u vertices)\n", done, total, name.c_str(), mesh->mNumVertices);
        AddMesh(node, mesh, name);
      }
    }
  }

  // [SECTION] Animation

  // Global transforms of every node at a tick of the animation.
  std::unordered_map<const aiNode*, aiMatrix4x4> Pose(const aiAnimation* animation, double tick) const {
    std::unordered_map<const aiNode*, const aiNodeAnim*> channels;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNode* node = scene->mRootNode->FindNode(animation->mChannels[c]->mNodeName);
      if (node != nullptr) channels.emplace(node, animation->mChannels[c]);
    }
    std::unordered_map<const aiNode*, aiMatrix4x4> global;
    for (const aiNode* node : nodes) {  // parents first
      aiMatrix4x4 local = node->mTransformation;
      auto it = channels.find(node);
      if (it != channels.end()) {
        aiVector3D scaling, position;
        aiQuaternion rotation;
        node->mTransformation.Decompose(scaling, rotation, position);
        const aiNodeAnim* channel = it->second;
        scaling = InterpolateVector(channel->mScalingKeys, channel->mNumScalingKeys, tick, scaling);
        rotation = InterpolateRotation(channel->mRotationKeys, channel->mNumRotationKeys, tick, rotation);
        position = InterpolateVector(channel->mPositionKeys, channel->mNumPositionKeys, tick, position);
        local = aiMatrix4x4(scaling, rotation, position);
      }
      global[node] = node->mParent != nullptr ? global[node->mParent] * local : local;
    }
    return global;
  }

  bool Moves(const aiAnimation* animation, const aiNode* target) const {
    for (unsigned c = 0; c < animation->mNumChannels; ++c)
      for (const aiNode* node = target; node != nullptr; node = node->mParent)
        if (node->mName == animation->mChannels[c]->mNodeName) return true;
    return false;
  }

  // Evenly spaced sample times: the clip is divided into whole key steps
  // (rounded to the nearest count), and the source time is stretched by the
  // rounding so the last key is the clip's last pose and loops stay seamless.
  static void SampleTimes(const aiAnimation* animation, int keyStepMs, int& lengthMs, std::vector<double>& ticks,
                          std::vector<int32_t>& times) {
    double ticksPerSecond = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
    double durationMs = animation->mDuration / ticksPerSecond * 1000.0;
    int steps = std::max(1, int(std::lround(durationMs / keyStepMs)));
    lengthMs = steps * keyStepMs;
    for (int k = 0; k <= steps; ++k) {
      times.push_back(k * keyStepMs);
      ticks.push_back(animation->mDuration * k / steps);
    }
  }

  void CollectAnimations(const ImportOptions& options) {
    std::set<std::string> usedNames;
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
      const aiAnimation* animation = scene->mAnimations[a];
      bool skeletal = false;
      for (const auto& [node, bone] : boneOfNode) skeletal = skeletal || Moves(animation, node);
      if (!skeletal) continue;
      BuildAnimation clip;
      clip.name = animation->mName.length != 0 ? animation->mName.C_Str() : "anim" + std::to_string(a + 1);
      std::vector<double> ticks;
      std::vector<int32_t> times;
      SampleTimes(animation, options.keyStepMs, clip.keys.lengthMs, ticks, times);
      clip.keys.keyStepMs = options.keyStepMs;
      clip.keys.bones.resize(result->model.bones.size());
      for (size_t b = 0; b < result->model.bones.size(); ++b) {
        CopyName(clip.keys.bones[b].name, result->model.bones[b].name);
        clip.keys.bones[b].parent = result->model.bones[b].parent;
      }
      if (options.progress)
        std::fprintf(stderr, "ketra3d-import: animation %s (%zu keys)\n", clip.name.c_str(), times.size());
      for (size_t k = 0; k < ticks.size(); ++k) {
        auto pose = Pose(animation, ticks[k]);
        for (const auto& [node, bone] : boneOfNode) {
          Quaternion rotation;
          Float3 position;
          RotationPosition(pose[node], rotation, position);
          clip.keys.bones[size_t(bone)].positions.push_back({times[k], position});
          clip.keys.bones[size_t(bone)].rotations.push_back({times[k], rotation});
        }
        if (staticBone >= 0) {
          clip.keys.bones[size_t(staticBone)].positions.push_back({times[k], Float3{}});
          clip.keys.bones[size_t(staticBone)].rotations.push_back({times[k], Quaternion{}});
        }
      }
      result->model.animations.push_back(std::move(clip));
    }
  }

  static void CopyName(char (&field)[kAnimBoneNameSize], const std::string& text) {
    size_t length = std::min(text.size(), kAnimBoneNameSize - 1);
    std::copy_n(text.data(), length, field);
    field[length] = '\0';
  }

  // [SECTION] Cameras

  void CollectCameras(const ImportOptions& options) {
    for (unsigned c = 0; c < scene->mNumCameras; ++c) {
      const aiCamera* camera = scene->mCameras[c];
      const aiNode* node = scene->mRootNode->FindNode(camera->mName);
      if (node == nullptr) continue;
      for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* animation = scene->mAnimations[a];
        if (!Moves(animation, node)) continue;
        ImportedCamera keys;
        keys.name = camera->mName.C_Str();
        std::vector<double> ticks;
        std::vector<int32_t> times;
        SampleTimes(animation, options.keyStepMs, keys.lengthMs, ticks, times);
        // The camera's own frame inside its node: looking along mLookAt with
        // mUp up, from mPosition. The axis conversion leaves cameras as read,
        // so their vectors are mirrored here like everything else.
        aiVector3D look(camera->mLookAt.x, camera->mLookAt.y, -camera->mLookAt.z);
        aiVector3D up(camera->mUp.x, camera->mUp.y, -camera->mUp.z);
        aiVector3D at(camera->mPosition.x, camera->mPosition.y, -camera->mPosition.z);
        float fov = camera->mHorizontalFOV;
        if (gltf) {
          // Assimp's glTF reader copies the node's translation into mPosition
          // (the node already carries it) and gives yfov x aspect as the
          // horizontal angle. A glTF camera sits at its node's origin and
          // looks along the node's -z.
          at = aiVector3D(0, 0, 0);
          look = aiVector3D(0, 0, 1);
          up = aiVector3D(0, 1, 0);
          if (camera->mAspect > 0.f) fov = 2.f * std::atan(camera->mAspect * std::tan(fov / camera->mAspect * 0.5f));
        }
        look.Normalize();
        up.Normalize();
        aiVector3D right = (up ^ look).Normalize();
        up = look ^ right;
        aiMatrix4x4 frame(right.x, up.x, look.x, at.x, right.y, up.y, look.y, at.y, right.z, up.z, look.z, at.z, 0, 0, 0, 1);
        for (size_t k = 0; k < ticks.size(); ++k) {
          auto pose = Pose(animation, ticks[k]);
          ImportedCameraKey key;
          key.timeMs = times[k];
          key.fieldOfView = fov;
          RotationPosition(pose[node] * frame, key.rotation, key.position);
          keys.keys.push_back(key);
        }
        result->cameras.push_back(std::move(keys));
        break;
      }
    }
  }
};

}  // namespace

bool ImportModel(const std::string& path, const ImportOptions& options, ImportResult& result, std::string& error) {
  result = ImportResult{};
  std::error_code code;
  if (!fs::is_regular_file(path, code)) {
    error = fs::exists(path, code) ? "not a file" : "no such file";
    return false;
  }
  if (options.keyStepMs <= 0) {
    error = "the key step must be positive";
    return false;
  }
  Assimp::Importer importer;
  importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, kMaxInfluences);
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  // FBX pivots folded into their nodes: otherwise every pivot is a helper
  // node of its own and would turn up as a bone.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_LimitBoneWeights |
                         aiProcess_ConvertToLeftHanded | aiProcess_GenSmoothNormals | aiProcess_SortByPType |
                         aiProcess_ValidateDataStructure;
  const aiScene* scene = importer.ReadFile(path, flags);
  if (scene == nullptr) {
    error = importer.GetErrorString();
    if (error.empty()) error = "not a model Assimp can read";
    return false;
  }
  if (scene->mRootNode == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
    error = "the file holds no complete scene";
    return false;
  }
  Loader loader;
  loader.scene = scene;
  loader.result = &result;
  loader.modelFolder = fs::weakly_canonical(fs::absolute(path, code).parent_path(), code);
  loader.baseName = SafeFileName(fs::path(path).stem().string(), "model");
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  loader.gltf = extension == ".gltf" || extension == ".glb";
  for (unsigned i = 0; i < scene->mNumCameras; ++i) loader.cameraAndLightNames.insert(scene->mCameras[i]->mName.C_Str());
  for (unsigned i = 0; i < scene->mNumLights; ++i) loader.cameraAndLightNames.insert(scene->mLights[i]->mName.C_Str());
  loader.ListNodes(scene->mRootNode);
  loader.CollectSkeleton();
  loader.AddStaticBone();
  loader.CollectLocators();
  loader.CollectMeshes(options.progress);
  loader.CollectAnimations(options);
  loader.CollectCameras(options);
  if (result.model.objects.empty()) {
    error = "the file holds no triangles";
    return false;
  }
  return true;
}
