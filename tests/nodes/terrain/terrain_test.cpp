// The Terrain node without a device: the grid formula and its centring, HeightAt and point
// normals, the layers each triangle lands in, the scene-file elements (short LandCell lists,
// nameless materials, refused grids), the texture list and the brush strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "nodes/all_types.h"
#include "nodes/terrain/terrain.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace fs = std::filesystem;

namespace {

std::string SceneText(const std::string& properties) {
  return "<?xml version=\"1.0\"?><Scene><SceneObjects><Node><Name val=\"t\"></Name><Type val=\"Terrain\"></Type>"
         "<Properties>" +
         properties + "</Properties></Node></SceneObjects><SceneControllers/></Scene>";
}

std::string Cells(std::initializer_list<std::pair<int, float>> cells) {
  std::string out;
  for (const auto& [index, height] : cells)
    out += "<LandCell><TextIndex val=\"" + std::to_string(index) + "\"/><Height val=\"" + std::to_string(height) +
           "\"/></LandCell>";
  return out;
}

class TerrainNode : public ::testing::Test {
 protected:
  TerrainNode() { scene.Initialise(); }

  Terrain* Load(const std::string& properties) {
    std::string text = SceneText(properties);
    EXPECT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
    return scene.ObjectCount() > 0 ? static_cast<Terrain*>(scene.ObjectAt(scene.ObjectCount() - 1)) : nullptr;
  }
  Terrain* New() {
    auto* t = static_cast<Terrain*>(scene.CreateNode("Terrain"));
    scene.AddNode(t);
    return t;
  }
  // A grid of n x n points over size x size units, heights from f(column, row).
  template <class F>
  Terrain* Grid(int n, float size, F f) {
    Terrain* t = New();
    EXPECT_TRUE(t->MakeGrid(size, size, n, n));
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) t->Cell(c, r).height = f(c, r);
    t->RebuildGeometry();
    return t;
  }
  static int Solid(const Terrain& t, int layer) { return t.chunks[0].layers[layer].solidCount; }
  static int Blend(const Terrain& t, int layer) { return t.chunks[0].layers[layer].blendCount; }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

// [SECTION] Grid

TEST_F(TerrainNode, ANewTerrainIsAFlat18By18GridOverThe120UnitsWithTheBaseTextureOnly) {
  Terrain* t = New();
  EXPECT_EQ(t->NumX, 18);
  EXPECT_EQ(t->NumZ, 18);
  EXPECT_FLOAT_EQ(t->sizeX, 120);
  EXPECT_FLOAT_EQ(t->cellX, 120.f / 17);
  ASSERT_EQ(t->cells.size(), 18u * 18u);
  for (const TerrainCell& cell : t->cells) {
    EXPECT_EQ(cell.textureIndex, 1);
    EXPECT_EQ(cell.height, 0);
  }
  EXPECT_TRUE(t->fogEnabled);
  EXPECT_FLOAT_EQ(t->fogColour[0], 0.5f);
  EXPECT_FLOAT_EQ(t->fogDistance, 300);
  ASSERT_EQ(t->TextureCount(), 1);
  EXPECT_STREQ(t->textures[0].fileName, "Black.bmp");
  // Only the base: every triangle is drawn solid with it.
  ASSERT_EQ(t->chunks.size(), 1u);
  EXPECT_EQ(Solid(*t, 0), 2 * 17 * 17);
  EXPECT_EQ(Blend(*t, 0), 0);
  EXPECT_EQ(t->chunks[0].surfaceCount, 2 * 17 * 17);
}

TEST_F(TerrainNode, PointsAreCentredColumnsRunTowardPlusXAndRowsTowardMinusZ) {
  Terrain* t = New();
  ASSERT_TRUE(t->MakeGrid(10, 6, 6, 4));
  EXPECT_FLOAT_EQ(t->cellX, 2);
  EXPECT_FLOAT_EQ(t->cellZ, 2);
  struct Case {
    int c, r;
    float x, z;
  };
  for (const Case& k : {Case{0, 0, -5, 3}, Case{5, 0, 5, 3}, Case{0, 3, -5, -3}, Case{5, 3, 5, -3}, Case{2, 1, -1, 1}}) {
    SCOPED_TRACE(testing::Message() << k.c << "," << k.r);
    EXPECT_FLOAT_EQ(t->Cell(k.c, k.r).x, k.x);
    EXPECT_FLOAT_EQ(t->Cell(k.c, k.r).z, k.z);
  }
}

TEST_F(TerrainNode, RemakingTheGridKeepsHeightsAndIndicesByColumnAndRow) {
  Terrain* t = Grid(3, 2, [](int c, int r) { return float(c + 10 * r); });
  t->Cell(2, 1).textureIndex = 0;
  ASSERT_TRUE(t->MakeGrid(8, 8, 5, 4));
  EXPECT_FLOAT_EQ(t->Cell(2, 1).height, 12);
  EXPECT_EQ(t->Cell(2, 1).textureIndex, 0);
  EXPECT_FLOAT_EQ(t->Cell(1, 2).height, 21);
  EXPECT_FLOAT_EQ(t->Cell(4, 3).height, 0);  // new points are flat with index 1
  EXPECT_EQ(t->Cell(4, 3).textureIndex, 1);
  EXPECT_FLOAT_EQ(t->Cell(3, 0).height, 0);
  // Positions come from the new grid, not the old.
  EXPECT_FLOAT_EQ(t->Cell(2, 1).x, 0);
  EXPECT_FLOAT_EQ(t->Cell(2, 1).z, 4 - 8.f / 3);
}

TEST_F(TerrainNode, AbsurdGridsAreRefusedAndLeaveTheTerrainAsItWas) {
  Terrain* t = Grid(3, 2, [](int c, int) { return float(c); });
  const struct {
    float sx, sz;
    int nx, nz;
  } cases[] = {{10, 10, 100000, 100000}, {10, 10, 0, 5}, {10, 10, 5, -1},   {0, 10, 5, 5},
               {10, -1, 5, 5},           {NAN, 10, 5, 5}, {1e30f, 10, 5, 5}, {10, 10, 513, 512}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sx << " " << k.sz << " " << k.nx << " " << k.nz);
    EXPECT_NE(Terrain::GridError(k.sx, k.sz, k.nx, k.nz), nullptr);
    EXPECT_FALSE(t->MakeGrid(k.sx, k.sz, k.nx, k.nz));
    EXPECT_EQ(t->NumX, 3);
    EXPECT_EQ(t->cells.size(), 9u);
    EXPECT_FLOAT_EQ(t->Cell(2, 0).height, 2);
  }
  EXPECT_EQ(Terrain::GridError(10, 10, 512, 512), nullptr);
  EXPECT_EQ(Terrain::GridError(10, 10, 1, 1), nullptr);
}

TEST_F(TerrainNode, AFileAskingForAHugeGridIsRefusedWithAClearError) {
  Terrain* t = Load("<sizeX val=\"100\"/><sizeZ val=\"100\"/><NumX val=\"100000\"/><NumZ val=\"100000\"/>" +
                    Cells({{2, 5}}) + "<fgDistance val=\"50\"/>");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->LoadError().find("100000 x 100000"), std::string::npos) << t->LoadError();
  EXPECT_NE(t->LoadError().find("refused"), std::string::npos);
  EXPECT_EQ(t->NumX, 18);  // the grid Init made
  EXPECT_EQ(t->cells.size(), 18u * 18u);
  EXPECT_FLOAT_EQ(t->fogDistance, 50);  // the rest of the node still loads
  // A sound file after it loads without error.
  Terrain* u = Load("<sizeX val=\"4\"/><sizeZ val=\"4\"/><NumX val=\"3\"/><NumZ val=\"3\"/>");
  EXPECT_EQ(u->LoadError(), "");
}

TEST_F(TerrainNode, AOneColumnOrOneRowGridHasNoQuads) {
  for (auto [nx, nz] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{1, 1}}) {
    Terrain* t = New();
    ASSERT_TRUE(t->MakeGrid(10, 10, nx, nz));
    EXPECT_EQ(t->chunks[0].surfaceCount, 0);
    EXPECT_EQ(Solid(*t, 0), 0);
    t->Cell(0, 0).height = 3;
    EXPECT_FLOAT_EQ(t->HeightAt(0, 0), 3);
    EXPECT_FLOAT_EQ(t->HeightAt(100, -100), 3);
    t->brushes.push_back({1, 0, {{1, 1.f}}});
    t->brushIndex = int32_t(t->brushes.size()) - 1;
    t->PickPoints(0.5f, 0.5f);  // nothing to hit
    EXPECT_TRUE(t->selection.empty());
  }
}

// [SECTION] Heights and normals

TEST_F(TerrainNode, HeightAtFollowsTheTriangleOnTheDiagonalAndClampsAtTheEdges) {
  // 3 x 3 points over 2 x 2 units (cells of 1): point (c, r) at x = c - 1, z = 1 - r.
  Terrain* t = Grid(3, 2, [](int c, int r) { return c == 1 && r == 1 ? 2.f : 0.f; });
  struct Case {
    float x, z, height;
  };
  const Case cases[] = {
      {0, 0, 2},          // the peak itself
      {-1, 1, 0},         // a corner point
      {-0.5f, 0.5f, 1},   // on the diagonal of quad (0, 0), half way up
      {-0.75f, 0.5f, 0.5f},  // lower-left triangle of quad (0, 0): (c,r), (c,r+1), (c+1,r+1)
      {-0.5f, 0.75f, 0.5f},  // upper-right triangle
      {0.5f, -0.5f, 1},   // quad (1, 1)
      {-5, 0, 0},         // left of the grid: the first column's quads
      {5, 0, 0},          // right of the grid: the edge's height, not the edge triangle's plane run on
      {0, 5, 0},
      {0.f, -1.f, 0},     // the bottom edge
  };
  for (const Case& k : cases) EXPECT_NEAR(t->HeightAt(k.x, k.z), k.height, 1e-5) << k.x << ", " << k.z;
}

TEST_F(TerrainNode, HeightAtHoldsForAPlaneThroughTheOrigin) {
  // y = x: a plane through the origin, which a x + b y + c z = 1 cannot express.
  Terrain* t = Grid(5, 4, [](int c, int) { return float(c) - 2; });
  for (float x : {-1.5f, -0.3f, 0.f, 0.7f, 1.9f}) EXPECT_NEAR(t->HeightAt(x, 0.37f), x, 1e-5) << x;
  EXPECT_FALSE(std::isnan(t->HeightAt(NAN, 0)));
}

TEST_F(TerrainNode, PointNormalsAreUpOnFlatGroundAndTiltAwayFromASlope) {
  Terrain* t = Grid(4, 3, [](int, int) { return 0.f; });
  for (auto [c, r] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 3}, std::pair{3, 0}}) {
    Float3 n = t->PointNormal(c, r);
    EXPECT_NEAR(n.x, 0, 1e-6);
    EXPECT_NEAR(n.y, 1, 1e-6);
    EXPECT_NEAR(n.z, 0, 1e-6);
  }
  // Rising toward +x at 45 degrees: the normal leans toward -x.
  Terrain* s = Grid(4, 3, [](int c, int) { return float(c); });
  Float3 n = s->PointNormal(1, 1);
  EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(n.z, 0, 1e-5);
}

// [SECTION] Layers

TEST_F(TerrainNode, TrianglesLandInTheLayersOfTheirCornersTextures) {
  Terrain* t = New();
  ASSERT_TRUE(t->MakeGrid(2, 2, 3, 2));  // two quads side by side
  t->AddTexture("a.png");
  t->AddTexture("b.png");
  ASSERT_EQ(t->TextureCount(), 3);
  // Quad 0 all index 2: drawn only with slot 3, opaque.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) t->Cell(c, r).textureIndex = c < 2 ? 2 : 1;
  t->RebuildGeometry();
  // Quad 0 (c + r even): both triangles solid in layer 2. Quad 1 (odd) has
  // corners of 2 (column 1) and 1 (column 2): its first triangle (1,1),(1,0),(2,0)
  // references (1,0) of index 2: layer 2 fades out, layer 1 fades in at (2,0);
  // the second (1,1),(2,0),(2,1) references (2,1) of index 1: layer 1 fades
  // out, layer 2 fades in at (1,1). Both mixed triangles lie over the base.
  EXPECT_EQ(Solid(*t, 2), 2);
  EXPECT_EQ(Solid(*t, 0), 2);
  EXPECT_EQ(Solid(*t, 1), 0);
  EXPECT_EQ(Blend(*t, 2), 2);
  EXPECT_EQ(Blend(*t, 1), 2);
  // Two corners sharing another texture give that layer two triangles.
  for (int c = 0; c < 3; ++c) t->Cell(c, 1).textureIndex = 1, t->Cell(c, 0).textureIndex = 2;
  ASSERT_TRUE(t->MakeGrid(2, 2, 2, 2));  // one quad: top row index 2, bottom row index 1
  // Quad (0,0) even: first (0,0),(1,0),(1,1) refs (0,0)=2, other corners 2 and 1;
  // second (0,1),(0,0),(1,1) refs (0,0)=2, corners (0,1)=1 and (1,1)=1: layer 1 gets two.
  EXPECT_EQ(Blend(*t, 2), 2);
  EXPECT_EQ(Blend(*t, 1), 3);
  EXPECT_EQ(Solid(*t, 0), 2);
  // The blend region follows the solid one in the layer's buffer.
  EXPECT_EQ(t->chunks[0].layers[1].blendStart, uint32_t(3 * Solid(*t, 1)));
}

TEST_F(TerrainNode, IndexZeroIsTheBaseAndIndicesPastTheListDrawWithIt) {
  Terrain* t = Load("<Material><TexName val=\"a.png\"/></Material><sizeX val=\"1\"/><sizeZ val=\"1\"/>"
                    "<NumX val=\"2\"/><NumZ val=\"2\"/>" +
                    Cells({{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  ASSERT_EQ(t->TextureCount(), 2);
  EXPECT_EQ(Solid(*t, 0), 2);
  EXPECT_EQ(Solid(*t, 1), 0);
  Terrain* u = Load("<Material><TexName val=\"a.png\"/></Material><sizeX val=\"1\"/><sizeZ val=\"1\"/>"
                    "<NumX val=\"2\"/><NumZ val=\"2\"/>" +
                    Cells({{7, 0}, {7, 0}, {7, 0}, {40, 0}}));
  EXPECT_EQ(Solid(*u, 0), 2);
  EXPECT_EQ(u->Cell(1, 1).textureIndex, 40);  // kept as read, so it saves back unchanged
}

// [SECTION] Scene file

TEST_F(TerrainNode, AShortLandCellListLeavesTheRestFlatWithIndexOne) {
  Terrain* t = Load("<Material><TexName val=\"a.png\"/></Material><Material></Material>"
                    "<sizeX val=\"4\"/><sizeZ val=\"2\"/><NumX val=\"3\"/><NumZ val=\"2\"/>" +
                    Cells({{2, 1.5f}, {0, -1}, {}}) + "<LandCell><Height val=\"4\"/></LandCell>");
  ASSERT_EQ(t->NumX, 3);
  ASSERT_EQ(t->TextureCount(), 3);  // the nameless material keeps its slot
  EXPECT_STREQ(t->textures[2].fileName, "");
  EXPECT_EQ(t->selectedTexture, 1);
  const std::pair<int, float> expected[] = {{2, 1.5f}, {0, -1}, {0, 0}, {1, 4}, {1, 0}, {1, 0}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(t->cells[i].textureIndex, expected[i].first) << i;
    EXPECT_FLOAT_EQ(t->cells[i].height, expected[i].second) << i;
  }
  EXPECT_FLOAT_EQ(t->Cell(2, 1).x, 2);  // positions from the grid formula
  Terrain* bare = Load("<sizeX val=\"4\"/><sizeZ val=\"2\"/><NumX val=\"3\"/><NumZ val=\"2\"/>");
  EXPECT_EQ(bare->selectedTexture, -1);
}

TEST_F(TerrainNode, SavingWritesMaterialsGridCellsAndFogInOrder) {
  Terrain* t = Load("<Material><TexName val=\"grass.png\"/></Material><sizeX val=\"4\"/><sizeZ val=\"2\"/>"
                    "<NumX val=\"2\"/><NumZ val=\"2\"/>" +
                    Cells({{1, 0.5f}, {0, 0}, {1, 0}, {1, 2}}) +
                    "<fgR1 val=\"0.25\"/><fgG1 val=\"0.5\"/><fgB1 val=\"1\"/><fgDistance val=\"80\"/>"
                    "<isFogged val=\"0\"/>");
  std::string text = scene.SaveSceneToText();
  const char* order[] = {"<Material>", "<TexName val=\"grass.png\">", "<sizeX val=\"4.000000\">",
                         "<sizeZ val=\"2.000000\">", "<NumX val=\"2\">", "<NumZ val=\"2\">", "<LandCell>",
                         "<TextIndex val=\"1\">", "<Height val=\"0.500000\">", "<fgR1 val=\"0.250000\">",
                         "<fgDistance val=\"80.000000\">", "<isFogged val=\"0\">"};
  size_t at = 0;
  for (const char* piece : order) {
    size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found;
  }
  EXPECT_EQ(text.find("Black.bmp"), std::string::npos);  // the base is never saved
  (void)t;
}

// [SECTION] Texture list

TEST_F(TerrainNode, DeletingTheSecondOfThreeTexturesShiftsTheLaterIndicesDown) {
  Terrain* t = New();
  ASSERT_TRUE(t->MakeGrid(3, 1, 4, 2));
  for (const char* name : {"one.png", "two.png", "three.png"}) ASSERT_TRUE(t->AddTexture(name));
  EXPECT_EQ(t->selectedTexture, 3);
  for (int c = 0; c < 4; ++c) t->Cell(c, 0).textureIndex = c, t->Cell(c, 1).textureIndex = c;
  t->selectedTexture = 2;
  t->DeleteTexture();
  ASSERT_EQ(t->TextureCount(), 3);
  EXPECT_STREQ(t->textures[1].fileName, "one.png");
  EXPECT_STREQ(t->textures[2].fileName, "three.png");
  const int expected[] = {0, 1, 1, 2};  // the base stays; 2 takes 1's texture, 3 the former third
  for (int c = 0; c < 4; ++c) EXPECT_EQ(t->Cell(c, 0).textureIndex, expected[c]) << c;
  EXPECT_EQ(t->selectedTexture, 1);
  t->DeleteTexture();
  EXPECT_EQ(t->selectedTexture, -1);
  t->DeleteTexture();  // no selection: nothing
  EXPECT_EQ(t->TextureCount(), 2);
  // Only the base left: deleting does nothing.
  t->selectedTexture = 1;
  t->DeleteTexture();
  t->selectedTexture = 1;
  t->DeleteTexture();
  EXPECT_EQ(t->TextureCount(), 1);
}

TEST_F(TerrainNode, AtMost35TextureIndicesExist) {
  Terrain* t = New();
  for (int i = 1; i < kTerrainLayerCount; ++i) ASSERT_TRUE(t->AddTexture("x.png")) << i;
  EXPECT_FALSE(t->AddTexture("x.png"));
  EXPECT_EQ(t->TextureCount(), kTerrainLayerCount);
}

// [SECTION] Brushes and strokes

TEST_F(TerrainNode, BrushesAreReadAsWeightThenFlagPairs) {
  Terrain* t = New();
  const std::string text = "2\n1\n1.0 1\n3\n0.5 0 1 1 0.5 0\n1 1 2 1 1 1\n0.5 0 1 1 0.25 1\n";
  ASSERT_TRUE(t->ParseBrushes(text.data(), text.size()));
  ASSERT_EQ(t->brushes.size(), 2u);
  EXPECT_EQ(t->brushes[1].size, 3);
  EXPECT_EQ(t->brushes[1].half, 1);
  EXPECT_FLOAT_EQ(t->brushes[1].elements[4].weight, 2);  // (1, 1) at 1 + 3 x 1
  EXPECT_EQ(t->brushes[1].elements[0].paintFlag, 0);
  EXPECT_EQ(t->brushes[1].elements[8].paintFlag, 1);
  for (const std::string bad : {"", "2\n1\n1.0 1\n", "1\n2\n1 1 1 1 1 1 1\n", "1\n100000\n", "x"}) {
    EXPECT_FALSE(t->ParseBrushes(bad.data(), bad.size())) << bad;
    EXPECT_TRUE(t->brushes.empty());
  }
}

TEST_F(TerrainNode, TheBrushFileIsReadAtInitFromTheEditorsDataAndAMissingOneLeavesNoBrushes) {
  // Outside the editor there is no editor data to read.
  Terrain* t = New();
  EXPECT_TRUE(t->brushes.empty());
  // A stroke without brushes selects nothing and changes nothing.
  t->SelectAround(3, 3);
  EXPECT_TRUE(t->selection.empty());
  t->toolMode = 0, t->strokeActive = true;
  scene.Update(1);
  for (const TerrainCell& cell : t->cells) EXPECT_EQ(cell.height, 0);

  const fs::path previous = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("ketra_terrain_brushes_" + std::to_string(getpid()));
  fs::create_directories(folder / "Data/Editor");
  {
    std::FILE* f = std::fopen((folder / "Data/Editor/Brushes.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("1 3 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n", f);
    std::fclose(f);
  }
  // The working folder's Data tree holds scenes, not the editor's files:
  // without the editor's data root its brush file is not read.
  fs::current_path(folder);
  Terrain* working = New();
  fs::current_path(previous);
  EXPECT_TRUE(working->brushes.empty());
  // The editor's data root is where the brushes come from, whatever the working folder.
  SceneServices& services = scene.Services();
  services.editorDataRoot = folder.string() + "/";
  Terrain* u = New();
  services.editorDataRoot = (folder / "nothing").string() + "/";
  Terrain* v = New();
  services.editorDataRoot.clear();
  fs::remove_all(folder);
  ASSERT_EQ(u->brushes.size(), 1u);
  EXPECT_EQ(u->brushes[0].size, 3);
  EXPECT_TRUE(v->brushes.empty());
}

TEST_F(TerrainNode, BrushesAtTheBorderSelectOnlyPointsInsideTheGrid) {
  Terrain* t = Grid(4, 3, [](int, int) { return 0.f; });
  TerrainBrush brush{3, 1, {}};
  for (int i = 0; i < 9; ++i) brush.elements.push_back({i % 2, float(i)});
  t->brushes = {brush};
  t->brushIndex = 0;
  struct Case {
    int c, r;
    size_t count;
  };
  for (const Case& k : {Case{0, 0, 4}, Case{3, 3, 4}, Case{0, 2, 6}, Case{1, 1, 9}, Case{3, 0, 4}}) {
    t->SelectAround(k.c, k.r);
    EXPECT_EQ(t->selection.size(), k.count) << k.c << "," << k.r;
    for (const TerrainSelected& s : t->selection) {
      EXPECT_TRUE(s.column >= 0 && s.column < 4 && s.row >= 0 && s.row < 4);
      // Each point carries its own element: (i, j) = (column - c + 1, row - r + 1).
      const int element = (s.column - k.c + 1) + 3 * (s.row - k.r + 1);
      EXPECT_FLOAT_EQ(s.weight, float(element));
    }
  }
  t->brushIndex = 4;  // past the list: nothing
  t->SelectAround(1, 1);
  EXPECT_TRUE(t->selection.empty());
}

TEST_F(TerrainNode, RaisingForOneSecondAddsOnePointTwoFiveWhateverTheFrameRate) {
  for (int frames : {1, 7, 64}) {
    Terrain* t = Grid(5, 4, [](int, int) { return 0.f; });
    t->brushes = {{1, 0, {{1, 1.f}}}};
    t->brushIndex = 0;
    t->SelectAround(2, 3);
    t->toolMode = 0;
    t->strokeActive = true;
    for (int i = 0; i < frames; ++i) scene.Update(1.f / float(frames));
    EXPECT_NEAR(t->Cell(2, 3).height, 1.25f, 1e-5) << frames;
    EXPECT_EQ(t->Cell(2, 2).height, 0);
    EXPECT_NEAR(t->HeightAt(t->Cell(2, 3).x, t->Cell(2, 3).z), 1.25f, 1e-5);  // geometry rebuilt
    t->toolMode = 1;
    scene.Update(0.5f);
    EXPECT_NEAR(t->Cell(2, 3).height, 0.625f, 1e-5);
    t->strokeActive = false;
    scene.Update(1);
    EXPECT_NEAR(t->Cell(2, 3).height, 0.625f, 1e-5);
  }
}

TEST_F(TerrainNode, PaintingWritesTheSelectedIndexWhereTheFlagIsSet) {
  Terrain* t = Grid(3, 2, [](int, int) { return 0.f; });
  t->brushes = {{3, 1, {{0, 1}, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {1, 1}, {0, 1}}}};
  t->brushIndex = 0;
  t->SelectAround(1, 1);
  t->toolMode = 2;
  t->strokeActive = true;
  scene.Update(0.1f);  // only the base: painting does nothing
  for (const TerrainCell& cell : t->cells) EXPECT_EQ(cell.textureIndex, 1);
  t->AddTexture("a.png");
  t->AddTexture("b.png");
  EXPECT_EQ(t->selectedTexture, 2);
  scene.Update(0.1f);
  const int expected[9] = {1, 2, 1, 2, 2, 2, 1, 2, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t->cells[size_t(i)].textureIndex, expected[i]) << i;
  EXPECT_GT(Solid(*t, 2) + Blend(*t, 2), 0);  // and the layers follow
}

}  // namespace
