// Reading artists' models (glTF 2.0, OBJ, FBX, ... whatever Assimp reads)
// into the neutral BuildModel: meshes in model space, materials and the
// textures they name, the skeleton, locators and animations resampled at an
// even key step.
//
// Axes: glTF and OBJ are right-handed with Y up; our space is left-handed
// with Y up. The z axis is mirrored (x, y, -z), triangle winding turned round
// so front faces stay clockwise, and v flipped so (0, 0) is the top-left of
// the picture. A model facing +Z in glTF (its front) faces -Z here, i.e. it
// looks at a camera that stands in front of it looking along +Z.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/import/model_builder.h"

// A texture file to put beside the model: copied from sourcePath, or written
// from embedded bytes.
struct ImportedTexture {
  std::string outputName;  // file name as the materials name it
  std::string sourcePath;  // on disk, inside the model's folder; empty when embedded
  std::vector<uint8_t> embedded;
};

// A camera with an animation: sampled keys in model space.
struct ImportedCameraKey {
  int32_t timeMs = 0;
  float fieldOfView = 0.f;  // horizontal, radians
  Float3 position;
  Quaternion rotation;
};
struct ImportedCamera {
  std::string name;
  int32_t lengthMs = 0;
  std::vector<ImportedCameraKey> keys;
};

struct ImportResult {
  BuildModel model;
  std::vector<ImportedTexture> textures;
  std::vector<ImportedCamera> cameras;
  std::vector<std::string> warnings;
};

struct ImportOptions {
  int keyStepMs = kDefaultKeyStepMs;
  bool progress = false;  // progress lines on standard error
};

// False with `error` naming what is wrong (the file itself is named by the caller).
bool ImportModel(const std::string& path, const ImportOptions& options, ImportResult& result, std::string& error);
