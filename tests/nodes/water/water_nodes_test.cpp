// The sky and water types on a headless device: the sky box's sides, power
// and commands; the planar reflection seen in a FlatOcean (marked geometry
// mirrored, unmarked and underwater geometry not); the animated water; the
// Ocean's drift, commands and patches; ProjTexture decals; the Reflection
// modifier's list; and a steady water frame that allocates nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/allocation_counter.h"
#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "model/emd_data.h"
#include "nodes/all_types.h"
#include "nodes/water/flat_ocean.h"
#include "nodes/water/ocean.h"
#include "nodes/water/proj_texture.h"
#include "nodes/water/sky_box.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace fs = std::filesystem;

namespace {

// Viewport size shared by every test: Draw, ReadView, ScreenOf and the pixel indexing in the
// checks all assume this 128 x 96 frame.
constexpr uint32_t kW = 128, kH = 96;
// One device and its services for the whole suite: created in SetUpTestSuite, deleted in
// TearDownTestSuite. Each fixture's Scene reads its services when it is built, which works because
// gtest runs SetUpTestSuite before building any fixture. Only FlatOceanPlane runs without it.
HeadlessServices* gHeadless = nullptr;

// [SECTION] Files the tests draw with

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The folders under the temporary working folder do not exist on first write, so they are made
  // before the file goes in.
  fs::create_directories(fs::path(path).parent_path());
  std::string error;
  // A fatal assertion in a void helper returns only from the helper; the calling setup carries on.
  ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size(), 0644, &error)) << path << ": " << error;
}

void WriteColour(const std::string& path, uint32_t argb) {
  fs::create_directories(fs::path(path).parent_path());
  // A one-pixel image: every texture lookup gives exactly this colour, whatever the texture
  // coordinates, so tests can compare exact colours.
  ASSERT_TRUE(WritePng(path, &argb, 1, 1));
}

// A 2 x 2 quad facing -z around the origin, textured with texture.
void WriteQuadMesh(const std::string& path, const char* texture) {
  EmdFile file;
  EmdMaterial material;
  material.textures = {texture};
  file.materials.push_back(material);
  EmdObject object;
  object.name = "quad";
  EmdFaceGroup group;
  group.material = 0;
  // Each row is x, y, u, v. For example, (-1, -1) takes u = 0, v = 1. The indices 0, 1, 2, 2, 1, 3
  // below make two triangles from these four corners.
  const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
  for (const auto& c : corners) {
    EmdVertex v;
    v.position = {c[0], c[1], 0};
    v.normals.push_back({{0, 0, -1}, {}});
    v.channels.push_back({{c[2], c[3]}});
    object.vertices.push_back(v);
  }
  // Every face corner uses normal index 0 and, below, texture-coordinate index 0, one index per
  // corner for all six corners.
  for (int32_t i : {0, 1, 2, 2, 1, 3}) group.vertexIndices.push_back(i), group.normalIndices.push_back(0);
  group.texCoordIndices.resize(1);
  for (int i = 0; i < 6; ++i) group.texCoordIndices[0].push_back(0);
  object.faceGroups.push_back(group);
  file.objects.push_back(object);
  std::vector<uint8_t> bytes;
  std::string error;
  // The file is serialised into bytes first and only then written out, so a write error and a
  // format error are reported apart.
  ASSERT_TRUE(WriteEmd(file, bytes, error)) << error;
  WriteBytes(path, bytes);
}

void AddEffect(const std::string& file, const char* folder, bool model) {
  std::vector<uint8_t> text;
  // Effects are read from the source data folder by absolute path, not from the temporary working
  // folder the suite later moves into.
  ASSERT_TRUE(ReadWholeFile(std::string(KETRA_DATA_DIR) + "/" + file, text, nullptr)) << file;
  std::string name = fs::path(file).filename().string();
  // The registry takes the bare file name and, separately, the folder in backslash form.
  ASSERT_TRUE(gHeadless->services.effects.AddEffect(text.data(), text.size(), name, folder, model, true)) << file;
}

// [SECTION] Pixels

uint32_t Red(uint32_t c) { return (c >> 16) & 0xFF; }
// Channels of a 0xAARRGGBB pixel. Alpha is never read.
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }

// The qualified call reaches the pixels.h ReadView, which this local one of the same name hides.
std::vector<uint32_t> ReadView() { return ::ReadView(*gHeadless->device.Device(), kW, kH); }

// Where the current view shows world point p, in viewport pixels.
void ScreenOf(const Float3& p, int& x, int& y) {
  // Row-vector convention: world point times view times projection. Row 3 of the matrix holds the
  // translation, added as if w = 1.
  const Float4x4 m = MatrixMultiply(gHeadless->device.GetView(), gHeadless->device.GetProjection());
  float c[4];
  for (int k = 0; k < 4; ++k) c[k] = p.x * m.m[0][k] + p.y * m.m[1][k] + p.z * m.m[2][k] + m.m[3][k];
  // Clip space goes to pixels, with y flipped because row 0 is the top. Example: x/w = 0 gives x =
  // 64; y/w = 0.5 gives y = (0.5 - 0.25) x 96 = 24.
  x = int((c[0] / c[3] * 0.5f + 0.5f) * kW);
  y = int((0.5f - c[1] / c[3] * 0.5f) * kH);
}

// The mean colour of the 3 x 3 pixels around (x, y).
uint32_t Around(const std::vector<uint32_t>& pixels, int x, int y) {
  // The caller must keep (x, y) at least one pixel inside the view; nothing here clamps the 3 x 3
  // window.
  uint32_t r = 0, g = 0, b = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      uint32_t c = pixels[size_t(y + dy) * kW + size_t(x + dx)];
      r += Red(c), g += Green(c), b += Blue(c);
    }
  // The result has no alpha, so callers compare it with colours masked by 0xFFFFFF.
  return (r / 9) << 16 | (g / 9) << 8 | b / 9;
}

int CountDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  // Both vectors come from ReadView and have the same size. Alpha differences are not counted.
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

// [SECTION] Fixture

class WaterNodes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // All tests share this device. Each test still builds its own Scene as a fixture member.
    gHeadless = new HeadlessServices("water nodes test", kW, kH);
    ASSERT_TRUE(gHeadless->ready);
    // The sky and water effects, plus normalmapgen, are registered as non-model effects before any
    // scene loads them.
    for (const char* name : {"SkyBox", "FlatOcean", "Ocean", "normalmapgen"})
      AddEffect(std::string("Data/Shaders/") + name + ".fx", "Data\\Shaders\\", false);
    // The model effect behind the Single technique that Quad's material names.
    AddEffect("Data/Shaders/EMD/Single.fx", "Data\\Shaders\\EMD\\", true);
    std::vector<uint8_t> text;
    // KETRA_DATA_DIR is joined with the path by literal concatenation, so it must be a string
    // literal.
    ASSERT_TRUE(ReadWholeFile(KETRA_DATA_DIR "/Data/Shaders/EMD/Single.emt", text, nullptr));
    gHeadless->services.effects.Templates().Load(reinterpret_cast<const char*>(text.data()), text.size(),
                                                 "Single.emt", "Data\\Shaders\\EMD\\", false);

    // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array, not a
    // literal pointer.
    char folder[] = "/tmp/ketra_water_nodes_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    // From here on, the relative Data/... paths that scenes load textures and meshes from resolve
    // inside the temporary folder. previous_ is restored at teardown.
    fs::current_path(folder_);
    // Each sky side is one solid colour from kSideColours, so a single pixel tells which side is
    // showing.
    for (int side = 0; side < kSkyBoxSides; ++side)
      WriteColour("Data/Textures/SkyBox/side" + std::to_string(side) + ".png", kSideColours[side]);
    WriteColour("Data/Meshes/red.png", 0xFFFF0000u);
    WriteColour("Data/Meshes/green.png", 0xFF00FF00u);
    WriteColour("Data/Meshes/blue.png", 0xFF0000FFu);
    WriteColour("Data/Textures/Decals/decal.png", 0xFFFFFF00u);
    // Each mesh names its texture by bare file name; the texture sits beside the mesh in
    // Data/Meshes.
    WriteQuadMesh("Data/Meshes/red.emd", "red.png");
    WriteQuadMesh("Data/Meshes/green.emd", "green.png");
    WriteQuadMesh("Data/Meshes/blue.emd", "blue.png");
  }
  static void TearDownTestSuite() {
    // The device goes first, then the working folder is restored before the temporary folder is
    // removed.
    delete gHeadless;
    gHeadless = nullptr;
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  void SetUp() override {
    // Every test starts from a fresh scene and the same camera: 60-degree perspective, near 0.1,
    // far 300, eye at (0, 3, -10) looking at the origin.
    scene_.Initialise();
    RenderDevice& device = gHeadless->device;
    device.Present();
    device.SetViewport(0, 0, kW, kH);
    device.SetWorld(kIdentity4x4);
    device.SetPerspective(60, 0.1f, 300);
    Look({0, 3, -10}, {0, 0, 0});
  }
  void TearDown() override { gHeadless->device.Present(); }

  static void Look(const Float3& eye, const Float3& at, const Float3& up = {0, 1, 0}) {
    gHeadless->device.LookAt(eye, at, up);
  }
  // Draw clears to opaque black at depth 1, so any pixel nothing reaches reads 0 in RGB. This is
  // the basis of the "lit" and "not mirrored" checks.
  std::vector<uint32_t> Draw() {
    GpuDevice& d = *gHeadless->device.Device();
    gHeadless->device.SetViewport(0, 0, kW, kH);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene_.Render(false);
    d.EndScene();
    return ReadView();
  }
  void Load(const std::string& objects) {
    // Wraps the node fragments in the smallest scene document the loader accepts.
    std::string text = "<?xml version=\"1.0\"?><Scene><SceneObjects>" + objects + "</SceneObjects></Scene>";
    SceneLoadReport report;
    ASSERT_EQ(scene_.LoadSceneFromText(text.data(), text.size(), &report), kSceneLoaded);
    // On failure this prints the type name of the first reported issue.
    ASSERT_TRUE(report.issues.empty()) << report.issues[0].typeName;
  }
  // A 2-unit quad model centred at (x, y, 0), with the Reflection modifier when marked.
  static std::string Quad(const char* name, const char* mesh, float x, float y, bool marked) {
    // snprintf truncates anything past 1024 bytes rather than overrunning the buffer.
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<Node><Name val=\"%s\"/><Type val=\"Model\"/><Properties><x val=\"%f\"/><y val=\"%f\"/>"
                  "<z val=\"0\"/><sx val=\"2\"/><FileName val=\"%s\"/><material><Techique val=\"Single\"/>"
                  "</material></Properties>%s</Node>",
                  name, x, y, mesh, marked ? "<GFX><Type val=\"Reflection\"/><Properties/></GFX>" : "");
    return text;
  }
  template <class T>
  T* Find(const char* name) {
    // Null when no node has the name or the node is of another type.
    return dynamic_cast<T*>(scene_.FindNodeByName(name));
  }
  static CommandParams Params(std::vector<const char*> texts) {
    CommandParams params;
    // Copies into fixed slots. The caller must not pass more texts than params.p has slots, nor a
    // text longer than a slot.
    for (size_t i = 0; i < texts.size(); ++i) std::strcpy(params.p[i], texts[i]);
    return params;
  }

  // Indexed like SkyBox's sides. The first test's table gives side 0 at +z, 1 at -z, 2 at +x, 3 at
  // -x, 4 at +y and 5 at -y.
  static constexpr uint32_t kSideColours[kSkyBoxSides] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                          0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
  static inline fs::path folder_, previous_;
  // Built with every program type and the suite's shared services.
  Scene scene_{ProgramTypes(), gHeadless->services};
};

// std::to_string writes six decimals, so 0.5 becomes "0.500000" in the XML.
std::string SkyBoxNode(int sides, float power = 1) {
  std::string text = "<Node><Name val=\"sky\"/><Type val=\"SkyBox\"/><Properties><power val=\"" +
                     std::to_string(power) + "\"/>";
  // Sides are numbered from 0; passing fewer than six leaves the later ones unset.
  for (int i = 0; i < sides; ++i) text += "<Side val=\"side" + std::to_string(i) + ".png\"/>";
  return text + "</Properties></Node>";
}

// [SECTION] SkyBox

TEST_F(WaterNodes, SkyBoxShowsEachSideWhereItsTableSaysItIs) {
  Load(SkyBoxNode(6));
  const struct {
    Float3 direction, up;
    int side;
  } cases[] = {{{0, 0, 1}, {0, 1, 0}, 0},  {{0, 0, -1}, {0, 1, 0}, 1}, {{1, 0, 0}, {0, 1, 0}, 2},
               {{-1, 0, 0}, {0, 1, 0}, 3}, {{0, 1, 0}, {0, 0, 1}, 4},  {{0, -1, 0}, {0, 0, 1}, 5}};
  for (const auto& c : cases) {
    // Far from the origin: the box follows the viewer.
    const Float3 eye{500, 40, -300};
    // Aims at a point one unit along the direction. Straight up and straight down use +z as the up
    // vector, since +y would be parallel to the view.
    Look(eye, eye + c.direction, c.up);
    std::vector<uint32_t> pixels = Draw();
    // The centre pixel lies along the view direction, so it shows that side's colour alone.
    EXPECT_EQ(pixels[size_t(kH / 2) * kW + kW / 2] & 0xFFFFFF, kSideColours[c.side] & 0xFFFFFF)
        << SkyBox::kSideNames[c.side];
  }
}

TEST_F(WaterNodes, SkyBoxBelowFullPowerBlendsOverWhatIsBehind) {
  Load(SkyBoxNode(6, 0.5f));
  auto* sky = Find<SkyBox>("sky");
  ASSERT_NE(sky, nullptr);
  // From the origin along +z, the centre shows side 0, which is red.
  Look({0, 0, 0}, {0, 0, 1});
  uint32_t centre = Draw()[size_t(kH / 2) * kW + kW / 2];
  EXPECT_NEAR(int(Red(centre)), 128, 3);  // the red front side at half power over black
  EXPECT_EQ(Green(centre), 0u);
  const struct {
    float power;
    const char* technique;
  } techniques[] = {{1.0f, "SkyBox"}, {0.999f, "SkyBoxBlend"}, {0.f, "SkyBoxBlend"}};
  for (const auto& t : techniques) {
    sky->power = t.power;
    EXPECT_STREQ(sky->Technique(), t.technique) << t.power;
  }
}

TEST_F(WaterNodes, SkyBoxPowerFadesOnCommandsWhilePlaying) {
  Load(SkyBoxNode(6));
  auto* sky = Find<SkyBox>("sky");
  scene_.StartPlaying();
  // Target 0.2 over 2 seconds. After 1 s (64 steps of 1/64) it is halfway from 1: 0.6. After 2 s
  // more it has stopped at 0.2.
  sky->HandleCommand("setPower", 2, Params({"0.2", "2"}));
  for (int i = 0; i < 64; ++i) scene_.Update(1.0f / 64);
  EXPECT_NEAR(sky->power, 0.6f, 1e-4f);
  for (int i = 0; i < 128; ++i) scene_.Update(1.0f / 64);
  EXPECT_FLOAT_EQ(sky->power, 0.2f);
  sky->HandleCommand("appear", 1, Params({"0"}));  // no time: one unit per second
  // From 0.2, rising one unit per second for 0.5 s gives 0.7.
  scene_.Update(0.5f);
  EXPECT_NEAR(sky->power, 0.7f, 1e-5f);
  // Too few parameters change nothing.
  sky->HandleCommand("setPower", 1, Params({"0"}));
  sky->HandleCommand("vanish", 0, Params({}));
  // Another 0.25 s at one unit per second takes 0.7 to 0.95; the short setPower did not interrupt
  // that.
  scene_.Update(0.25f);
  EXPECT_NEAR(sky->power, 0.95f, 1e-5f);
  scene_.StopPlaying();
  // StopPlaying puts back the power the scene loaded with: 1.
  EXPECT_FLOAT_EQ(sky->power, 1.0f);
}

TEST_F(WaterNodes, SkyBoxReadsSidesInOrderAndWritesAllSix) {
  Load(SkyBoxNode(4));
  auto* sky = Find<SkyBox>("sky");
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(sky->sideFiles[side], "side" + std::to_string(side) + ".png");
    // The four given sides have loaded textures.
    EXPECT_TRUE(gHeadless->services.textures.IsLoaded(sky->sides[side].index));
  }
  // Unset sides have an empty file name and texture index -1.
  EXPECT_STREQ(sky->sideFiles[4], "");
  EXPECT_EQ(sky->sides[5].index, -1);
  std::string saved = scene_.SaveSceneToText();
  // Saving writes all six Side elements, with empty values for missing sides, in the serializer's
  // exact indentation.
  const std::string expected =
      "          <Side val=\"side3.png\">\n</Side>\n          <Side val=\"\">\n</Side>\n"
      "          <Side val=\"\">\n</Side>\n        </Properties>\n";
  EXPECT_NE(saved.find(expected), std::string::npos) << saved;
  // The scene index lists nodes by type name; exactly one sky box is loaded.
  const std::vector<SceneNode*>* list = scene_.Index().Find("SkyBox");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 1u);
}

// [SECTION] The planar reflection in the flat water

// A red quad marked "Reflection" stands on the water, a green one beside it
// is not marked, a blue marked one lies under the water. The water is calm
// and, by its fresnel factor, a full mirror.
class Reflections : public WaterNodes {
 protected:
  void SetUp() override {
    WaterNodes::SetUp();
    // Red at height 1.5 and blue at -1.5, so the mirror places red's image at -1.5 and blue's at
    // +1.5.
    Load(Quad("red", "red.emd", 0, 1.5f, true) + Quad("green", "green.emd", 3.5f, 1.5f, false) +
         Quad("blue", "blue.emd", -3.5f, -1.5f, true) +
         "<Node><Name val=\"sea\"/><Type val=\"FlatOcean\"/><Properties>"
         "<Water_color_R val=\"0.2\"/><Water_color_G val=\"0.2\"/><Water_color_B val=\"0.2\"/>"
         "<bump_scale val=\"0\"/><freshnelK val=\"50\"/></Properties></Node>");
    scene_.Update(0);
  }
};

TEST_F(Reflections, MarkedGeometryShowsMirroredInTheWater) {
  std::vector<uint32_t> pixels = Draw();
  int x, y;
  ScreenOf({0, 1.5f, 0}, x, y);
  uint32_t above = Around(pixels, x, y);
  EXPECT_GT(Red(above), 200u) << std::hex << above;  // the quad itself
  // The mirror image of the red quad's centre (0, 1.5, 0).
  ScreenOf({0, -1.5f, 0}, x, y);
  uint32_t mirrored = Around(pixels, x, y);
  EXPECT_GT(Red(mirrored), 150u) << std::hex << mirrored;
  EXPECT_LT(Green(mirrored) + Blue(mirrored), 80u) << std::hex << mirrored;
  // The mirror image keeps its side: the quad's left edge stays left.
  ScreenOf({-1.6f, -1.5f, 0}, x, y);
  EXPECT_LT(Red(Around(pixels, x, y)), 100u);
}

TEST_F(Reflections, UnmarkedGeometryIsNotMirrored) {
  std::vector<uint32_t> pixels = Draw();
  int x, y;
  ScreenOf({3.5f, 1.5f, 0}, x, y);
  // The green quad itself shows; below it, the water holds no green.
  EXPECT_GT(Green(Around(pixels, x, y)), 200u);
  ScreenOf({3.5f, -1.5f, 0}, x, y);
  EXPECT_LT(Green(Around(pixels, x, y)), 60u);
}

TEST_F(Reflections, NothingUnderTheWaterReachesTheMirror) {
  std::vector<uint32_t> pixels = Draw();
  int x, y;
  // Unclipped, the blue quad under the water would show where its mirror
  // image (above the water) is seen.
  ScreenOf({-3.5f, 1.5f, 0}, x, y);
  EXPECT_LT(Blue(Around(pixels, x, y)), 60u) << std::hex << Around(pixels, x, y);
  // And the water hides the quad itself.
  ScreenOf({-3.5f, -1.5f, 0}, x, y);
  EXPECT_LT(Blue(Around(pixels, x, y)), 60u);
  // Lifted out of the water it is mirrored like the red one.
  auto* blue = Find<SceneNode>("blue");
  // Raised to 1.5, the same height as the red quad, so its image should fall at -1.5.
  blue->SetPosition(-3.5f, 1.5f, 0);
  scene_.Update(0);
  pixels = Draw();
  ScreenOf({-3.5f, -1.5f, 0}, x, y);
  EXPECT_GT(Blue(Around(pixels, x, y)), 150u) << std::hex << Around(pixels, x, y);
}

TEST_F(Reflections, RemovingTheModifierTakesTheNodeOutOfTheMirror) {
  auto* red = Find<SceneNode>("red");
  ASSERT_EQ(red->modifiers.size(), 1u);
  GfxModifier* reflection = red->modifiers[0];
  // The modifier is released while still attached, the list is cleared so the node keeps no
  // pointer to it, and only then is it deleted.
  reflection->Release();
  red->modifiers.clear();
  delete reflection;
  // The ReflectedGeometry list is what the mirror draws; the node must have left it.
  const std::vector<SceneNode*>* list = scene_.Index().Find("ReflectedGeometry");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::count(list->begin(), list->end(), red), 0);
  std::vector<uint32_t> pixels = Draw();
  int x, y;
  ScreenOf({0, -1.5f, 0}, x, y);
  // Where the red image was, the water now shows no red.
  EXPECT_LT(Red(Around(pixels, x, y)), 100u);
}

TEST_F(Reflections, TheWaterMovesBetweenFrames) {
  auto* sea = Find<FlatOcean>("sea");
  // A bump scale of 1 brings back the waves, and a low fresnel factor lets the water colour
  // through. The camera looks further out over the water.
  sea->bump_scale = 1;
  sea->Water_color = {0.1f, 0.4f, 0.6f, 1};
  sea->freshnelK = 0.5f;
  Look({0, 4, -10}, {0, 0, 8});
  std::vector<uint32_t> first = Draw();
  scene_.Update(0.3f);
  std::vector<uint32_t> second = Draw();
  // More than 5% of the frame must change: 128 x 96 / 20 = 614 pixels.
  EXPECT_GT(CountDifferent(first, second), int(kW * kH / 20));
}

// Under a sky box the water mirrors the sky: looking down at it steeply
// shows the box's top (the sky above), not its bottom.
TEST_F(WaterNodes, TheWaterMirrorsTheSkyBox) {
  Load(SkyBoxNode(6) +
       "<Node><Name val=\"sea\"/><Type val=\"FlatOcean\"/><Properties><bump_scale val=\"0\"/>"
       "<freshnelK val=\"50\"/></Properties></Node>");
  scene_.Update(0);
  // Looks down steeply at the water in front of the eye.
  Look({0, 3, -10}, {0, 0, -4});
  std::vector<uint32_t> pixels = Draw();
  int x, y;
  // 41 degrees down from the eye: mirrored, the ray climbs to the box's top
  // (y = 750) before it reaches a side (1000 away).
  ScreenOf({0, 0, -6.5f}, x, y);
  // The point must be on screen with room for Around's 3 x 3 window.
  ASSERT_LT(y, int(kH) - 2);
  // The mean must exactly equal the top side's colour, so no other side or water colour is mixed
  // in.
  EXPECT_EQ(Around(pixels, x, y), kSideColours[4] & 0xFFFFFF) << std::hex << Around(pixels, x, y);
}

TEST(FlatOceanPlane, FollowsTheViewerInStepsOf512) {
  const struct {
    float camera, origin;
  } cases[] = {{0, -3584}, {511, -3584}, {600, 512 - 3584}, {-100, -3584}, {-600, -512 - 3584}};
  for (const auto& c : cases) {
    float x, z;
    FlatOcean::PlaneOrigin(c.camera, -c.camera, x, z);
    EXPECT_FLOAT_EQ(x, c.origin) << c.camera;
    // z takes camera -c. Its origin is the mirror of x's case: -origin - 7168. For 600, z gets
    // -600, and 3072 - 7168 = -4096 = -512 - 3584.
    EXPECT_FLOAT_EQ(z, c.camera == 0 ? -3584 : -c.origin - 7168) << c.camera;
  }
}

// [SECTION] Ocean

std::string OceanNode(const std::string& properties = "", const std::string& gfx = "") {
  return "<Node><Name val=\"ocean\"/><Type val=\"Ocean\"/><Properties>" + properties + "</Properties>" + gfx +
         "</Node>";
}

TEST_F(WaterNodes, OceanDriftsAndWrapsEvery128Units) {
  // The offset moves 3 units per second along -x and stays within 0 to 128.
  Load(OceanNode());
  auto* ocean = Find<Ocean>("ocean");
  ASSERT_NE(ocean, nullptr);
  EXPECT_FLOAT_EQ(ocean->deltaX, -3);
  scene_.Update(1);
  EXPECT_FLOAT_EQ(ocean->offX, 125);  // 3 along -x, wrapped
  for (int i = 0; i < 42; ++i) scene_.Update(1);
  // After 43 s the offset is 0 - 129 = -129. Wrapped twice by 128, that is 127.
  EXPECT_FLOAT_EQ(ocean->offX, 128 - 3 * 43 + 128);
  EXPECT_FLOAT_EQ(ocean->offZ, 0);
}

TEST_F(WaterNodes, OceanCommandsFadeTheirValuesWhilePlaying) {
  Load(OceanNode());
  auto* ocean = Find<Ocean>("ocean");
  scene_.StartPlaying();
  // Both reflection values reach their targets within the 1-second time given.
  ocean->HandleCommand("setRefl", 3, Params({"0.5", "2", "1"}));
  // A 2-second fade watched for 1 s: Height goes from its loaded 0.25 halfway to 1.25, giving
  // 0.75.
  ocean->HandleCommand("setWave", 4, Params({"1.25", "2", "0", "2"}));
  // 255 maps to 1.0. Red starts at 11/255, and at half time it is halfway there.
  ocean->HandleCommand("setWtColor", 4, Params({"255", "0", "51", "2"}));
  // Too few parameters: ignored.
  ocean->HandleCommand("setDir", 2, Params({"5", "5"}));
  ocean->HandleCommand("setEnvColor", 3, Params({"0", "0", "0"}));
  // 64 steps of 1/64 make exactly one second.
  for (int i = 0; i < 64; ++i) scene_.Update(1.0f / 64);
  EXPECT_FLOAT_EQ(ocean->penaPow, 0.5f);
  EXPECT_FLOAT_EQ(ocean->refPow, 2.0f);
  EXPECT_NEAR(ocean->Height, 0.75f, 1e-4f);
  EXPECT_NEAR(ocean->scale, 1.5f, 1e-4f);
  EXPECT_NEAR(ocean->Chopy, 0.2f, 1e-4f);
  EXPECT_NEAR(ocean->Water_color.r, (11 / 255.f + 1) / 2, 1e-4f);  // half way in half its time
  EXPECT_FLOAT_EQ(ocean->deltaX, -3);
  // The short setDir and setEnvColor left drift and environment colour at their loaded values.
  EXPECT_FLOAT_EQ(ocean->Env_color.r, 107 / 255.f);
  // StopPlaying restores every value the scene loaded with.
  scene_.StopPlaying();
  EXPECT_FLOAT_EQ(ocean->penaPow, 0.15f);
  EXPECT_FLOAT_EQ(ocean->Height, 0.25f);
  EXPECT_FLOAT_EQ(ocean->Water_color.r, 11 / 255.f);
}

TEST_F(WaterNodes, OceanTileOriginStepsOnePatchWhenTheViewerCrosses128) {
  // Snaps toward zero in steps of 128, then subtracts 64: 127.9 gives -64, 128.1 gives 64, and
  // -128.1 gives -128 - 64 = -192.
  EXPECT_FLOAT_EQ(Ocean::TileOrigin(127.9f), -64);
  EXPECT_FLOAT_EQ(Ocean::TileOrigin(128.1f), 64);
  EXPECT_FLOAT_EQ(Ocean::TileOrigin(-127.9f), -64);
  EXPECT_FLOAT_EQ(Ocean::TileOrigin(-128.1f), -192);
  // No seam: the patch grid is the same on both sides, shifted by one patch.
  Load(OceanNode());
  auto* ocean = Find<Ocean>("ocean");
  // A patch at offset -128 from the new origin 64 must land exactly where offset 0 from -64 did.
  Float4x4 a = ocean->PatchMatrix(0, 0, Ocean::TileOrigin(127.9f), 0);
  Float4x4 b = ocean->PatchMatrix(-128, 0, Ocean::TileOrigin(128.1f), 0);
  EXPECT_FLOAT_EQ(a.m[3][0], b.m[3][0]);
}

TEST_F(WaterNodes, OceanDrawsOnlyPatchesInViewAndWavesMove) {
  // With waves one unit high and lowered by one, the sea fills the lower part of a view that looks
  // down.
  Load(OceanNode("<Height val=\"1\"/><OffsetY val=\"-1\"/>"));
  auto* ocean = Find<Ocean>("ocean");
  Look({0, 6, -10}, {0, -1, 20});
  scene_.Update(0.1f);
  std::vector<uint32_t> first = Draw();
  // Some patches are culled and some are drawn.
  EXPECT_GT(ocean->patchesDrawn, 0);
  EXPECT_LT(ocean->patchesDrawn, 196);
  int lit = 0;
  for (uint32_t c : first) lit += (c & 0xFFFFFF) != 0;
  EXPECT_GT(lit, int(kW * kH / 3));  // the lower part of the view is sea
  scene_.Update(0.4f);
  std::vector<uint32_t> second = Draw();
  EXPECT_GT(CountDifferent(first, second), int(kW * kH / 20));
}

TEST_F(WaterNodes, ProjTextureKeepsItsValuesAndDrawsItsDecalOnTheWaves) {
  const std::string gfx =
      "<GFX><Type val=\"ProjTexture\"/><Properties>"
      "<first_layer_name val=\"decal.png\"/><first_layer_path val=\"Data/Textures/Decals/\"/>"
      "<second_layer_name val=\"decal.png\"/><second_layer_path val=\"Data/Textures/Decals/\"/>"
      "<use_secondLayer val=\"0\"/><x val=\"0\"/><z val=\"2\"/><size val=\"6\"/><angle val=\"0.5\"/>"
      "<sec_layer_tile val=\"2\"/><use_secondLayer val=\"0\"/></Properties></GFX>";
  // Height 0 keeps the water flat, so the decal lies in the plane y = 0.
  Load(OceanNode("<Height val=\"0\"/>", gfx));
  auto* ocean = Find<Ocean>("ocean");
  ASSERT_EQ(ocean->modifiers.size(), 1u);
  auto* decal = dynamic_cast<ProjTexture*>(ocean->modifiers[0]);
  ASSERT_NE(decal, nullptr);
  EXPECT_FLOAT_EQ(decal->z, 2);
  EXPECT_FLOAT_EQ(decal->size, 6);
  EXPECT_FLOAT_EQ(decal->angle, 0.5f);
  EXPECT_FLOAT_EQ(decal->sec_layer_tile, 2);
  EXPECT_TRUE(gHeadless->services.textures.IsLoaded(decal->firstLayer.index));
  std::string saved = scene_.SaveSceneToText();
  // Both use_secondLayer entries survive saving: the first before x, the last after
  // sec_layer_tile.
  size_t first = saved.find("<use_secondLayer"), last = saved.rfind("<use_secondLayer");
  EXPECT_LT(first, saved.find("<x val"));
  EXPECT_GT(last, saved.find("<sec_layer_tile"));

  // Looks down at the decal's centre (0, 0, 2).
  Look({0, 8, -6}, {0, 0, 2});
  scene_.Update(0);
  std::vector<uint32_t> pixels = Draw();
  EXPECT_EQ(decal->patchesDrawn, 4);
  int x, y;
  ScreenOf({0, 0, 2}, x, y);
  uint32_t centre = Around(pixels, x, y);
  // The decal is yellow (0xFFFF00), so both red and green stay high at its centre.
  EXPECT_GT(Red(centre), 200u) << std::hex << centre;
  EXPECT_GT(Green(centre), 200u) << std::hex << centre;
  ScreenOf({6, 0, 2}, x, y);  // outside the decal: water
  EXPECT_LT(Red(Around(pixels, x, y)), 150u);
}

// [SECTION] Steady frames

TEST_F(WaterNodes, ASteadyWaterFrameAllocatesNothing) {
  // Every water type, plus a reflected quad, is drawn each frame.
  Load(SkyBoxNode(6) + Quad("red", "red.emd", 0, 1.5f, true) + OceanNode() +
       "<Node><Name val=\"flat\"/><Type val=\"FlatOcean\"/><Properties/></Node>");
  // Three warm-up frames first, so any allocation made on first use happens before counting
  // starts.
  for (int i = 0; i < 3; ++i) {
    scene_.Update(1.0f / 30);
    Draw();
  }
  const long before = AllocationCount();
  // Draw's steps are repeated without ReadView, because ReadView returns a new vector and would
  // itself count as an allocation.
  for (int i = 0; i < 3; ++i) {
    scene_.Update(1.0f / 30);
    GpuDevice& d = *gHeadless->device.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene_.Render(false);
    d.EndScene();
  }
  EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
