// The "Fade" node type: a full-screen tinted picture in front of the scene
// (layer 22): added to the image, or covering it by its alpha with UseAlpha.
#pragma once

#include "nodes/screen/power_fade_node.h"
#include "render/texture_cache.h"

class Fade : public PowerFadeNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void LoadResources() override;
  int Render(int unused, int order) override;
  void Release() override;

  FileValue Texture;
  ColourValue Color;
  bool UseAlpha = false;

  TextureRef texture;
};
