// The "Ocean" node type: an animated ocean surface. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the sky and water types.
#pragma once

#include "scene/scene_node.h"

class Ocean : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
