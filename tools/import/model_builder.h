// Building model files from triangle lists: the neutral model the importer and
// the content generators fill (one record per triangle corner), turned into
// EMD records with per-vertex normal and texture-coordinate lists, objects
// split at the 16-bit index limit, and file names made safe.
// Depends on src/model (EMD and animation records).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/anim_sequence.h"
#include "model/emd_data.h"

constexpr int kMaxGpuVerticesPerObject = 65535;  // 16-bit indices
constexpr int kMaxInfluences = 4;                // the GPU vertex carries four weights
constexpr int kDefaultKeyStepMs = 33;
constexpr size_t kMaxSafeNameLength = 48;

// One triangle corner with everything the GPU vertex takes from it.
struct BuildCorner {
  Float3 position;
  Float3 normal;
  EmdTexCoord uv[2];
  int influenceCount = 0;
  EmdInfluence influences[kMaxInfluences];
};

// Triangles of one material, three corners each.
struct BuildGroup {
  int material = -1;
  std::vector<BuildCorner> corners;
};

struct BuildObject {
  std::string name;
  int channels = 1;  // texture-coordinate sets written (0, 1 or 2)
  std::vector<BuildGroup> groups;
};

struct BuildAnimation {
  std::string name;  // as the source names it; made safe when written
  EsaData keys;      // bones in the order of BuildModel::bones
};

struct BuildModel {
  std::vector<EmdMaterial> materials;
  std::vector<EmdBone> bones;  // parents before children
  std::vector<EmdLocator> locators;
  std::vector<BuildObject> objects;
  std::vector<BuildAnimation> animations;
};

// EMD records for the model: corners that share a position and influences
// become one vertex with lists of their distinct normals and texture
// coordinates. An object whose distinct corners would exceed 65535 GPU
// vertices is split into parts named "<name>", "<name>_2", ... . Fails with a
// message on a bad material or bone index.
bool BuildEmd(const BuildModel& model, EmdFile& out, std::string& error);

// The GPU vertices the EMD loader makes for an object: distinct (normal,
// channel 0, channel 1) keys per vertex.
size_t CountGpuVertices(const EmdObject& object);

// A name usable as (part of) a file name: letters, digits, '-' and '_' kept,
// anything else (path separators, dots, spaces) becomes '_', runs of '_'
// collapse, cut to kMaxSafeNameLength; empty results give `fallback`.
std::string SafeFileName(const std::string& name, const std::string& fallback);

// Bone and locator names cut to the format's limit.
std::string CutBoneName(const std::string& name);
