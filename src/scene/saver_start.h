// The saver's start of play: the pack's scene file is staged to a temporary
// file, loaded, the file deleted (whatever the load gave), and play starts,
// also when no scene could be loaded. Depends on the media pack and Scene.
#pragma once

#include "media/media_pack.h"

class Scene;

constexpr const char* kPackSceneMember = "Data\\Scene.xml";

enum class PackSceneResult {
  kLoaded,
  kMissing,        // the pack holds no scene file: the scene stays empty
  kStagingFailed,  // the temporary file could not be written
  kLoadFailed,     // the scene file is malformed or has no "Scene" root
};

// Call after Scene::Initialise. The scene plays in every case.
PackSceneResult PlaySceneFromPack(Scene& scene, PackView pack);

const char* PackSceneResultText(PackSceneResult result);
