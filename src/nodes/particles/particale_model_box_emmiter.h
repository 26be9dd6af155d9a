// The "ParticaleModelBoxEmmiter" node type: the model emitter's particles,
// each starting at a random place in a box of the node's scale. Depends on
// ParticaleModelEmmiter.
#pragma once

#include "nodes/particles/particale_model_emmiter.h"

class ParticaleModelBoxEmmiter : public ParticaleModelEmmiter {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }

 protected:
  bool SpawnsInBox() const override { return true; }
};
