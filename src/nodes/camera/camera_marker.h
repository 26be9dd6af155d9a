// The editor's camera marker: the mesh "camera.EMD" from the editor's
// meshes, placed at a camera and drawn without an effect, or a helper
// sphere where the mesh is missing. Loaded on first use: only the editor
// draws markers, so the saver never looks for the file.
#pragma once

#include "model/emd_cache.h"
#include "base/vector_math.h"

class SceneServices;

class CameraMarker {
 public:
  // With the device and mesh cache of the camera's scene.
  void Draw(SceneServices& services, const Float3& position, const Float4x4& rotation, float height,
            uint32_t colour);

 private:
  EmdRef mesh_;
  bool tried_ = false;
};
