// The "Grass" modifier type: layers of crossed-quad grass blades scattered over a terrain, each
// layer with a texture, a blade size range and a density (blades per grid point) painted per
// point; the blades stand on the surface as HeightAt gives it and sway in the "Grass" effect.
#pragma once

#include <cstdint>
#include <vector>

#include "model/emd_cache.h"
#include "render/texture_cache.h"
#include "scene/scene_node.h"

class Terrain;

constexpr char kGrassTextureFolder[] = "Data/Textures/Grass/";
// Densities from a file are clamped to this per point, and a layer builds at most
// kGrassMaxBlades blades: a damaged file must not ask for gigabytes of vertices.
constexpr int32_t kGrassMaxDensity = 1000;
constexpr int64_t kGrassMaxBlades = 200000;
// The editor's marker on the picked point: the marker mesh at this height, or
// a helper sphere of that diameter where the editor has no marker mesh.
constexpr float kGrassMarkerHeight = 0.5f;
constexpr uint32_t kGrassMarkerColour = 0xFF00FFFFu;

struct GrassChunk {
  int32_t firstColumn = 0, firstRow = 0, columns = 0, rows = 0;
  int32_t triangleCount = 0;
  int32_t vertexBuffer = -1;
  uint32_t capacity = 0;
};

struct GrassLayer {
  std::vector<int32_t> density;  // blades per grid point, row by row
  int32_t densityX = 0, densityZ = 0;  // the grid the density array was made for
  float MinWd = 1.0f, MaxWd = 1.0f;
  float MinHgt = 1.5f, MaxHgt = 1.5f;
  char texName[128] = {};
  TextureRef texture;
  std::vector<GrassChunk> chunks;
};

class Grass : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Attach(SceneNode& node) override;
  void Update(float seconds, int tag) override;
  // The layers' blades; in the editor, while selected, the picked point's marker.
  int Render(int unused, int order) override;
  void Release() override;
  // The gizmo has nothing to move: it is hidden while the modifier is selected.
  void PlaceManipulator() override;
  // The editor's panel "IDD_TerraGrass": the layer list, the brush density,
  // the selected layer's texture and blade sizes.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  // The blade sizes typed into the edits reach the selected layer.
  void CommitPanel() override;
  // The point under the cursor is picked; a left press paints it with brushValue.
  void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) override;
  void RefreshLayerList();

  // Brings every layer's density array to the terrain's grid (keeping values by column and
  // row), remakes its chunk and builds it.
  virtual void RemakeLayers();
  // Scatters the layer's blades with the C library's generator.
  virtual void BuildLayer(int layer);

  // Appends a layer with the defaults and its texture from the grass folder (then RemakeLayers).
  GrassLayer& AddLayer(const char* texName);
  // The number of blades a layer's densities ask for.
  static int64_t BladeCount(const GrassLayer& layer);
  Terrain* Ground() const;

  std::vector<GrassLayer> layers;
  int32_t selectedLayer = -1;
  int32_t pickedColumn = -1, pickedRow = -1;
  int32_t brushValue = 5;
  float time = 0;

 private:
  void DrawPickedMarker();
  bool leftWasDown_ = false;  // the left button at the previous mouse event
  EmdRef markerMesh_;         // loaded at the first marker drawn: the saver never draws one
  bool markerTried_ = false;
};
