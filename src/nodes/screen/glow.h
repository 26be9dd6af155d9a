// The "Glow" node type: the glow post effect. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the post effects.
#pragma once

#include "scene/scene_node.h"

class Glow : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
};
