// The editor's marker of a light node: a small EMD mesh from the editor's
// meshes drawn at the node without an effect, only while the scene is not
// playing, and only for the selected node unless all helpers are shown.
// Depends on the EMD cache and the scene's services.
#pragma once

#include "model/emd_cache.h"
#include "scene/scene_node.h"

class LightMarker {
 public:
  // Through node's scene's mesh cache; quiet: a saver's pack carries no
  // editor meshes, and then nothing is drawn.
  void Load(const SceneNode& node, const char* fileName);
  void Draw(const SceneNode& node);

 private:
  EmdRef mesh_;
};
