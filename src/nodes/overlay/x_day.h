// The "X Day" node type: a countdown to a date. Not built yet: it carries its type's facts and
// registrations; its fields, properties and drawing come with the information overlays.
#pragma once

#include "scene/scene_node.h"

class XDay : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
