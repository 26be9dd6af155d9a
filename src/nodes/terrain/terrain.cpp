// The "Terrain" node type: descriptor, grid and geometry (layers with per-corner alpha, the
// surface for the light and fog passes), drawing with the "Terra" effect, its own scene-file
// elements ("Material", "LandCell"), and the editing operations (grid, brushes, strokes, texture list).
#include "nodes/terrain/terrain.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/xml_values.h"
#include "log/log.h"
#include "platform/file_io.h"
#include "nodes/light/ambient_light.h"
#include "nodes/light/direction_light.h"
#include "scene/render_queue.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// At weight 0.5, a raise stroke held for 2 seconds adds 0.5 × 2 × 1.25 = 1.25 height units.
constexpr float kStrokeRate = 1.25f;  // height units per second at weight 1
// Limits on the brush file: at most 64 brushes, each at most 63 × 63 elements, so a bad count
// cannot ask for unbounded memory.
constexpr int kMaxBrushes = 64;
constexpr int kMaxBrushSize = 63;

// Copies into a fixed array, cut to fit and always terminated; null text gives an empty name.
template <size_t N>
void CopyName(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text != nullptr ? text : "");
}

}  // namespace

// Splits quad (c, r) into two triangles, each as corner columns, corner rows and the index of its
// reference corner. The diagonal alternates like a checkerboard: with c + r even it runs from (c,
// r) to (c + 1, r + 1), with c + r odd from (c, r + 1) to (c + 1, r); quad (1, 2) is odd.
void TerrainQuadTriangles(int c, int r, TerrainTriangle out[2]) {
  if ((c + r) % 2 == 0) {
    out[0] = {{c, c + 1, c + 1}, {r, r, r + 1}, 0};
    out[1] = {{c, c, c + 1}, {r + 1, r, r + 1}, 1};
  } else {
    out[0] = {{c, c, c + 1}, {r + 1, r, r}, 1};
    out[1] = {{c, c + 1, c + 1}, {r + 1, r, r + 1}, 2};
  }
}

const NodeTypeInfo& Terrain::Type() {
  // Built once, at the first call, and the same descriptor is returned afterwards.
  static const NodeType<Terrain> type({.typeName = "Terrain",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "Terrain",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Terra_GUI.txt",
                                     .dialogName = "IDD_Terra",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = true,
                                     .hasRotation = true});
  return type;
}

// The grid, textures, brushes and fog come from other; the tool state and selection are reset so
// the copy starts idle, and its geometry is rebuilt into this node's own buffers.
Terrain& Terrain::operator=(const Terrain& other) {
  if (this == &other) return *this;
  SceneNode::operator=(other);
  NumX = other.NumX, NumZ = other.NumZ;
  sizeX = other.sizeX, sizeZ = other.sizeZ, cellX = other.cellX, cellZ = other.cellZ;
  cells = other.cells;
  textures = other.textures;
  uvScale = other.uvScale;
  std::copy(std::begin(other.fogColour), std::end(other.fogColour), fogColour);
  fogDistance = other.fogDistance;
  fogEnabled = other.fogEnabled;
  selectedTexture = other.selectedTexture;
  // -1 means no tool: DrawMarkers draws nothing and ApplyStroke changes nothing.
  toolMode = -1;
  strokeActive = false;
  brushes = other.brushes;
  brushIndex = other.brushIndex;
  selection.clear();
  markerMesh = other.markerMesh;
  loadError_ = other.loadError_;
  // chunks stay this node's own (their buffers were made by Init).
  MakeChunks();
  RebuildGeometry();
  return *this;
}

void Terrain::Init() {
  // Two render entries: the main drawing at 0 and the depth-mask pass in kDepthMaskLayer; Release
  // removes both.
  RegisterRender(0);
  RegisterRenderEntry(static_cast<NodeRenderEntry>(&Terrain::RenderDepthMask), kDepthMaskLayer);
  sortKey = 0;
  LoadBrushes();
  markerMesh = Services().meshes.Load("Sphere.emd", "Data/Editor/Meshes/", true);
  // Slot 0 is the base texture; it is never saved, replaced or deleted.
  textures.assign(1, TerrainTexture{});
  CopyName(textures[0].fileName, kTerrainBaseTexture);
  textures[0].texture = Services().textures.Load(kTerrainBaseTexture, kTerrainTextureFolder, true);
  // Arguments are sizes, then point counts: 120 × 120 units with 18 points per side, so 17 cells
  // of about 7.06 units each. It comes last because building the grid builds geometry from the
  // texture list.
  MakeGrid(120, 120, 18, 18);
}

void Terrain::Release() {
  UnregisterRender();
  UnregisterRenderEntry(static_cast<NodeRenderEntry>(&Terrain::RenderDepthMask));
  cells.clear();
  selection.clear();
  brushes.clear();
  // The buffer handles are dropped with the chunks.
  chunks.clear();  // the buffers' slots stay with the geometry buffers until shutdown
}

// [SECTION] Grid and geometry

const char* Terrain::GridError(float sx, float sz, int numX, int numZ) {
  // Returns null for an acceptable grid, else a message. The product is taken in 64 bits so large
  // counts cannot overflow the check.
  if (numX < 1 || numZ < 1) return "a terrain grid needs at least one point per side";
  if (int64_t(numX) * int64_t(numZ) > kTerrainMaxPoints)
    return "the terrain grid has more points than the 262144 (512 x 512) a terrain may have";
  // Written as a negation so that a size that is not a number fails too.
  if (!(sx > 0 && sx <= kTerrainMaxExtent && sz > 0 && sz <= kTerrainMaxExtent))
    return "the terrain's sizes must be positive and at most 1000000 units";
  return nullptr;
}

// Remakes the grid, keeping each old point's texture index and height where its column and row
// still exist; going from 18 × 18 to 20 × 10 keeps columns 0–17 of rows 0–9, and the other points
// keep TerrainCell's defaults.
bool Terrain::MakeGrid(float sx, float sz, int numX, int numZ) {
  if (GridError(sx, sz, numX, numZ) != nullptr) return false;
  std::vector<TerrainCell> next(size_t(numX) * size_t(numZ));
  for (int r = 0; r < numZ; ++r)
    for (int c = 0; c < numX; ++c) {
      TerrainCell& cell = next[size_t(r) * size_t(numX) + size_t(c)];
      // Cell still reads the old cells and the old NumX here; both change only after the loop.
      if (c < NumX && r < NumZ && !cells.empty()) {
        cell.textureIndex = Cell(c, r).textureIndex;
        cell.height = Cell(c, r).height;
      }
    }
  cells = std::move(next);
  selection.clear();
  // Reserved for the largest possible selection, one entry per point.
  selection.reserve(cells.size());
  NumX = numX, NumZ = numZ;
  sizeX = sx, sizeZ = sz;
  // With one point per side there are no cells; the point sits in the middle.
  cellX = numX > 1 ? sx / float(numX - 1) : 0;
  cellZ = numZ > 1 ? sz / float(numZ - 1) : 0;
  for (int r = 0; r < numZ; ++r)
    for (int c = 0; c < numX; ++c) {
      TerrainCell& cell = Cell(c, r);
      // Column 0 sits at -sx/2 and row 0 at +sz/2, so the grid is centred on the node's origin and
      // rows run toward -z.
      cell.x = numX > 1 ? float(c) * cellX - sx / 2 : 0;
      cell.z = numZ > 1 ? sz / 2 - float(r) * cellZ : 0;
      cell.brightness = 255;
      cell.marker = -1;
    }
  MakeChunks();
  RebuildGeometry();
  // cells cannot be empty here, since GridError demands at least one point per side.
  float low = cells[0].height, high = low;
  for (const TerrainCell& cell : cells) low = std::min(low, cell.height), high = std::max(high, cell.height);
  const Float3 corners[8] = {{-sx / 2, low, -sz / 2}, {sx / 2, low, -sz / 2}, {-sx / 2, high, -sz / 2},
                             {sx / 2, high, -sz / 2}, {-sx / 2, low, sz / 2},  {sx / 2, low, sz / 2},
                             {-sx / 2, high, sz / 2}, {sx / 2, high, sz / 2}};
  // Bounds are laid out as max x, min x, max y, min y, max z, min z, starting inverted so the
  // first corner sets every entry.
  float box[6] = {-1e30f, 1e30f, -1e30f, 1e30f, -1e30f, 1e30f};
  Matrix4 turn = rotation;
  // Only the rotation is applied; position and scale are left out of these bounds.
  turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0;
  for (const Float3& p : corners) {
    Float3 q = TransformCoord(p, turn);
    box[0] = std::max(box[0], q.x), box[1] = std::min(box[1], q.x);
    box[2] = std::max(box[2], q.y), box[3] = std::min(box[3], q.y);
    box[4] = std::max(box[4], q.z), box[5] = std::min(box[5], q.z);
  }
  std::copy(box, box + 6, bounds);
  return true;
}

void Terrain::MakeChunks() {
  // One chunk covers the grid; its buffer handles are reused whenever the grid is remade.
  if (chunks.size() != 1) chunks.resize(1);
  TerrainChunk& chunk = chunks[0];
  chunk.firstColumn = chunk.firstRow = 0;
  // n points per side make n - 1 cells; one point gives zero columns, so no triangles are built.
  chunk.columns = std::max(0, NumX - 1);
  chunk.rows = std::max(0, NumZ - 1);
}

Float3 Terrain::PointPosition(int c, int r) const {
  const TerrainCell& cell = Cell(c, r);
  return {cell.x, cell.height, cell.z};
}

Float3 Terrain::PointNormal(int c, int r) const {
  const Float3 p = PointPosition(c, r);
  // Each pair of adjacent neighbours present adds its cross product: a corner point sums one, an
  // edge point two, an inner point four. On flat ground each product points along +y; with no
  // neighbours the sum stays zero.
  const bool hasL = c > 0, hasU = r > 0, hasR = c + 1 < NumX, hasD = r + 1 < NumZ;
  Float3 l, u, rr, d;
  if (hasL) l = PointPosition(c - 1, r) - p;
  if (hasU) u = PointPosition(c, r - 1) - p;
  if (hasR) rr = PointPosition(c + 1, r) - p;
  if (hasD) d = PointPosition(c, r + 1) - p;
  Float3 sum;
  if (hasL && hasU) sum = sum + Cross(l, u);
  if (hasU && hasR) sum = sum + Cross(u, rr);
  if (hasR && hasD) sum = sum + Cross(rr, d);
  if (hasD && hasL) sum = sum + Cross(d, l);
  return Normalized(sum, {0, 1, 0});
}

float Terrain::HeightAt(float x, float z) const {
  // Works in the terrain's local space. An empty grid gives 0; a single row or column gives the
  // first point's height.
  if (cells.empty()) return 0;
  if (NumX < 2 || NumZ < 2) return cells[0].height;
  // Clamped as floats first: a point far off (or not a number) must not overflow the conversion.
  auto quad = [](float f, int last) {
    // Negative or not-a-number values give quad 0, and anything at or past the last quad gives the
    // last one, so c + 1 and r + 1 stay on the grid.
    if (!(f >= 0)) return 0;
    if (f >= float(last)) return last;
    return int(f);
  };
  // Beyond the grid the height of its edge holds, rather than the edge triangle's plane running on.
  if (!(x >= -sizeX / 2)) x = -sizeX / 2;
  if (x > sizeX / 2) x = sizeX / 2;
  if (!(z >= -sizeZ / 2)) z = -sizeZ / 2;
  if (z > sizeZ / 2) z = sizeZ / 2;
  // With sizeX 120 and 18 points, cellX is about 7.06; x = 0 gives 60 / 7.06 ≈ 8.5, so c = 8.
  const int c = quad((sizeX / 2 + x) / cellX, NumX - 2);
  const int r = quad((sizeZ / 2 - z) / cellZ, NumZ - 2);
  const TerrainCell& a = Cell(c, r);
  // Points below the line z = a.z + a.x - x through corner (c, r) use the triangle with corner (c,
  // r + 1), the others the one with (c + 1, r).
  const bool lowerLeft = z < a.z + a.x - x;
  const Float3 p0 = PointPosition(c, r);
  const Float3 p1 = lowerLeft ? PointPosition(c, r + 1) : PointPosition(c + 1, r);
  const Float3 p2 = PointPosition(c + 1, r + 1);
  // The triangle's plane solved for y at (x, z), by the corners' weights in
  // the ground plane: unlike a plane a x + b y + c z = 1, this also holds for
  // planes through the origin.
  const float det = (p1.x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (p1.z - p0.z);
  if (std::fabs(det) < 1e-4f) return a.height;
  // w1 and w2 are the weights of p1 and p2 by Cramer's rule; at p0 both are 0 and the result is
  // p0.y, at p2 w2 is 1.
  const float w1 = ((x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (z - p0.z)) / det;
  const float w2 = ((p1.x - p0.x) * (z - p0.z) - (x - p0.x) * (p1.z - p0.z)) / det;
  return p0.y + w1 * (p1.y - p0.y) + w2 * (p2.y - p0.y);
}

int Terrain::LayerOf(int c, int r) const {
  // An index out of range, as read from a file, draws on the base layer 0.
  int t = Cell(c, r).textureIndex;
  return t >= 0 && t < TextureCount() ? t : 0;
}

TerrainVertex Terrain::MakeVertex(int c, int r, uint8_t alpha) const {
  // Reads normals_, so RebuildGeometry must fill them before any vertex is made. Alpha fills the
  // top byte and brightness is repeated in the three low bytes; U grows with the column, V falls
  // with the row.
  const TerrainCell& cell = Cell(c, r);
  const Float3& n = normals_[size_t(r) * size_t(NumX) + size_t(c)];
  return {cell.x, cell.height, cell.z, n.x, n.y, n.z,
          (uint32_t(alpha) << 24) | uint32_t(cell.brightness) * 0x010101u,
          float(c) * uvScale, -(float(r) * uvScale)};
}

void Terrain::FillBuffer(int32_t& handle, uint32_t& capacity, const std::vector<TerrainVertex>& a,
                         const std::vector<TerrainVertex>& b) {
  // Writes a, then b right after it, into one buffer. Empty input leaves the buffer untouched.
  const size_t count = a.size() + b.size();
  if (count == 0) return;
  GeometryBuffers& geometry = Services().geometry;
  // A new buffer is made only when none exists or it is too small, so the capacity never shrinks.
  if (handle < 0 || capacity < count) {
    geometry.CreateVertexBuffer(handle, FormatLit, uint32_t(count));
    capacity = uint32_t(count);
  }
  auto* out = static_cast<TerrainVertex*>(geometry.Lock(handle));
  if (out == nullptr) return;  // no device: the counts still say what would be drawn
  std::copy(a.begin(), a.end(), out);
  std::copy(b.begin(), b.end(), out + a.size());
  geometry.Unlock(handle);
}

void Terrain::RebuildGeometry() {
  // Counted up on every rebuild, whatever changed.
  ++geometryVersion_;
  // Normals are computed for every point first, because MakeVertex reads them.
  normals_.resize(cells.size());
  for (int r = 0; r < NumZ; ++r)
    for (int c = 0; c < NumX; ++c) normals_[size_t(r) * size_t(NumX) + size_t(c)] = PointNormal(c, r);
  // Only the first kTerrainLayerCount textures get layers. With only the base texture, count is 1
  // and every corner is taken as layer 0.
  const int count = std::min(TextureCount(), kTerrainLayerCount);
  for (TerrainChunk& chunk : chunks) {
    for (int l = 0; l < kTerrainLayerCount; ++l) {
      solid_[l].clear();
      blend_[l].clear();
    }
    surface_.clear();
    float box[6] = {-1e30f, 1e30f, -1e30f, 1e30f, -1e30f, 1e30f};
    // <= because a chunk of n columns spans n + 1 points.
    for (int r = chunk.firstRow; r <= chunk.firstRow + chunk.rows && r < NumZ; ++r)
      for (int c = chunk.firstColumn; c <= chunk.firstColumn + chunk.columns && c < NumX; ++c) {
        const Float3 p = PointPosition(c, r);
        box[0] = std::max(box[0], p.x), box[1] = std::min(box[1], p.x);
        box[2] = std::max(box[2], p.y), box[3] = std::min(box[3], p.y);
        box[4] = std::max(box[4], p.z), box[5] = std::min(box[5], p.z);
      }
    std::copy(box, box + 6, chunk.bounds);
    for (int r = chunk.firstRow; r < chunk.firstRow + chunk.rows; ++r)
      for (int c = chunk.firstColumn; c < chunk.firstColumn + chunk.columns; ++c) {
        TerrainTriangle tris[2];
        TerrainQuadTriangles(c, r, tris);
        for (const TerrainTriangle& t : tris) {
          // Every triangle also goes opaque into surface_, the geometry the light and fog passes
          // draw.
          for (int k = 0; k < 3; ++k) surface_.push_back(MakeVertex(t.c[k], t.r[k], 255));
          int layer[3];
          for (int k = 0; k < 3; ++k) layer[k] = count > 1 ? LayerOf(t.c[k], t.r[k]) : 0;
          // a is the reference corner's layer. With corner layers (2, 0, 3) and reference 0:
          // blend_[2] gets alphas (255, 0, 0), the base takes the whole triangle opaque, blend_[0]
          // gets (0, 255, 0) and blend_[3] gets (0, 0, 255).
          const int a = layer[t.reference];
          // When all three corners share layer a, the triangle goes only into solid_[a], with no
          // blending.
          if (layer[0] == a && layer[1] == a && layer[2] == a) {
            for (int k = 0; k < 3; ++k) solid_[a].push_back(MakeVertex(t.c[k], t.r[k], 255));
            continue;
          }
          // The reference corner's layer fades out toward the other corners,
          // over the base; each other corner's layer fades in at that corner.
          for (int k = 0; k < 3; ++k) blend_[a].push_back(MakeVertex(t.c[k], t.r[k], layer[k] == a ? 255 : 0));
          for (int k = 0; k < 3; ++k) solid_[0].push_back(MakeVertex(t.c[k], t.r[k], 255));
          for (int other = 0; other < 3; ++other) {
            if (other == t.reference || layer[other] == a) continue;
            for (int k = 0; k < 3; ++k)
              blend_[layer[other]].push_back(MakeVertex(t.c[k], t.r[k], k == other ? 255 : 0));
          }
        }
      }
    for (int l = 0; l < kTerrainLayerCount; ++l) {
      TerrainLayer& layer = chunk.layers[l];
      // Counts are triangles; blendStart is the vertex where the blend triangles begin, right
      // after the solid ones in the same buffer.
      layer.solidCount = int32_t(solid_[l].size() / 3);
      layer.blendCount = int32_t(blend_[l].size() / 3);
      layer.blendStart = uint32_t(solid_[l].size());
      // Layers past the texture count still get their counts but no buffer fill; DrawLayers draws
      // only layers below that count.
      if (l < count) FillBuffer(layer.vertexBuffer, layer.capacity, solid_[l], blend_[l]);
    }
    chunk.surfaceCount = int32_t(surface_.size() / 3);
    FillBuffer(chunk.surfaceBuffer, chunk.surfaceCapacity, surface_, {});
  }
}

Matrix4 Terrain::WorldMatrix() const {
  // Uniform scale from scale[0] alone, then the rotation, then the position written into the last
  // row.
  Matrix4 m = MatrixMultiply(MatrixScaling(scale[0], scale[0], scale[0]), rotation);
  m.m[3][0] = position[0], m.m[3][1] = position[1], m.m[3][2] = position[2];
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0, m.m[3][3] = 1;
  return m;
}

void Terrain::UpdateTransform() {
  // The gizmo uses the full world matrix, but the bounds below use only its rotation and scale,
  // over a fixed height of ±5 rather than the terrain's heights.
  gizmoWorld = WorldMatrix();
  Matrix4 turn = gizmoWorld;
  turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0;
  float box[6] = {-1e30f, 1e30f, -1e30f, 1e30f, -1e30f, 1e30f};
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the z side.
    Float3 p{(i & 1) ? sizeX / 2 : -sizeX / 2, (i & 2) ? 5.f : -5.f, (i & 4) ? sizeZ / 2 : -sizeZ / 2};
    Float3 q = TransformCoord(p, turn);
    box[0] = std::max(box[0], q.x), box[1] = std::min(box[1], q.x);
    box[2] = std::max(box[2], q.y), box[3] = std::min(box[3], q.y);
    box[4] = std::max(box[4], q.z), box[5] = std::min(box[5], q.z);
  }
  std::copy(box, box + 6, bounds);
}

void Terrain::Update(float seconds, int tag) {
  (void)tag;
  // Counts updates still owed a transform refresh; a height stroke sets it to 2, so the next two
  // updates each recompute it.
  if (transformDirty > 0) {
    --transformDirty;
    UpdateTransform();
  }
  if (strokeActive) ApplyStroke(seconds);
}

// [SECTION] Drawing

void Terrain::DrawLayers(bool depthPass) {
  // Serves both the colour pass and the depth pass; the depth pass sets only the matrices and
  // draws the solid triangles with "TerraZPass".
  RenderDevice& device = Services().device;
  EffectCache& effects = Services().effects;
  TextureCache& cache = Services().textures;
  GeometryBuffers& geometry = Services().geometry;
  const EffectRef effect = effects.Find("Terra");
  // Nothing is drawn without the effect, without chunks, or on a grid with fewer than two points a
  // side, which has no triangles.
  if (effect.index < 0 || chunks.empty() || NumX < 2 || NumZ < 2) return;
  const Float4x4 previous = device.GetWorld();
  const Matrix4 world = WorldMatrix();
  device.SetWorld(world);
  effects.SetMatrix(effect, "matWorldViewProj", device.GetWorldViewProj().Data());
  effects.SetMatrix(effect, "mRot", rotation.Data());
  effects.SetMatrix(effect, "mWorldView", MatrixMultiply(world, device.GetView()).Data());
  if (!depthPass) {
    // Defaults used when the scene has no lights: grey ambient and four black direction lights.
    // Only the first ambient light and the first four direction lights are passed.
    float ambient[4] = {0.5f, 0.5f, 0.5f, 1};
    float colours[16] = {}, directions[16] = {};
    if (Scene* scene = GetScene()) {
      if (const auto* list = scene->Index().Find("AmbientLight"); list != nullptr && !list->empty()) {
        const auto* light = static_cast<const AmbientLight*>(list->front());
        ambient[0] = light->color.r, ambient[1] = light->color.g, ambient[2] = light->color.b;
      }
      if (const auto* list = scene->Index().Find("DirectionLight")) {
        for (size_t i = 0; i < list->size() && i < 4; ++i) {
          const auto* light = static_cast<const DirectionLight*>((*list)[i]);
          colours[i * 4] = light->color.r, colours[i * 4 + 1] = light->color.g, colours[i * 4 + 2] = light->color.b;
          // The direction the light shines in, as the models see it.
          const Float3 d = light->Direction();
          directions[i * 4] = d.x, directions[i * 4 + 1] = d.y, directions[i * 4 + 2] = d.z;
        }
      }
    }
    effects.SetVector(effect, "Ambient", ambient);
    effects.SetVector(effect, "FogColor", fogColour);
    effects.SetFloat(effect, "fgDistance", fogDistance);
    effects.SetVectorArray(effect, "DirColor", colours, 4);
    effects.SetVectorArray(effect, "Dir", directions, 4);
  }
  const int count = std::min(TextureCount(), kTerrainLayerCount);
  // Within each pass, every layer with triangles selects its buffer and texture, then draws either
  // its solid part from vertex 0 or its blend part from blendStart.
  auto drawLayers = [&](const TerrainChunk& chunk, const char* technique, bool blend) {
    effects.Begin(effect, technique);
    while (effects.NextPass(effect)) {
      for (int l = 0; l < count; ++l) {
        const TerrainLayer& layer = chunk.layers[l];
        const int32_t triangles = blend ? layer.blendCount : layer.solidCount;
        if (triangles <= 0) continue;
        geometry.Select(0, layer.vertexBuffer);
        // The base slot reads black when its picture is missing; listed ones show untextured.
        if (l == 0)
          cache.Bind(0, textures[0].texture.index);
        else
          cache.BindOrWhite(0, textures[size_t(l)].texture.index);
        device.DrawPrimitive(kPrimTriangleList, blend ? layer.blendStart : 0, uint32_t(triangles));
      }
      effects.EndPass(effect);
    }
    effects.End(effect);
  };
  auto drawSurface = [&](const TerrainChunk& chunk, const char* technique) {
    if (chunk.surfaceCount <= 0) return;
    effects.Begin(effect, technique);
    while (effects.NextPass(effect)) {
      geometry.Select(0, chunk.surfaceBuffer);
      device.SetTexture(0, nullptr);
      device.DrawPrimitive(kPrimTriangleList, 0, uint32_t(chunk.surfaceCount));
      effects.EndPass(effect);
    }
    effects.End(effect);
  };
  // In the colour pass, opaque layers come first, blended layers on top, then the untextured
  // surface once for lighting and once more for fog when it is on.
  for (const TerrainChunk& chunk : chunks) {
    if (depthPass) {
      drawLayers(chunk, "TerraZPass", false);
      continue;
    }
    drawLayers(chunk, "Terra", false);
    drawLayers(chunk, "TerraBlend", true);
    drawSurface(chunk, "LightedTerra");
    if (fogEnabled) drawSurface(chunk, "FogTerra");
  }
  // Resets the states the techniques may have changed, then puts back the caller's world matrix.
  device.SetTexture(0, nullptr);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetWorld(previous);
}

void Terrain::DrawMarkers() {
  // Markers are drawn only while a tool is active; they are worked out again each frame from the
  // selection.
  if (toolMode == -1) return;
  for (TerrainCell& cell : cells) cell.marker = -1;
  // Every marker is cleared, then each selected point gets the one selection colour.
  for (const TerrainSelected& s : selection) Cell(s.column, s.row).marker = int32_t(0xFFFF00FF);
  RenderDevice& device = Services().device;
  const Matrix4 world = WorldMatrix();
  device.SetRenderState(kRsAlphaBlendEnable, 1);
  device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device.SetRenderState(kRsDestBlend, kBlendOne);
  device.SetRenderState(kRsZWriteEnable, 0);
  for (const TerrainCell& cell : cells) {
    if (cell.marker == -1) continue;
    Float3 p = TransformCoord({cell.x, cell.height, cell.z}, world);
    // Small spheres of size 0.25, blended additively and not writing depth, so they never hide the
    // ground.
    device.DrawHelperSphere(p.x, p.y, p.z, 0.25f, uint32_t(cell.marker));
  }
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
}

int Terrain::Render(int, int) {
  DrawLayers(false);
  DrawMarkers();
  return 0;
}

int Terrain::RenderDepthMask(int, int) {
  DrawLayers(true);
  return 0;
}

// [SECTION] Scene file

void Terrain::SaveProperties(XmlWriter& writer) {
  constexpr int kLevel = 5;  // inside the node's "Properties"
  // Slot 0 is skipped; the listed textures are written in order, so a point's TextIndex i is the
  // i-th Material again on load.
  for (size_t i = 1; i < textures.size(); ++i) {
    writer.WriteLine(kLevel, "<Material>\n");
    writer.WriteText(kLevel + 1, "TexName", textures[i].fileName);
    writer.WriteLine(kLevel, "</Material>\n");
  }
  writer.WriteFloat(kLevel, "sizeX", sizeX);
  writer.WriteFloat(kLevel, "sizeZ", sizeZ);
  writer.WriteInt(kLevel, "NumX", NumX);
  writer.WriteInt(kLevel, "NumZ", NumZ);
  // Points are written in storage order, row by row, which is the order LoadProperties reads them
  // back.
  for (const TerrainCell& cell : cells) {
    writer.WriteLine(kLevel, "<LandCell>\n");
    writer.WriteInt(kLevel + 1, "TextIndex", cell.textureIndex);
    writer.WriteFloat(kLevel + 1, "Height", cell.height);
    writer.WriteLine(kLevel, "</LandCell>\n");
  }
  writer.WriteFloat(kLevel, "fgR1", fogColour[0]);
  writer.WriteFloat(kLevel, "fgG1", fogColour[1]);
  writer.WriteFloat(kLevel, "fgB1", fogColour[2]);
  writer.WriteFloat(kLevel, "fgDistance", fogDistance);
  writer.WriteFlag(kLevel, "isFogged", fogEnabled);
}

void Terrain::LoadProperties(const TiXmlElement& properties) {
  loadError_.clear();
  // Resets to the base slot alone before the file's materials are appended.
  textures.resize(1);
  int materials = 0;
  for (const TiXmlElement* e = properties.FirstChildElement("Material"); e != nullptr;
       e = e->NextSiblingElement("Material")) {
    ++materials;
    if (TextureCount() >= kTerrainLayerCount) continue;  // the 36th and later have no layer to draw in
    TerrainTexture slot;
    // A material without a name still takes its slot, so later indices keep their textures.
    if (ReadText(*e, "TexName", slot.fileName) && slot.fileName[0] != '\0')
      slot.texture = Services().textures.Load(slot.fileName, kTerrainTextureFolder, true);
    textures.push_back(slot);
  }
  // The grid values start from the node's present grid before the file's elements are read.
  float sx = sizeX, sz = sizeZ;
  int nx = NumX, nz = NumZ;
  ReadFloat(properties, "sizeX", sx);
  ReadFloat(properties, "sizeZ", sz);
  ReadInt(properties, "NumX", nx);
  ReadInt(properties, "NumZ", nz);
  if (const char* why = GridError(sx, sz, nx, nz)) {
    // Refused, not allocated: the node keeps the grid it had and ignores the cells.
    char text[512 + kNodeNameSize];
    std::snprintf(text, sizeof text, "Terrain %s: grid of %d x %d points over %g x %g units refused: %s", name, nx,
                  nz, double(sx), double(sz), why);
    loadError_ = text;
    TheLog().Write("%s", text);
  } else {
    MakeGrid(sx, sz, nx, nz);
    const TiXmlElement* e = properties.FirstChildElement("LandCell");
    for (TerrainCell& cell : cells) {
      // Each point is reset first, so points past the last LandCell take index 1 and height 0.
      cell.textureIndex = 1;
      cell.height = 0;
      if (e == nullptr) continue;
      ReadInt(*e, "TextIndex", cell.textureIndex);
      ReadFloat(*e, "Height", cell.height);
      e = e->NextSiblingElement("LandCell");
    }
  }
  ReadFloat(properties, "fgR1", fogColour[0]);
  ReadFloat(properties, "fgG1", fogColour[1]);
  ReadFloat(properties, "fgB1", fogColour[2]);
  // Fog alpha is always 1, whatever the file holds.
  fogColour[3] = 1;
  ReadFloat(properties, "fgDistance", fogDistance);
  ReadFlag(properties, "isFogged", fogEnabled);
  // Selects the first listed texture, or nothing (-1) when the file has none; the base slot is
  // never selected for editing.
  selectedTexture = materials > 0 ? 1 : -1;
  // Rebuilt even when the grid was refused, since the texture list has changed.
  RebuildGeometry();
}

// [SECTION] Texture list

bool Terrain::AddTexture(const char* fileName) {
  // Returns false when every layer is taken; otherwise the new slot becomes the selected one.
  if (TextureCount() >= kTerrainLayerCount) return false;
  TerrainTexture slot;
  CopyName(slot.fileName, fileName);
  slot.texture = Services().textures.Load(slot.fileName, kTerrainTextureFolder, true);
  textures.push_back(slot);
  selectedTexture = TextureCount() - 1;
  RebuildGeometry();
  return true;
}

bool Terrain::ReplaceSelectedTexture(const char* fileName) {
  // The base slot cannot be replaced. No rebuild is needed, since the vertices do not depend on
  // the picture and DrawLayers binds each slot's texture when it draws.
  if (selectedTexture < 1 || selectedTexture >= TextureCount()) return false;
  TerrainTexture& slot = textures[size_t(selectedTexture)];
  CopyName(slot.fileName, fileName);
  slot.texture = Services().textures.Load(slot.fileName, kTerrainTextureFolder, true);
  return true;
}

void Terrain::DeleteTexture() {
  // Only a listed texture can be deleted, never the base.
  if (TextureCount() <= 1 || selectedTexture < 1 || selectedTexture >= TextureCount()) return;
  const int deleted = selectedTexture;
  textures.erase(textures.begin() + deleted);
  // The layers move down with their slots, so each keeps its buffer.
  for (TerrainChunk& chunk : chunks)
    std::rotate(chunk.layers + deleted, chunk.layers + deleted + 1, chunk.layers + kTerrainLayerCount);
  // Points of the deleted index take the one below it; base points (index 0) stay on the base.
  for (TerrainCell& cell : cells)
    if (cell.textureIndex >= deleted && --cell.textureIndex <= 0) cell.textureIndex = 1;
  --selectedTexture;
  // Selection moves to the slot below; deleting slot 1 leaves nothing selected.
  if (selectedTexture <= 0) selectedTexture = -1;
  RebuildGeometry();
}

// [SECTION] Brushes and strokes

bool Terrain::ParseBrushes(const char* text, size_t size) {
  // Expects a brush count, then for each brush its side n and n × n pairs of weight and paint
  // flag, separated by whitespace. Any bad value returns false with no brushes, since they are
  // stored only at the end.
  brushes.clear();
  std::string copy(text, size);  // strtod and strtol need the terminator
  const char* p = copy.c_str();
  auto readInt = [&p](long& out) {
    char* end = nullptr;
    out = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    return true;
  };
  auto readFloat = [&p](float& out) {
    char* end = nullptr;
    out = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
    return true;
  };
  long count = 0;
  if (!readInt(count) || count < 0 || count > kMaxBrushes) return false;
  std::vector<TerrainBrush> read;
  for (long b = 0; b < count; ++b) {
    long n = 0;
    if (!readInt(n) || n < 1 || n > kMaxBrushSize) return false;
    TerrainBrush brush;
    brush.size = int32_t(n);
    // The brush is centred on the picked point: side 5 gives half 2, spanning two points each way.
    brush.half = int32_t(n / 2);
    brush.elements.resize(size_t(n * n));
    for (TerrainBrushElement& element : brush.elements) {
      long flag = 0;
      if (!readFloat(element.weight) || !readInt(flag)) return false;
      element.paintFlag = int32_t(flag);
    }
    read.push_back(std::move(brush));
  }
  brushes = std::move(read);
  return true;
}

void Terrain::LoadBrushes() {
  brushes.clear();
  // The brushes are the editor's, read beside its other files: a saver (or
  // a tool) reading scenes has no editor data and asks for none.
  if (GetScene() == nullptr || Services().editorDataRoot.empty()) return;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(Services().editorDataRoot + kTerrainBrushFile, bytes)) return;
  ParseBrushes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Terrain::SelectAround(int c, int r) {
  // Elements are read row by row (i + size × j); those off the grid are skipped, so near an edge
  // the selection is smaller.
  selection.clear();
  if (brushIndex < 0 || size_t(brushIndex) >= brushes.size()) return;
  const TerrainBrush& brush = brushes[size_t(brushIndex)];
  for (int j = 0; j < brush.size; ++j)
    for (int i = 0; i < brush.size; ++i) {
      const int pc = c + i - brush.half, pr = r + j - brush.half;
      if (pc < 0 || pr < 0 || pc >= NumX || pr >= NumZ) continue;
      const TerrainBrushElement& e = brush.elements[size_t(i + brush.size * j)];
      selection.push_back({pc, pr, e.paintFlag, e.weight});
    }
}

namespace {

// Two-sided ray-triangle test; the distance along the ray, or a negative number for a miss.
float RayTriangle(const Float3& origin, const Float3& dir, const Float3& a, const Float3& b, const Float3& c) {
  // u and v are the hit's weights along the two edges; the result can be negative when the
  // triangle lies behind the origin, which callers take as a miss.
  const Float3 e1 = b - a, e2 = c - a;
  const Float3 p = Cross(dir, e2);
  const float det = Dot(e1, p);
  if (std::fabs(det) < 1e-4f) return -1;
  const float inv = 1 / det;
  const Float3 t = origin - a;
  const float u = Dot(t, p) * inv;
  if (u < 0 || u > 1) return -1;
  const Float3 q = Cross(t, e1);
  const float v = Dot(dir, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  return Dot(e2, q) * inv;
}

}  // namespace

// Builds a ray from the camera through screen point (x, y), where 0 to 1 spans the view, and tests
// every quad in world space; the nearest hit closer than maxDistance wins.
bool Terrain::PickQuad(float x, float y, bool mainDiagonal, float maxDistance, int& outC, int& outR) const {
  RenderDevice& device = Services().device;
  const Float4x4& projection = device.GetProjection();
  const Float4x4& inverseView = device.GetViewInverse();
  // A zero projection scale would divide by zero, so no pick is made.
  if (projection.m[0][0] == 0 || projection.m[1][1] == 0) return false;
  // The screen centre (0.5, 0.5) gives v = (0, 0, 1), straight ahead of the camera.
  const Float3 v{(2 * x - 1) / projection.m[0][0], -(2 * y - 1) / projection.m[1][1], 1};
  // The camera's position is the inverse view's translation row; the direction uses only its
  // rotation rows.
  const Float3 origin{inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]};
  const Float3 dir{v.x * inverseView.m[0][0] + v.y * inverseView.m[1][0] + v.z * inverseView.m[2][0],
                   v.x * inverseView.m[0][1] + v.y * inverseView.m[1][1] + v.z * inverseView.m[2][1],
                   v.x * inverseView.m[0][2] + v.y * inverseView.m[1][2] + v.z * inverseView.m[2][2]};
  const Matrix4 world = WorldMatrix();
  float nearest = maxDistance;
  int hitC = -1, hitR = -1;
  for (int r = 0; r + 1 < NumZ; ++r)
    for (int c = 0; c + 1 < NumX; ++c) {
      const Float3 p00 = TransformCoord(PointPosition(c, r), world);
      const Float3 p01 = TransformCoord(PointPosition(c, r + 1), world);
      const Float3 p10 = TransformCoord(PointPosition(c + 1, r), world);
      const Float3 p11 = TransformCoord(PointPosition(c + 1, r + 1), world);
      // mainDiagonal chooses which first triangle is tested; the second is always p00, p11, p10.
      const float first = mainDiagonal ? RayTriangle(origin, dir, p00, p01, p11) : RayTriangle(origin, dir, p00, p01, p10);
      for (float d : {first, RayTriangle(origin, dir, p00, p11, p10)})
        if (d >= 0 && d < nearest) nearest = d, hitC = c, hitR = r;
    }
  if (hitC < 0) return false;
  outC = hitC, outR = hitR;
  return true;
}

void Terrain::PickPoints(float x, float y) {
  selection.clear();
  int c = 0, r = 0;
  // With no hit the selection stays empty, so a stroke changes nothing.
  if (PickQuad(x, y, false, 1e30f, c, r)) SelectAround(c, r);
}

void Terrain::ApplyStroke(float seconds) {
  // Tool 0 raises and 1 lowers: weight 1 over 0.1 seconds moves a point 0.125 units; the transform
  // is then refreshed over the next two updates.
  if (toolMode == 0 || toolMode == 1) {
    const float sign = toolMode == 0 ? 1.f : -1.f;
    for (const TerrainSelected& s : selection) Cell(s.column, s.row).height += sign * seconds * kStrokeRate * s.weight;
    RebuildGeometry();
    transformDirty = 2;
  } else if (toolMode == 2) {
    // Painting needs a listed texture selected; only brush elements with paint flag 1 take it.
    if (TextureCount() <= 1 || selectedTexture == -1) return;
    for (const TerrainSelected& s : selection)
      if (s.paintFlag == 1) Cell(s.column, s.row).textureIndex = selectedTexture;
    RebuildGeometry();
  }
}
