// The "TerraHide" modifier type: switches its terrain's own drawing (the surface and the depth
// mask) off for as long as it is attached; the terrain's other modifiers keep drawing.
#pragma once

#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class TerraHide : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void Release() override;
  // Nothing of it stands in the view: the gizmo is hidden while it is selected.
  void PlaceManipulator() override {
    if (manipulator != nullptr) manipulator->enabled = false;
  }
};
