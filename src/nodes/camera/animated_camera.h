// The "AnimatedCamera" node type: a viewpoint played from a camera key file
// ("CMD_File"), as a shot of the key file's length or looked through in the
// editor. Its values are a PropertySet.
#pragma once

#include <vector>

#include "model/camera_keys.h"
#include "nodes/camera/camera_marker.h"
#include "nodes/camera/shot_camera.h"
#include "base/vector_math.h"
#include "base/quaternion.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"

class AnimatedCamera : public SceneNode, public ShotCamera {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void LoadResources() override;
  // A camera looked through gives the view back its own projection.
  void Release() override;
  void Update(float seconds, int tag) override;
  // The editor's key while selected: F12 looks through the camera, its keys
  // playing over and over, or back.
  void HandleKeys(const InputState& input) override;
  // Play directs the view: the editor stops looking through.
  void OnPlayStart() override { SetLookThrough(false); }
  // Off, the projection goes back to the editor's own (kEditorViewFov).
  void SetLookThrough(bool on);
  int Render(int unused, int order) override;
  // The trigger names it activates, for checking scenes.
  void ListCommandTargets(std::vector<const char*>& out) const override;

  // Takes keys (from a file already read, or made by a test).
  void SetKeys(const CameraKeys& value);
  // The view at playTimeMs: position, angles and field of view from the keys
  // around it. False without keys.
  bool Sample();

  void BeginShot() override;
  void EndShot() override { playing = false; }
  float RemainingTime() const override { return remaining; }
  float ShotFov() const override { return currentFov; }
  const char* StartTriger() const override { return startTriger; }
  const char* EndTriger() const override { return endTriger; }
  void ComputeView(Viewpoint& view) override;

  // [SECTION] Properties
  FileValue cmdFile;
  char startTriger[kPropertyTextSize] = {};
  char endTriger[kPropertyTextSize] = {};

  // [SECTION] State
  CameraKeys keys;
  float durationSeconds = 0;
  float playTimeMs = 0;
  float remaining = 0;
  Float3 eye;
  Quaternion orientation;
  float yaw = 0, pitch = 0;
  float currentFov = 75;  // degrees
  bool playing = false;      // the current shot
  bool lookThrough = false;  // the editor looks through the camera
  CameraMarker marker;
};
