// The "Clock3D" node type: turns three scene objects, named in its
// properties, into the hour, minute and second hands of a clock placed and
// turned by this node. Draws nothing itself.
#pragma once

#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class Clock3D : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position and turn.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart); }
  void Update(float seconds, int tag) override;

  // Places the hands for the given local time (Update uses the clock's).
  void PlaceHands(int hours, int minutes, int seconds);

  char HA_Object[kPropertyTextSize] = {};
  float HA_ZOffset = 0;
  char MA_Object[kPropertyTextSize] = {};
  float MA_ZOffset = 0;
  char SA_Object[kPropertyTextSize] = {};
  float SA_ZOffset = 0;
};
