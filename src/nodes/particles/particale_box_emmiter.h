// The "ParticaleBoxEmmiter" node type: textured particles spawned inside a box. Not built yet: it
// carries its type's facts and registrations; its fields, properties and drawing come with the
// particle emitters.
#pragma once

#include "scene/scene_node.h"

class ParticaleBoxEmmiter : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
