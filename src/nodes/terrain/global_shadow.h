// The "GlobalShadow" modifier type: a shadow texture draped over a terrain. Not built yet: it
// carries its type's facts and registrations; its fields, properties and behaviour come with the
// terrain modifiers.
#pragma once

#include "scene/scene_node.h"

class GlobalShadow : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
