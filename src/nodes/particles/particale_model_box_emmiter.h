// The "ParticaleModelBoxEmmiter" node type: the model emitter's particles,
// each starting at a random place in a box of the node's scale. Depends on
// ParticaleModelEmmiter.
#pragma once

#include "nodes/particles/particale_model_emmiter.h"
#include "scene/transform_gizmo.h"

class ParticaleModelBoxEmmiter : public ParticaleModelEmmiter {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The box size travels with the gizmo: its three scales, each free.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kAllParts | TransformGizmo::kScaleAxesPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts | TransformGizmo::kScaleAxesPart); }

 protected:
  bool SpawnsInBox() const override { return true; }
};
