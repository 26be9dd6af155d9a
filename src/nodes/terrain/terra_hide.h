// The "TerraHide" modifier type: switches the terrain surface off, keeping its other modifiers.
// Not built yet: it carries its type's facts and registrations; its fields, properties and
// behaviour come with the terrain modifiers.
#pragma once

#include "scene/scene_node.h"

class TerraHide : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
