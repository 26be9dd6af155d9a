// The "Reflection" modifier type: marks its node as drawn into the water's reflection. Not built
// yet: it carries its type's facts and registrations; its fields, properties and behaviour come
// with the sky and water types.
#pragma once

#include "scene/scene_node.h"

class Reflection : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
