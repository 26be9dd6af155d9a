// The "Terrain" node type: a height-field ground of NumX x NumZ points over sizeX x sizeZ units,
// each point with a height and a ground texture index, drawn as textured layers blended by
// per-corner alpha, then lit and fogged in passes of their own; plus the editing operations
// (grid, brush strokes, texture list) the editor drives and the modifiers' grid queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "model/emd_cache.h"
#include "render/geometry_buffers.h"
#include "render/texture_cache.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

constexpr int kTerrainLayerCount = 35;  // texture indices 0..34 (0 is the base texture)
// Grids beyond these are refused rather than allocated: a damaged or hostile
// file must not ask for gigabytes of cells and vertex buffers.
constexpr int kTerrainMaxPoints = 512 * 512;
constexpr float kTerrainMaxExtent = 1.0e6f;
constexpr char kTerrainBaseTexture[] = "Black.bmp";
constexpr char kTerrainTextureFolder[] = "Data/Textures/Terra/";
constexpr char kTerrainBrushFile[] = "Data/Editor/Brushes.txt";

class PanelControls;

// The texture dialog of the terrain family's panels: the panel's open-file
// dialog for any texture, started in the working folder + subfolder. Writes
// the chosen file's name (its folder is the panel's own) and returns true;
// false when cancelled or without a dialog.
bool ChooseTerrainTexture(PanelControls& panel, const char* subfolder, const char* title, std::string& name);

struct TerrainCell {
  int32_t textureIndex = 1;
  float x = 0, height = 0, z = 0;
  uint8_t brightness = 255;
  int32_t marker = -1;  // 0xFFFF00FF while the point is under the brush
};

struct TerrainTexture {
  char fileName[128] = {};
  TextureRef texture;
};

struct TerrainBrushElement {
  int32_t paintFlag = 0;
  float weight = 0;
};

// A square brush: element (i, j) at i + size x j.
struct TerrainBrush {
  int32_t size = 0, half = 0;
  std::vector<TerrainBrushElement> elements;
};

// A grid point a stroke acts on.
struct TerrainSelected {
  int32_t column = 0, row = 0, paintFlag = 0;
  float weight = 0;
};

// The 36-byte lit vertex (FormatLit).
using TerrainVertex = LitVertex;

struct TerrainLayer {
  int32_t solidCount = 0;  // triangles from vertex 0
  int32_t blendCount = 0;  // triangles from vertex blendStart
  int32_t vertexBuffer = -1;
  uint32_t blendStart = 0;
  uint32_t capacity = 0;  // vertices the buffer holds
};

struct TerrainChunk {
  int32_t firstColumn = 0, firstRow = 0, columns = 0, rows = 0;
  float bounds[6] = {};  // maxX, minX, maxY, minY, maxZ, minZ in node space
  TerrainLayer layers[kTerrainLayerCount];
  int32_t surfaceCount = 0;
  int32_t surfaceBuffer = -1;
  uint32_t surfaceCapacity = 0;
};

// One triangle of the drawing's split of quad (c, r): its corners as (column,
// row) in drawing order; corner 0 is the reference corner whose texture decides the layer.
struct TerrainTriangle {
  int32_t c[3], r[3];
  int32_t reference;  // index of the reference corner
};
// The two triangles of quad (c, r) (the diagonal alternates with c + r).
void TerrainQuadTriangles(int c, int r, TerrainTriangle out[2]);

class Terrain : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves, turns and scales it; the ground is rebuilt at once.
  void ApplyManipulator() override {
    if (TakeFromGizmo(*this, TransformGizmo::kAllParts)) Update(0, kSceneUpdateTag);
  }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts); }
  // The editor's panel "IDD_Terra": texture list, brush and tools, grid, fog.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  // The node's tool and fog colour onto the panel's toggles and sliders.
  void CommitPanel() override;
  // With a tool on, the pointer picks the points under the brush and the
  // left button held is a stroke (input3: the buttons, bit 0 the left one).
  void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) override;
  // The texture list, the selected texture's picture and the Load caption.
  void RefreshTextureList();
  // A clone keeps the vertex buffers its Init made and rebuilds them from the copied grid.
  Terrain& operator=(const Terrain& other);

  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;
  void Update(float seconds, int tag) override;
  void Release() override;
  // Draws the node into the post-processing depth mask (layer -24).
  virtual int RenderDepthMask(int unused, int order);

  // [SECTION] Grid and geometry
  // Why a grid cannot be made (null when it can): too many points, fewer than
  // one per side, or sizes that are not finite positive numbers within range.
  static const char* GridError(float sizeX, float sizeZ, int numX, int numZ);
  // Makes the grid, keeping heights and indices by (column, row); false (and
  // nothing changed) for a grid GridError refuses.
  bool MakeGrid(float sizeX, float sizeZ, int numX, int numZ);
  void RebuildGeometry();
  // The surface height at node-space (x, z), from the triangle on the
  // (c, r)-(c+1, r+1) diagonal of the quad there (clamped to the grid).
  float HeightAt(float x, float z) const;
  Float3 PointNormal(int c, int r) const;
  Float3 PointPosition(int c, int r) const;
  const TerrainCell& Cell(int c, int r) const { return cells[size_t(r) * size_t(NumX) + size_t(c)]; }
  TerrainCell& Cell(int c, int r) { return cells[size_t(r) * size_t(NumX) + size_t(c)]; }
  // The world matrix: uniform scale (sx) x rotation, translated to position.
  Matrix4 WorldMatrix() const;
  // Counts geometry rebuilds: what is made from the grid is made again when it changes.
  uint32_t GeometryVersion() const { return geometryVersion_; }
  // The reason the last load refused its grid; empty when it did not.
  const std::string& LoadError() const { return loadError_; }

  // [SECTION] Texture list (slot 1 is the base texture, never saved)
  int TextureCount() const { return int(textures.size()); }
  // Appends a slot loaded from the terrain folder; false when 35 indices exist.
  bool AddTexture(const char* fileName);
  // Replaces the selected slot's file and texture; false without a selection.
  bool ReplaceSelectedTexture(const char* fileName);
  // Removes the selected slot, moving later slots and point indices down.
  void DeleteTexture();

  // [SECTION] Brushes and strokes
  // Reads the brush file's text: the count, then per brush its size and
  // size x size pairs "weight flag". False (list emptied) when the text is
  // not a complete brush list.
  bool ParseBrushes(const char* text, size_t size);
  // The brush file from the editor's data root; outside the editor, or missing: no brushes.
  void LoadBrushes();
  // The brush footprint around grid point (c, r) becomes the selection
  // (nothing without a brush).
  void SelectAround(int c, int r);
  // Picks the point under the cursor (fractions of the view) with the
  // device's view and projection, then selects around it.
  void PickPoints(float x, float y);
  // The quad nearest along the pick ray through the cursor (fractions of the
  // view) within maxDistance, tested as the two triangles either side of its
  // (c, r)-(c+1, r+1) diagonal (mainDiagonal) or of (c, r+1)-(c+1, r) with
  // corner (c, r) in both; false (c, r untouched) when none is hit.
  bool PickQuad(float x, float y, bool mainDiagonal, float maxDistance, int& c, int& r) const;
  // One frame of the active stroke: raise, lower or paint the selection.
  void ApplyStroke(float seconds);

  // [SECTION] Fields
  int32_t NumX = 18, NumZ = 18;
  float sizeX = 120, sizeZ = 120;
  float cellX = 0, cellZ = 0;
  std::vector<TerrainCell> cells;
  std::vector<TerrainTexture> textures;  // textures[0] is slot 1
  float uvScale = 0.5f;
  float fogColour[4] = {0.5f, 0.5f, 0.5f, 1};
  float fogDistance = 300;
  bool fogEnabled = true;
  int32_t selectedTexture = -1;
  int32_t toolMode = -1;  // -1 none, 0 raise, 1 lower, 2 paint
  bool strokeActive = false;
  std::vector<TerrainBrush> brushes;
  int32_t brushIndex = 0;
  std::vector<TerrainSelected> selection;
  EmdRef markerMesh;
  std::vector<TerrainChunk> chunks;

 private:
  void FreeChunks();
  void MakeChunks();
  void UpdateTransform();
  void DrawLayers(bool depthPass);
  void DrawMarkers();
  void FillBuffer(int32_t& handle, uint32_t& capacity, const std::vector<TerrainVertex>& a,
                  const std::vector<TerrainVertex>& b);
  TerrainVertex MakeVertex(int c, int r, uint8_t alpha) const;
  int LayerOf(int c, int r) const;  // the point's texture index as drawn

  void WriteGridEdits();

  std::string loadError_;
  uint32_t geometryVersion_ = 0;
  bool leftWasDown_ = false;  // the left button at the previous mouse event
  std::vector<Float3> normals_;  // per point, made by RebuildGeometry
  // Staging of each layer's solid and blend vertices and the surface's.
  std::vector<TerrainVertex> solid_[kTerrainLayerCount], blend_[kTerrainLayerCount], surface_;
};
