// The "SFX" node type: a sound effect at the node's position. A 3D effect is heard from the
// direction of the node as the camera sees it, at full Volume within DistToFall, fading linearly
// to silence at Distance; otherwise it plays at Volume wherever it is. Plays through the
// SoundSystem's samples.
#pragma once

#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class SFX : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: its position.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart); }
  void Init() override;
  void LoadResources() override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;  // the editor's view of its reach
  void SetActive(bool value) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;

  // The share of Volume heard at distance d: 1 up to DistToFall, 0 beyond Distance, linear
  // between.
  float DistanceFactor(float d) const;

  // [SECTION] Properties
  FileValue SFXFile;
  bool SND3D = true;
  float Distance = 30;
  float DistToFall = 10;
  bool Looped = false;
  float Volume = 100;  // 0..100

  // [SECTION] Playing state
  int sample = -1;
};
