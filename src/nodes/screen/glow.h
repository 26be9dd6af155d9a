// The "Glow" node type: declares the "Glow" post effect of the scene's
// post-processing chain and feeds it its luminance, white cut-off and power
// every frame. Draws nothing itself.
#pragma once

#include "nodes/screen/power_fade_node.h"

class Glow : public PowerFadeNode {
 public:
  Glow();
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Update(float seconds, int tag) override;
  void SetActive(bool value) override;
  void Release() override;

  float Luminance = 0.08f;
  float WhiteCutoff = 0.4f;
};
