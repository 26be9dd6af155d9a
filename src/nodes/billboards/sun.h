// The "Sun" node type: the sun disc with its flare. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the flare types.
#pragma once

#include "scene/scene_node.h"

class Sun : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
