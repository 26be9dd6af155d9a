// The "DirectionLight" node type: adds a directional light to the frame's
// list from its render entry (layer -10); the light shines along the node's
// rotation applied to (0, 0, -1). Depends on the scene core and the render
// device's light lists.
#pragma once

#include "nodes/light/light_marker.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class DirectionLight : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position and turn (its direction).
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart); }
  void Init() override;
  int Render(int unused, int order) override;
  void Release() override;

  // The light's direction: (0, 0, -1) turned by the node's rotation.
  Float3 Direction() const;

  ColourValue color{1, 1, 1, 1};  // alpha unused: power takes its place
  float power = 1.0f;

 private:
  LightMarker marker_;
};
