// The "Track" node type: a path that other nodes follow. Not built yet: it carries its type's
// facts and registrations; its fields, properties and drawing come with the camera types.
#pragma once

#include "scene/scene_node.h"

class Track : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
