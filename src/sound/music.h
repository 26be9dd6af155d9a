// The "Music" node type: a music stream with intro and loop pieces. Not built yet: it carries its
// type's facts and registrations; its fields, properties and drawing come with the sound types.
#pragma once

#include "scene/scene_node.h"

class Music : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
