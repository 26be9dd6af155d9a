// The "ProjTexture" modifier type: one or two decal textures projected from
// above onto its Ocean's waves around (x, z), size units across, turned by
// angle (radians); the second layer (texture stage 5) repeats sec_layer_tile times across the
// decal. Drawn on layer 11 over the owner's four patches nearest the
// origin, on the shader path only. Depends on the scene core, the render
// caches and the Ocean.
#pragma once

#include "render/texture_cache.h"
#include "scene/scene_node.h"

class ProjTexture : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;
  void Release() override;
  // The editor's panel "IDD_OceanProj": the two layers' file buttons, the
  // second layer's switch and its tiling (Enter applies it).
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  // The gizmo stands half a unit over the water at the decal's centre,
  // scaled by its size and turned by its angle; moving, scaling or turning
  // it moves, sizes or turns the decal (the turn only about the vertical).
  void PlaceManipulator() override;
  void ApplyManipulator() override;

  void LoadTextures();

  char first_layer_name[256] = "cannon_plat.tga";
  char first_layer_path[256] = "Data/Textures/Decals/";
  char second_layer_name[256] = "water.ifl";
  char second_layer_path[256] = "Data/Textures/Water2/";
  bool use_secondLayer = false;
  float x = 0, z = 0;
  float size = 5.0f;
  float angle = 0;
  float sec_layer_tile = 1.0f;
  TextureRef firstLayer, secondLayer;
  int patchesDrawn = 0;  // by the last Render

 private:
  // The gizmo's turn as PlaceManipulator set it: an unturned gizmo leaves
  // the angle exactly as it is.
  Matrix4 placedTurn_ = kIdentityMatrix;
};
