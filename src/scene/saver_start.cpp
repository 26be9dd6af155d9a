// PlaySceneFromPack: the saver's scene start-up from its media pack.
#include "scene/saver_start.h"

#include <cstdio>  // std::remove
#include <string>
#include <vector>

#include "scene/scene.h"

PackSceneResult PlaySceneFromPack(Scene& scene, PackView pack) {
  PackSceneResult result = PackSceneResult::kLoaded;
  std::vector<uint8_t> bytes;
  // A pack without the member leaves the scene as it is, yet play still starts below.
  if (!MediaPack::Extract(kPackSceneMember, pack, bytes)) {
    result = PackSceneResult::kMissing;
  } else {
    std::string path = MediaPack::WriteTempFile("scene", bytes.data(), bytes.size());
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<uint8_t>().swap(bytes);  // the scene file can be large; free it before loading
    if (path.empty()) {
      result = PackSceneResult::kStagingFailed;
    } else {
      if (scene.LoadScene(path.c_str()) != kSceneLoaded) result = PackSceneResult::kLoadFailed;
      // The temporary file is deleted whether or not the load succeeded.
      std::remove(path.c_str());
    }
  }
  // Play starts in every outcome, so the caller gets a running scene even after a failure.
  scene.StartPlaying();
  return result;
}

const char* PackSceneResultText(PackSceneResult result) {
  switch (result) {
    case PackSceneResult::kLoaded: return "scene loaded";
    case PackSceneResult::kMissing: return "the media pack holds no Data\\Scene.xml";
    case PackSceneResult::kStagingFailed: return "cannot write the scene to a temporary file";
    case PackSceneResult::kLoadFailed: return "the scene file cannot be loaded";
  }
  // This is reached only for a value outside the four enumerators.
  return "";
}
