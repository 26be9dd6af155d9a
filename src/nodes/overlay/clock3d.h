// The "Clock3D" node type: a clock placed in the scene. Not built yet: it carries its type's facts
// and registrations; its fields, properties and drawing come with the information overlays.
#pragma once

#include "scene/scene_node.h"

class Clock3D : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
};
