// The "PtL Flare" modifier type: a glow around a point light, dimmed by occlusion. Not built yet:
// it carries its type's facts and registrations; its fields, properties and behaviour come with
// the flare types.
#pragma once

#include "scene/scene_node.h"

class PtLFlare : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
