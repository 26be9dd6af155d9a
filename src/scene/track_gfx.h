// The "Track" modifier type: moves its node along a Track node's path and activates triggers on
// the way. Not built yet: it carries its type's facts and registrations; its fields, properties
// and behaviour come with the path following.
#pragma once

#include "scene/scene_node.h"

class TrackGfx : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
