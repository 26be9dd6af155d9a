// The "BillBoards" node type: a field of camera-facing textured quads. Not built yet: it carries
// its type's facts and registrations; its fields, properties and drawing come with the billboard
// types.
#pragma once

#include "scene/scene_node.h"

class BillBoards : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
};
