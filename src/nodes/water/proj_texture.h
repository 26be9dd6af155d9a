// The "ProjTexture" modifier type: decal textures projected onto an ocean. Not built yet: it
// carries its type's facts and registrations; its fields, properties and behaviour come with the
// sky and water types.
#pragma once

#include "scene/scene_node.h"

class ProjTexture : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
