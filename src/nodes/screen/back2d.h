// The "Back2D" node type: a full-screen picture behind the scene (layer -14),
// its own texture or the desktop captured at start-up, tinted by its colour
// and faded by its power.
#pragma once

#include "nodes/screen/power_fade_node.h"
#include "render/texture_cache.h"

class Back2D : public PowerFadeNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void LoadResources() override;
  int Render(int unused, int order) override;
  void Release() override;

  FileValue Texture;
  ColourValue Color;
  bool UseDesktop = false;

  TextureRef texture;
  TextureRef desktop;
};
