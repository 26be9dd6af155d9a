// The "PointLight" node type: adds a point light at the node's position to
// the frame's list from its render entry (layer -10), optionally flickering
// between power x (1 - Flick_delta) and power. Depends on the scene core and
// the render device's light lists.
#pragma once

#include "nodes/light/light_marker.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class PointLight : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: its position.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart); }
  void Init() override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void Release() override;

  // The intensity handed over this frame: power, times the flicker factor
  // while flickering.
  float CurrentPower() const { return Fickering ? power * flicker : power; }

  ColourValue color{1, 1, 1, 1};  // alpha unused
  float radius = 10.0f;
  float power = 1.0f;
  bool Fickering = false;
  float Flick_time = 0.5f;   // seconds to reach each new level
  float Flick_delta = 0.5f;  // depth of the flicker, 0..1
  // Flicker state: the factor moves toward the target; it is not reset by play start.
  float flicker = 0.0f;
  float flickerTarget = 0.0f;

 private:
  LightMarker marker_;
};
