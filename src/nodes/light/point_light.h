// The "PointLight" node type: a point light. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the light types.
#pragma once

#include "scene/scene_node.h"

class PointLight : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
