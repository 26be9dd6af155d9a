// The "Back2D" node type: a picture drawn behind the scene. Not built yet: it carries its type's
// facts and registrations; its fields, properties and drawing come with the screen layers.
#pragma once

#include "scene/scene_node.h"

class Back2D : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
