// The "AmbientLight" node type: sets the frame's ambient colour from its
// render entry (layer -10, before every model). Depends on the scene core
// and the render device's light lists.
#pragma once

#include "nodes/light/light_marker.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class AmbientLight : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: its marker's position.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart); }
  void Init() override;
  int Render(int unused, int order) override;
  void Release() override;

  ColourValue color{0.2f, 0.2f, 0.2f, 1.0f};  // alpha unused

 private:
  LightMarker marker_;
};
