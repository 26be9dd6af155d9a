// The "PtL Flare" modifier type: a camera-facing glow on a "PointLight",
// dimmed by how much of a small sphere at the light the scene hides
// (occlusion queries read one frame late; full brightness on a device
// without them). Depends on the scene core, the caches and the render
// device's queries.
#pragma once

#include "model/emd_cache.h"
#include "nodes/billboards/occlusion_pairs.h"
#include "render/texture_cache.h"
#include "scene/scene_node.h"

class PtLFlare : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }

  void Attach(SceneNode& node) override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;
  // The gizmo has nothing to move here: it is switched off.
  void PlaceManipulator() override;
  // The editor's panel "IDD_PL_Flare": the texture button shows TexName,
  // the size slider moves Size.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void Release() override;

  void LoadTexture(const char* fileName);
  // The panel's size slider: Size is the position x 0.15 both ways, so a
  // value read back from the slider is the one shown.
  static int SizeToSlider(float size) { return int(size / 0.15f); }
  static float SliderToSize(int position) { return float(position) * 0.15f; }

  char TexName[256] = "particle.jpg";
  TextureRef texture;
  float Size = 3.0f;
  OcclusionPairs occlusion;
  // The last drawing's visible fraction (1 without queries, or when the
  // occluder covered no pixel).
  float visibility = 1;

 private:
  EmdRef occluder_;
  int vertexBuffer_ = -1;
  bool textureRequested_ = false;
};
