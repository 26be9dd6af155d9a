// The "Decals" modifier type: textured, rotated rectangles laid onto a terrain, following its
// heights (each one a mesh of the terrain's own triangles under it, its texture coordinates
// running past 0..1 outside the rectangle so that only the rectangle shows).
#pragma once

#include <cstdint>
#include <vector>

#include "render/texture_cache.h"
#include "scene/scene_node.h"

class Terrain;

constexpr char kDecalTextureFolder[] = "Data/Textures/Decals/";

struct Decal {
  float angle = 0;       // about the vertical axis, degrees
  float x = 0, y = 0, z = 0;  // centre in the terrain's node space; y from HeightAt
  float dx = 0, dz = 0;  // full width and depth
  int32_t triangleCount = 0;
  float alpha = 1;
  int32_t vertexBuffer = -1;
  uint32_t capacity = 0;
  char texName[128] = "none";
  TextureRef texture;
};

class Decals : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Attach(SceneNode& node) override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void Release() override;
  // The gizmo stands on the selected decal (centre, width, turn) and moves,
  // scales and turns it; hidden without a selected decal.
  void ApplyManipulator() override;
  void PlaceManipulator() override;
  // The editor's panel "IDD_TerraDecals": the decal list, its texture, alpha.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  // The left button down on a decal's centre selects it.
  void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) override;
  void RefreshPanel();

  // Appends a decal with its texture from the decal folder; rebuilt over the next two frames.
  Decal& AddDecal(float x, float z, float dx, float dz, float angle, float alpha, const char* texName);
  // Makes decal i's mesh from the terrain under it.
  void BuildDecal(size_t i);
  Terrain* Ground() const;

  std::vector<Decal> decals;
  int32_t selectedDecal = -1;
  int32_t rebuildCount = 0;
};
