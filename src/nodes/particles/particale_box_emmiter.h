// The "ParticaleBoxEmmiter" node type: the point emitter's particles, each
// starting at a random place in a box of the node's scale (full edge
// lengths, centred on the node, not turned). Depends on ParticaleEmmiter.
#pragma once

#include "nodes/particles/particale_emmiter.h"
#include "scene/transform_gizmo.h"

class ParticaleBoxEmmiter : public ParticaleEmmiter {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The box size travels with the gizmo: its three scales, each free.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kAllParts | TransformGizmo::kScaleAxesPart); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts | TransformGizmo::kScaleAxesPart); }
  // The point type's property table, bound to box emitters.
  static PropertySet& Properties();

 protected:
  bool SpawnsInBox() const override { return true; }
};
