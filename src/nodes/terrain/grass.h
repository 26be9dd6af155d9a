// The "Grass" modifier type: grass blades scattered over a terrain. Not built yet: it carries its
// type's facts and registrations; its fields, properties and behaviour come with the terrain
// modifiers.
#pragma once

#include "scene/scene_node.h"

class Grass : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
