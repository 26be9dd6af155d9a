// The "Flare" node type: a lens flare at a point, dimmed by occlusion. Not built yet: it carries
// its type's facts and registrations; its fields, properties and drawing come with the flare
// types.
#pragma once

#include "scene/scene_node.h"

class Flare : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
