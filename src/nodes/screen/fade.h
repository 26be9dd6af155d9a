// The "Fade" node type: a full-screen colour fade. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the screen layers.
#pragma once

#include "scene/scene_node.h"

class Fade : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
