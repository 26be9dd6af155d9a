// The "SFX" node type: a positioned sound effect. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the sound types.
#pragma once

#include "scene/scene_node.h"

class SFX : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
