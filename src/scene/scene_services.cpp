// SceneServices: switching the loaders to the media pack, and reading a file
// the way they do.
#include "scene/scene_services.h"

void SceneServices::ReadFromPack(PackView pack) {
  fromPack_ = true;
  pack_ = pack;
  textures.fromPack = true;
  textures.SetPack(pack);
  effects.fromPack = true;
  effects.SetPack(pack);
  meshes.fromPack = true;
  meshes.SetPack(pack);
  animGraphs.fromPack = true;
  animGraphs.SetPack(pack);
  animSequences.fromPack = true;
  animSequences.SetPack(pack);
}

bool SceneServices::ReadMedia(const std::string& name, std::vector<uint8_t>& out) const {
  out.clear();
  if (fromPack_) return MediaPack::Extract(name.c_str(), pack_, out);
  return LoadMediaFile(false, name, out);
}
