// The "Attach" modifier type: pins its node to another node with an offset. Not built yet: it
// carries its type's facts and registrations; its fields, properties and behaviour come with the
// attachment.
#pragma once

#include "scene/scene_node.h"

class AttachGfx : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
