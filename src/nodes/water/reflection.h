// The "Reflection" modifier type: marks its node as geometry the water
// types draw into their planar reflection, by keeping the node in the
// NodeIndex list "ReflectedGeometry" while attached. It saves and draws
// nothing. Depends on the scene core.
#pragma once

#include "scene/scene_node.h"

class Reflection : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
};
