// The "ParticaleBoxEmmiter" node type: the point emitter's particles, each
// starting at a random place in a box of the node's scale (full edge
// lengths, centred on the node, not turned). Depends on ParticaleEmmiter.
#pragma once

#include "nodes/particles/particale_emmiter.h"

class ParticaleBoxEmmiter : public ParticaleEmmiter {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The point type's property table, bound to box emitters.
  static PropertySet& Properties();

 protected:
  bool SpawnsInBox() const override { return true; }
};
