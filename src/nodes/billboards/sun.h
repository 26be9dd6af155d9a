// The "Sun" node type: the flare's glow and ghosts for a light infinitely far
// away along the node's +Y axis (placed 350 units from the camera, seen
// through the view without its translation), with its rotation and a second
// colour of its own in the scene file. Depends on Flare.
#pragma once

#include "nodes/billboards/flare.h"
#include "scene/transform_gizmo.h"

class Sun : public Flare {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position and turn.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart); }

  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void LightPoint(Float3& world, Float4x4& view) const override;

  float R = 0.2f, G = 0.2f, B = 0.2f;  // kept and saved, not drawn

 protected:
  const char* HelperMesh() const override { return "arrow.EMD"; }
  float OccluderScale() const override { return 25.0f; }
};
