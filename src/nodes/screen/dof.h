// The "DOF" node type: declares the "DOF" post effect of the scene's
// post-processing chain, switches the chain's depth mask on and feeds the
// effect its power every frame. Draws nothing itself.
#pragma once

#include "nodes/screen/power_fade_node.h"

class DOF : public PowerFadeNode {
 public:
  DOF();
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Update(float seconds, int tag) override;
  void SetActive(bool value) override;
  void Release() override;
};
