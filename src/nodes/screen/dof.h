// The "DOF" node type: the depth-of-field post effect. Not built yet: it carries its type's facts
// and registrations; its fields, properties and drawing come with the post effects.
#pragma once

#include "scene/scene_node.h"

class DOF : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
};
