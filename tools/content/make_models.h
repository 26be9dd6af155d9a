// The demo's models: a low-poly coastal island scene (island, rocks, trees, a
// lighthouse, a sky dome) and a skinned bird with three looping clips and an
// animation graph. Deterministic: the same files on every run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "tools/import/model_builder.h"

// Writes Data/Meshes/*.EMD and Data/Anim/* (ESA clips and the ".eap" graph)
// under contentFolder. `report` gets one line per file: its path relative to
// contentFolder and its triangles.
bool WriteDemoModels(const std::string& contentFolder, std::vector<std::string>& report, std::string& error);

// The bird as the generator builds it, for tests that write it in another
// form (the importer's glTF round trip).
namespace demo_bird {

enum Bone { kBody, kHead, kWingL, kWingTipL, kWingR, kWingTipR, kTail, kBoneCount };
struct BoneRest {
  const char* name;
  int parent;
  Float3 offset;  // from the parent, in the rest pose (no rest rotations)
};
extern const BoneRest kSkeleton[kBoneCount];
// A bone's rest position in model space.
Float3 RestPosition(int bone);

struct Clip {
  const char* name;
  int lengthMs;  // whole key steps, so the importer's resampling lands on the same keys
  // A bone's local matrix at phase p (0..2 pi over the clip): rotation about
  // the bone's own origin, then its rest offset (plus any movement).
  std::function<Float4x4(int bone, float phase)> local;
};
constexpr int kClipCount = 3;  // flap, glide, turn
extern const Clip kClips[kClipCount];

// The skinned body with its locator and its clips as model-space keys.
BuildModel Model();

}  // namespace demo_bird
