// The editor's camera marker: the mesh "camera.EMD" from the editor's
// meshes, placed at a camera and drawn without an effect, or a helper
// sphere where the mesh is missing. Loaded on first use: only the editor
// draws markers, so the saver never looks for the file. Also what the
// camera types share of the editor's keys and view.
#pragma once

#include "model/emd_cache.h"
#include "base/vector_math.h"

class SceneServices;
struct InputState;
struct Viewpoint;

// The editor's field of view, which a camera looked through gives back.
constexpr float kEditorViewFov = 75.0f;
// The keys the camera types answer in the editor (the keyboard's scan codes).
constexpr int kCameraKeyLookThrough = 88;  // F12
constexpr int kCameraKeyTakeView = 22;     // U

// A press of key this frame.
bool CameraKeyPressed(const InputState& input, int key);
// The turn of a node placed at the view and looking along it: the inverse
// of the view's look-at matrix without its translation.
Float4x4 RotationLookingAlong(const Viewpoint& view);

class CameraMarker {
 public:
  // With the device and mesh cache of the camera's scene.
  void Draw(SceneServices& services, const Float3& position, const Float4x4& rotation, float height,
            uint32_t colour);

 private:
  EmdRef mesh_;
  bool tried_ = false;
};
