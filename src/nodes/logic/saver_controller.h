// The "SaverController" node type, the only controller: plays the scene's
// camera tracks and cameras as a shuffled sequence of shots, a new cycle
// never starting with the shot that started the previous one, each shot
// change fading in over a still of the previous shot's last frame.
// Depends on the camera node types (nodes/camera) and the render caches.
#pragma once

#include <vector>

#include "nodes/camera/camera_path.h"
#include "base/vector_math.h"
#include "render/texture_cache.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class CameraTrack;
class ShotCamera;

struct Shot {
  int kind = 0;  // 0 camera track, 1 camera of the "StaticCamera" list
  SceneNode* node = nullptr;
};

constexpr float kFadeSeconds = 2.0f;  // a shot change fades in over this long
constexpr int kFadeTextureSize = 1024;

class SaverController : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // Nothing of it is placed in the world: no gizmo.
  void PlaceManipulator() override { SwitchGizmoOff(*this); }
  void Init() override;
  void Release() override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void OnPlayStart() override;
  void OnPlayStop() override;

  // One controller per scene: its descriptor creates no copies.
  static constexpr bool kCloneable = false;

  // Every camera track, then every camera, shuffled; the previous cycle's
  // first shot is never first again.
  void BuildPlaylist();
  // Begins playlist[index]: fade, camera start, start trigger, projection.
  void StartShot();

  std::vector<Shot> playlist;
  int index = -1;
  TrackCursor cursor;  // the controller's walk along the current camera track
  Float4x4 projection = kIdentity4x4;
  TextureRef fadeTexture;
  bool firstShot = true;
  float fadeAlpha = 0;
  float fov = 75;  // of the current shot, degrees

 private:
  void ApplyProjection(float fovDegrees);
  void EnsureFadeTexture();
};
