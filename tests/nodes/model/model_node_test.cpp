// The Model node on a headless device: fades and commands, light batches
// (techniques and the lights of each batch), sub-materials, scene-file round
// trips, animation events turned into scene commands, and pictures of a lit
// textured model and of a skinned model posed by an animation, compared with
// reference images under tests/data/model_node.
//
// Reference images: run with KETRA_UPDATE_REFERENCES=1 to rewrite them from
// the current drawing (then look at them before committing).
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "../../support/tool_runner.h"
#include "model/anim_controller.h"
#include "model/emd_cache.h"
#include "model/emd_data.h"
#include "nodes/all_types.h"
#include "nodes/model/model.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "nodes/logic/attach_gfx.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace fs = std::filesystem;

namespace {

// The device's back buffer is at least 640 x 480; the tests draw into a
// viewport of the same 4:3 shape in its top-left corner.
constexpr uint32_t kW = 128, kH = 96;

// [SECTION] Files the tests write: meshes, a texture, an animation.

// A vertex with one normal and one texture coordinate pair.
EmdVertex Vertex(float x, float y, float z, Float3 normal, float u, float v,
                 std::vector<EmdInfluence> influences = {}) {
  EmdVertex vertex;
  vertex.position = {x, y, z};
  vertex.influences = influences;
  vertex.normals.push_back({normal, influences});
  vertex.channels.push_back({{u, v}});
  return vertex;
}

// Appends a quad (two triangles) of the four last vertices, all using their
// first normal and texture pair; corners in order bottom-left, top-left,
// bottom-right, top-right.
void AddQuad(EmdObject& object, EmdFaceGroup& group) {
  int32_t b = int32_t(object.vertices.size()) - 4;
  for (int32_t i : {b, b + 1, b + 2, b + 2, b + 1, b + 3}) {
    group.vertexIndices.push_back(i);
    group.normalIndices.push_back(0);
  }
  group.texCoordIndices.resize(1);
  for (int i = 0; i < 6; ++i) group.texCoordIndices[0].push_back(0);
}

// Quads side by side along x (each 1 wide, 2 high), one material each, all
// facing -z. Each material names the texture given.
EmdFile StripOfQuads(int count, const char* texture) {
  EmdFile file;
  EmdObject object;
  object.name = "quads";
  const float left = -0.5f * float(count);
  for (int i = 0; i < count; ++i) {
    EmdMaterial material;
    material.textures = {texture};
    file.materials.push_back(material);
    float x0 = left + float(i), x1 = x0 + 1;
    const Float3 n{0, 0, -1};
    object.vertices.push_back(Vertex(x0, -1, 0, n, 0, 1));
    object.vertices.push_back(Vertex(x0, 1, 0, n, 0, 0));
    object.vertices.push_back(Vertex(x1, -1, 0, n, 1, 1));
    object.vertices.push_back(Vertex(x1, 1, 0, n, 1, 0));
    EmdFaceGroup group;
    group.material = i;
    AddQuad(object, group);
    object.faceGroups.push_back(group);
  }
  file.objects.push_back(object);
  return file;
}

// A roof seen from the front: two faces meeting at x = 0, turned 45 degrees
// left and right, with a checked texture across both.
EmdFile Roof() {
  EmdFile file;
  EmdMaterial material;
  material.textures = {"checker.png"};
  file.materials.push_back(material);
  EmdObject object;
  object.name = "roof";
  const float s = std::sqrt(0.5f);
  const Float3 leftNormal{-s, 0, -s}, rightNormal{s, 0, -s};
  EmdFaceGroup group;
  group.material = 0;
  object.vertices.push_back(Vertex(-1, -1, 1, leftNormal, 0, 1));
  object.vertices.push_back(Vertex(-1, 1, 1, leftNormal, 0, 0));
  object.vertices.push_back(Vertex(0, -1, 0, leftNormal, 0.5f, 1));
  object.vertices.push_back(Vertex(0, 1, 0, leftNormal, 0.5f, 0));
  AddQuad(object, group);
  object.vertices.push_back(Vertex(0, -1, 0, rightNormal, 0.5f, 1));
  object.vertices.push_back(Vertex(0, 1, 0, rightNormal, 0.5f, 0));
  object.vertices.push_back(Vertex(1, -1, 1, rightNormal, 1, 1));
  object.vertices.push_back(Vertex(1, 1, 1, rightNormal, 1, 0));
  AddQuad(object, group);
  object.faceGroups.push_back(group);
  file.objects.push_back(object);
  return file;
}

// An upright arm of two segments (y 0..1 on bone "upper"'s parent "lower",
// y 1..2 on "upper"), 0.5 wide; the middle row is shared half and half.
EmdFile Arm() {
  EmdFile file;
  EmdMaterial material;
  material.textures = {"white.png"};
  file.materials.push_back(material);
  EmdBone lower, upper;
  lower.name = "lower";
  upper.name = "upper";
  upper.parent = 0;
  upper.position = {0, 1, 0};
  file.bones = {lower, upper};
  EmdLocator tip;
  tip.name = "Tip";
  tip.bone = 1;
  tip.position = {0, 2, 0};
  file.locators = {tip};
  EmdObject object;
  object.name = "arm";
  const Float3 n{0, 0, -1};
  const std::vector<EmdInfluence> rows[3] = {{{0, 1.f}}, {{0, 0.5f}, {1, 0.5f}}, {{1, 1.f}}};
  EmdFaceGroup group;
  group.material = 0;
  for (int segment = 0; segment < 2; ++segment) {
    float y0 = float(segment), y1 = y0 + 1;
    object.vertices.push_back(Vertex(-0.25f, y0, 0, n, 0, 1, rows[segment]));
    object.vertices.push_back(Vertex(-0.25f, y1, 0, n, 0, 0, rows[segment + 1]));
    object.vertices.push_back(Vertex(0.25f, y0, 0, n, 1, 1, rows[segment]));
    object.vertices.push_back(Vertex(0.25f, y1, 0, n, 1, 0, rows[segment + 1]));
    AddQuad(object, group);
  }
  object.faceGroups.push_back(group);
  file.objects.push_back(object);
  return file;
}

// The arm's animation: "upper" turns about z from 0 to 90 degrees in 1 s
// around its joint at (0, 1, 0); "lower" stays.
EsaData ArmBend() {
  EsaData data;
  data.lengthMs = 1000;
  data.keyStepMs = 1000;
  EsaBone lower, upper;
  std::strcpy(lower.name, "lower");
  std::strcpy(upper.name, "upper");
  upper.parent = 0;
  for (int32_t t : {0, 1000}) {
    lower.positions.push_back({t, {0, 0, 0}});
    lower.rotations.push_back({t, {}});
    upper.positions.push_back({t, {0, 1, 0}});
    float half = t == 0 ? 0.f : float(M_PI) / 4;  // half of 0 or 90 degrees
    upper.rotations.push_back({t, {0, 0, std::sin(half), std::cos(half)}});
  }
  data.bones = {lower, upper};
  return data;
}

// One node playing the bend once, with an event at 0.5 s that hides the
// node named "Target", and a link "Rest" to a second node.
AnimGraph ArmGraph() {
  AnimGraph graph;
  std::strcpy(graph.startNode, "Bend");
  AnimNode bend;
  std::strcpy(bend.name, "Bend");
  bend.sequence = 0;
  AnimLink rest;
  std::strcpy(rest.command, "Rest");
  std::strcpy(rest.target, "Still");
  rest.blendTime = 0;
  bend.links.push_back(rest);
  bend.defLink = -1;
  AnimEvent hide;
  hide.time = 0.5f;
  std::strcpy(hide.sink, "command");
  std::strcpy(hide.params.p[0], "Target");
  std::strcpy(hide.params.p[1], "Hide");
  bend.events.push_back(hide);
  AnimNode still;
  std::strcpy(still.name, "Still");
  still.sequence = 0;
  graph.nodes = {bend, still};
  AnimSequenceFile sequence;
  std::strcpy(sequence.path, "Data/Anims/");
  std::strcpy(sequence.name, "bend.ESA");
  graph.sequences = {sequence};
  return graph;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size(), 0644, &error)) << path << ": " << error;
}

void WriteMesh(const std::string& path, const EmdFile& file) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteEmd(file, bytes, error)) << error;
  WriteFile(path, bytes);
}

// [SECTION] What the node draws.

struct Recorded {
  std::string technique;
  bool onlyMaterial;
  int material;
  std::vector<float> dirColor, ptColor;  // the arrays as set for this draw
  float modelColor[4];
};

// The suite's device and the services its scenes draw with.
HeadlessServices* gHeadless = nullptr;

std::vector<float> Floats(const EffectRef& effect, const char* name) {
  std::vector<float> out;
  if (const std::vector<uint32_t>* values = gHeadless->services.effects.Values(effect, name))
    for (uint32_t bits : *values) {
      float f;
      std::memcpy(&f, &bits, 4);
      out.push_back(f);
    }
  return out;
}

void Record(const Model&, const ModelDraw& draw, void* context) {
  Recorded r{draw.technique, draw.onlyMaterial, draw.material, Floats(draw.effect, "dir_color"),
             Floats(draw.effect, "pt_color"), {}};
  std::vector<float> c = Floats(draw.effect, "model_color");
  for (size_t i = 0; i < 4 && i < c.size(); ++i) r.modelColor[i] = c[i];
  static_cast<std::vector<Recorded>*>(context)->push_back(r);
}

// The viewport's pixels (0xRRGGBB), top row first.
std::vector<uint32_t> ReadView() { return ::ReadView(*gHeadless->device.Device(), kW, kH); }

// [SECTION] Fixture: one headless device with its own services, test files
// in a folder of their own that is the working folder.

class ModelNode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gHeadless = new HeadlessServices("model node test", kW, kH);
    ASSERT_TRUE(gHeadless->ready);
    EffectCache& effects = gHeadless->services.effects;
    for (const char* name : {"Single", "Phong", "ZPass_EMD"}) {
      std::vector<uint8_t> text;
      std::string base = std::string(KETRA_DATA_DIR "/Data/Shaders/EMD/") + name;
      ASSERT_TRUE(ReadWholeFile(base + ".fx", text, nullptr));
      ASSERT_TRUE(effects.AddEffect(text.data(), text.size(), std::string(name) + ".fx", "Data\\Shaders\\EMD\\",
                                    true, true));
      if (ReadWholeFile(base + ".emt", text, nullptr))
        effects.Templates().Load(reinterpret_cast<const char*>(text.data()), text.size(), std::string(name) + ".emt",
                                 "Data\\Shaders\\EMD\\", false);
    }
    ASSERT_NE(effects.Templates().Find("Phong"), nullptr);
    ASSERT_NE(effects.Templates().Find("Single"), nullptr);

    char folder[] = "/tmp/ketra_model_node_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    WriteMesh("Data/Meshes/quads.emd", StripOfQuads(4, "white.png"));
    WriteMesh("Data/Meshes/roof.emd", Roof());
    WriteMesh("Data/Meshes/arm.emd", Arm());
    const uint32_t white = 0xFFFFFFFF;
    ASSERT_TRUE(WritePng("Data/Meshes/white.png", &white, 1, 1));
    uint32_t checker[16];
    for (int i = 0; i < 16; ++i) checker[i] = ((i / 4 + i % 4) % 2) ? 0xFFFFFFFF : 0xFF4080FF;
    ASSERT_TRUE(WritePng("Data/Meshes/checker.png", checker, 4, 4));
    WriteFile("Data/Anims/bend.ESA", WriteEsa(ArmBend()));
    std::string graph = WriteAnimGraph(ArmGraph());
    WriteFile("Data/Anims/arm.eap", std::vector<uint8_t>(graph.begin(), graph.end()));
  }
  static void TearDownTestSuite() {
    delete gHeadless;
    gHeadless = nullptr;
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  void SetUp() override {
    scene_.Initialise();
    RenderDevice& device = gHeadless->device;
    device.Present();  // no lights left from an earlier test
    device.SetViewport(0, 0, kW, kH);
    device.SetWorld(kIdentity4x4);
    device.LookAt({0, 0, -4}, {0, 0, 0}, {0, 1, 0});
    device.SetPerspective(60, 0.1f, 100);
    Model::ObserveDraws(&Record, &draws_);
  }
  void TearDown() override {
    Model::ObserveDraws(nullptr, nullptr);
    gHeadless->device.Present();
  }

  Model* NewModel(const char* file, const char* technique = "Single", bool useSubMaterial = false) {
    auto* model = static_cast<Model*>(scene_.CreateNode("Model"));
    model->SetName("m");
    model->scale[0] = 2;
    model->UseSubMaterial = useSubMaterial;
    model->SetModelFile(file, "Data/Meshes/");
    for (ModelSubMaterial& sub : model->subMaterials) {
      sub.material->Release();
      sub.material = gHeadless->services.effects.Templates().FindTemplate(technique);
      std::strcpy(sub.technique, technique);
    }
    scene_.AddNode(model);
    return model;
  }
  // Frames of 1/64 s (exact in binary) for the given time.
  void Play(float seconds) {
    for (int i = 0; i < int(seconds * 64 + 0.5f); ++i) scene_.Update(1.0f / 64);
  }
  std::vector<std::string> Techniques() const {
    std::vector<std::string> out;
    for (const Recorded& r : draws_) out.push_back(r.technique);
    return out;
  }

  static CommandParams Params(std::vector<const char*> texts) {
    CommandParams params;
    for (size_t i = 0; i < texts.size(); ++i) std::strcpy(params.p[i], texts[i]);
    return params;
  }

  static inline fs::path folder_, previous_;
  Scene scene_{ProgramTypes(), gHeadless->services};
  std::vector<Recorded> draws_;
};

// [SECTION] Fades and commands

TEST_F(ModelNode, VanishReachesZeroAfterItsTimeAndAFadedModelIsNotDrawn) {
  Model* model = NewModel("quads.emd");
  scene_.StartPlaying();
  scene_.SendCommand("m", "vanish", Params({"2"}));
  Play(1);
  EXPECT_FLOAT_EQ(model->power, 0.5f);
  model->Render(0, 0);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_FLOAT_EQ(draws_[0].modelColor[3], 0.5f);  // the effect sees the fade
  Play(0.9375f);  // power 1/32: below the threshold
  EXPECT_NEAR(model->power, 1.0f / 32, 1e-6);
  draws_.clear();
  model->Render(0, 0);
  EXPECT_TRUE(draws_.empty());
  Play(0.0625f);
  EXPECT_FLOAT_EQ(model->power, 0.0f);
  Play(1);
  EXPECT_FLOAT_EQ(model->power, 0.0f);  // stops at the target
}

TEST_F(ModelNode, FadesMoveAtTheSpeedTheirCommandsGive) {
  struct Case {
    const char* command;
    std::vector<const char*> params;
    float after;  // seconds of playing
    float power;
    float color[3];
  };
  const Case cases[] = {
      {"setPower", {"0.5", "1"}, 0.5f, 0.75f, {1, 1, 1}},
      {"setPower", {"0.5", "1"}, 1.0f, 0.5f, {1, 1, 1}},
      {"SETPOWER", {"0.25", "0"}, 0.5f, 0.5f, {1, 1, 1}},  // time 0: speed 1 per second
      {"setColor", {"255", "0", "0", "0"}, 0.5f, 1.0f, {1, 0.5f, 0.5f}},
      {"setColor", {"255", "0", "0", "0"}, 2.0f, 1.0f, {1, 0, 0}},
      {"setColor", {"0", "51", "255", "2"}, 1.0f, 1.0f, {0.5f, 0.6f, 1}},
      {"appear", {"4"}, 1.0f, 1.0f, {1, 1, 1}},  // already there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " after " << c.after);
    scene_.Clear();
    Model* model = NewModel("quads.emd");
    scene_.StartPlaying();
    scene_.SendCommand("m", c.command, Params(c.params));
    Play(c.after);
    EXPECT_NEAR(model->power, c.power, 1e-5);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(model->color[i], c.color[i], 1e-5) << i;
  }
}

TEST_F(ModelNode, SetColorWithTimeZeroTargetsTheColourAtSpeedOne) {
  Model* model = NewModel("quads.emd");
  scene_.StartPlaying();
  scene_.SendCommand("m", "setColor", Params({"255", "0", "0", "0"}));
  EXPECT_FLOAT_EQ(model->targetColor[0], 1.0f);
  EXPECT_FLOAT_EQ(model->targetColor[1], 0.0f);
  EXPECT_FLOAT_EQ(model->targetColor[2], 0.0f);
  for (float speed : model->colorSpeed) EXPECT_FLOAT_EQ(speed, 1.0f);
}

TEST_F(ModelNode, CommandsWithTooFewParametersAreIgnored) {
  struct Case {
    const char* command;
    int count;
  };
  const Case cases[] = {{"appear", 0}, {"vanish", 0}, {"setPower", 1}, {"setColor", 3}, {"Link", 0}};
  Model* model = NewModel("quads.emd");
  scene_.StartPlaying();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    model->HandleCommand(c.command, c.count, Params({"0", "0", "0", "0"}));
    EXPECT_FLOAT_EQ(model->targetPower, 1.0f);
    EXPECT_FLOAT_EQ(model->powerSpeed, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(model->targetColor[i], 1.0f);
  }
  // The same with enough parameters does act, and the base commands still arrive.
  model->HandleCommand("vanish", 1, Params({"0"}));
  EXPECT_FLOAT_EQ(model->targetPower, 0.0f);
  model->HandleCommand("Hide", 0, Params({}));
  EXPECT_FALSE(model->IsVisible());
}

TEST_F(ModelNode, PlayStopRestoresColourPowerAndVisibility) {
  Model* model = NewModel("quads.emd");
  model->power = 0.8f;
  scene_.StartPlaying();
  scene_.SendCommand("m", "setColor", Params({"0", "0", "0", "0.5"}));
  scene_.SendCommand("m", "vanish", Params({"0.5"}));
  scene_.SendCommand("m", "Hide", Params({}));
  Play(1);
  EXPECT_FLOAT_EQ(model->power, 0.0f);
  scene_.StopPlaying();
  EXPECT_FLOAT_EQ(model->power, 0.8f);
  EXPECT_FLOAT_EQ(model->color[1], 1.0f);
  EXPECT_TRUE(model->IsVisible());
  // Not playing: no fading.
  model->HandleCommand("vanish", 1, Params({"0.1"}));
  Play(1);
  EXPECT_FLOAT_EQ(model->power, 0.8f);
}

// [SECTION] Light batches

TEST_F(ModelNode, LightsAreDrawnInBatchesOfTheTemplate) {
  struct Case {
    int directional, point;
    std::vector<std::string> techniques;
  };
  // Phong takes 3 directional and 2 point lights per pass.
  const Case cases[] = {
      {0, 0, {"RenderEMD_Dir1"}},  // no light at all: the default light
      {5, 0, {"RenderEMD_Dir3", "RenderEMD_Dir2_Add"}},
      {3, 0, {"RenderEMD_Dir3"}},
      {7, 0, {"RenderEMD_Dir3", "RenderEMD_Dir3_Add", "RenderEMD_Dir1_Add"}},
      {1, 3, {"RenderEMD_Dir1", "RenderEMD_Point2_Add", "RenderEMD_Point1_Add"}},
      {0, 3, {"RenderEMD_Point2", "RenderEMD_Point1_Add"}},  // the first batch drawn is never "_Add"
  };
  Model* model = NewModel("quads.emd", "Phong");
  scene_.Update(0);
  RenderDevice& device = gHeadless->device;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.directional << " directional, " << c.point << " point");
    device.Present();
    for (int i = 0; i < c.directional; ++i) {
      LightRecord light;
      light.r = float(i + 1), light.a = 1;
      light.dz = 1;
      device.AddDirectionalLight(light);
    }
    for (int i = 0; i < c.point; ++i) {
      LightRecord light;
      light.g = float(i + 1), light.a = 1, light.radius = 5;
      device.AddPointLight(light);
    }
    draws_.clear();
    model->Render(0, 0);
    EXPECT_EQ(Techniques(), c.techniques);
  }
}

// Pixels that cannot be seen through skip blending: the first batch takes
// the "_Opaque" technique at full power, with an opaque material colour and
// diffuse maps without alpha (a missing texture reads white); anything that
// may let the scene show through keeps the blended one.
TEST_F(ModelNode, OpaqueDrawsTakeTheTechniqueThatDoesNotBlend) {
  WriteMesh("Data/Meshes/untextured.emd", StripOfQuads(1, "missing.png"));
  struct Case {
    const char* file;  // quads.emd: white.png, a picture with an alpha channel
    const char* technique;
    float power, colourAlpha;
    int directional;
    std::vector<std::string> techniques;
  };
  const Case cases[] = {
      {"untextured.emd", "Single", 1, 1, 0, {"RenderEMD_Opaque"}},
      {"untextured.emd", "Phong", 1, 1, 0, {"RenderEMD_Dir1_Opaque"}},
      {"untextured.emd", "Phong", 1, 1, 5, {"RenderEMD_Dir3_Opaque", "RenderEMD_Dir2_Add"}},
      {"untextured.emd", "Single", 0.5f, 1, 0, {"RenderEMD"}},  // fading
      {"untextured.emd", "Phong", 1, 0.5f, 0, {"RenderEMD_Dir1"}},  // see-through material
      {"quads.emd", "Single", 1, 1, 0, {"RenderEMD"}},  // the texture may hold alpha
  };
  RenderDevice& device = gHeadless->device;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.technique << " power " << c.power << " alpha "
                                    << c.colourAlpha << ", " << c.directional << " lights");
    scene_.Clear();
    Model* model = NewModel(c.file, c.technique);
    model->power = c.power;
    model->subMaterials[0].material->SetColor("Color", 1, 1, 1, c.colourAlpha);
    scene_.Update(0);
    device.Present();
    for (int i = 0; i < c.directional; ++i) {
      LightRecord light;
      light.r = light.a = 1;
      light.dz = 1;
      device.AddDirectionalLight(light);
    }
    draws_.clear();
    model->Render(0, 0);
    EXPECT_EQ(Techniques(), c.techniques);
  }
}

TEST_F(ModelNode, EachBatchCarriesItsOwnLights) {
  Model* model = NewModel("quads.emd", "Phong");
  scene_.Update(0);
  RenderDevice& device = gHeadless->device;
  for (int i = 0; i < 5; ++i) {
    LightRecord light;
    light.r = float(i + 1), light.g = 0.5f, light.b = 0.25f, light.a = 2;
    device.AddDirectionalLight(light);
  }
  model->Render(0, 0);
  ASSERT_EQ(draws_.size(), 2u);
  // Red channels of the lights in each batch: 1, 2, 3 then 4, 5.
  const float first[] = {1, 2, 3}, second[] = {4, 5};
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(draws_[0].dirColor[size_t(4 * k)], first[k]);
  for (int k = 0; k < 2; ++k) EXPECT_FLOAT_EQ(draws_[1].dirColor[size_t(4 * k)], second[k]);
  EXPECT_FLOAT_EQ(draws_[1].dirColor[3], 2.0f);  // power in the alpha

  // Without light nodes: one batch with the default light.
  device.Present();
  draws_.clear();
  model->Render(0, 0);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_FLOAT_EQ(draws_[0].dirColor[0], 0.8f);
  EXPECT_FLOAT_EQ(draws_[0].dirColor[3], 1.0f);
}

TEST_F(ModelNode, TemplatesWithoutDynamicLightsDrawOnce) {
  struct Case {
    const char* technique;
    std::vector<std::string> techniques;
  };
  // A technique without a template falls back to Single.
  const Case cases[] = {{"Single", {"RenderEMD"}}, {"NoSuchTemplate", {"RenderEMD"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    std::string text = std::string("<?xml version=\"1.0\"?><Scene><SceneObjects><Node><Name val=\"m\"></Name>"
                                   "<Type val=\"Model\"></Type><Properties><sx val=\"2\"/>"
                                   "<FileName val=\"quads.emd\"/><material><Techique val=\"") +
                       c.technique + "\"/></material></Properties></Node></SceneObjects></Scene>";
    scene_.Clear();
    ASSERT_EQ(scene_.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
    auto* model = static_cast<Model*>(scene_.FindNodeByName("m"));
    ASSERT_EQ(model->subMaterials.size(), 1u);
    EXPECT_STREQ(model->subMaterials[0].material->TechniqueName(), "Single");
    gHeadless->device.AddDirectionalLight(LightRecord{});
    draws_.clear();
    model->Render(0, 0);
    EXPECT_EQ(Techniques(), c.techniques);
  }
}

TEST_F(ModelNode, DepthMaskEntryDrawsLikeTheMainPass) {
  Model* model = NewModel("quads.emd", "Phong");
  scene_.Update(0);
  scene_.Queue().DrawDepthMask(false);
  EXPECT_EQ(Techniques(), std::vector<std::string>{"RenderEMD_Dir1"});
  draws_.clear();
  model->SetVisible(false);
  scene_.Queue().DrawDepthMask(false);
  EXPECT_TRUE(draws_.empty());
}

TEST_F(ModelNode, ModelsOutsideTheViewAreSkippedUnlessAnimated) {
  struct Case {
    float x;
    bool animated;
    size_t draws;
  };
  // Far to the side the box is outside the view; an animated model may move
  // back in, so the mesh decides from its pose.
  const Case cases[] = {{0, false, 1}, {50, false, 0}, {50, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << (c.animated ? " animated" : ""));
    scene_.Clear();
    Model* model = NewModel("arm.emd");
    if (c.animated) model->SetAnimGraph("arm.eap", "Data/Anims/");
    model->SetPosition(c.x, 0, 0);
    scene_.Update(0);
    draws_.clear();
    model->Render(0, 0);
    EXPECT_EQ(draws_.size(), c.draws);
  }
}

// [SECTION] Sub-materials

TEST_F(ModelNode, UseSubMaterialGivesOneEntryPerMaterialEachDrawingItsOwn) {
  Model* model = NewModel("quads.emd", "Single", true);
  ASSERT_EQ(model->subMaterials.size(), 4u);
  scene_.Update(0);
  model->Render(0, 0);
  ASSERT_EQ(draws_.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(draws_[size_t(i)].onlyMaterial);
    EXPECT_EQ(draws_[size_t(i)].material, i);
  }
  // Without it: one entry for the whole model.
  Model* whole = NewModel("quads.emd");
  ASSERT_EQ(whole->subMaterials.size(), 1u);
  draws_.clear();
  whole->Render(0, 0);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_FALSE(draws_[0].onlyMaterial);
}

TEST_F(ModelNode, EachSubMaterialColoursOnlyItsFaces) {
  // Drawn for real: four quads, sub-material i tints its quad.
  Model::ObserveDraws(nullptr, nullptr);
  Model* model = NewModel("quads.emd", "Single", true);
  model->scale[0] = 2.5f;  // the 4 x 2 strip at 2.5 high fills the view's width
  const uint32_t tints[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int i = 0; i < 4; ++i)
    model->subMaterials[size_t(i)].material->SetColor("Color", float(tints[i] >> 16) / 255,
                                                       float((tints[i] >> 8) & 0xFF) / 255,
                                                       float(tints[i] & 0xFF) / 255, 1);
  scene_.Update(0);
  GpuDevice& d = *gHeadless->device.Device();
  d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
  d.BeginScene();
  scene_.Render(false);
  d.EndScene();
  std::vector<uint32_t> pixels = ReadView();
  // Quad i covers x from -2 + i to -1 + i (5/4 units each on screen).
  int seen = 0;
  for (int i = 0; i < 4; ++i) {
    // The quad's middle on screen: 60 degrees across 4 units at distance 4.
    float x = (-1.5f + float(i)) * 1.25f;
    float fx = x / (4 * std::tan(0.5236f)) * 0.5f + 0.5f;
    uint32_t px = uint32_t(fx * kW);
    uint32_t p = pixels[size_t(kH / 2) * kW + px] & 0xFFFFFF;
    EXPECT_EQ(p, tints[i]) << "quad " << i << " at column " << px;
    seen += p == tints[i];
  }
  EXPECT_EQ(seen, 4);
}

// [SECTION] Scene files

const char* const kModelScene =
    "<?xml version=\"1.0\"?><Scene><SceneObjects>"
    "<Node><Name val=\"m\"></Name><TreePath val=\"\"></TreePath><Type val=\"Model\"></Type><Properties>"
    "<x val=\"1\"/><sx val=\"3\"/>"
    "<m11 val=\"0\"/><m12 val=\"1\"/><m13 val=\"0\"/><m21 val=\"-1\"/><m22 val=\"0\"/><m23 val=\"0\"/>"
    "<m31 val=\"0\"/><m32 val=\"0\"/><m33 val=\"1\"/>"
    "<FileName val=\"quads.emd\"/><Path val=\"Data/Meshes/\"/><UseSubMaterial val=\"1\"/>"
    "<material><drawLevel val=\"11\"/><AlphaRef val=\"0.5\"/><Techique val=\"Phong\"/>"
    "<Material><num_params val=\"4\"/>"
    "<param><Name val=\"Color\"/><Type val=\"color\"/><R val=\"0.25\"/><G val=\"0.5\"/><B val=\"0.75\"/>"
    "<A val=\"1\"/></param>"
    "<param><Name val=\"ambient_pow\"/><Type val=\"float\"/><float val=\"0.3\"/></param>"
    "</Material></material>"
    "<material><Techique val=\"Single\"/></material>"
    "</Properties></Node></SceneObjects></Scene>";

TEST_F(ModelNode, SceneFileRoundTrip) {
  ASSERT_EQ(scene_.LoadSceneFromText(kModelScene, std::strlen(kModelScene)), kSceneLoaded);
  auto* model = static_cast<Model*>(scene_.FindNodeByName("m"));
  ASSERT_NE(model, nullptr);
  EXPECT_FLOAT_EQ(model->rotation.m[0][1], 1.0f);
  EXPECT_FLOAT_EQ(model->rotation.m[1][0], -1.0f);
  EXPECT_STREQ(model->fileName, "quads.emd");
  EXPECT_TRUE(gHeadless->services.meshes.Loaded(model->Mesh()));
  // Two records read, completed to the model's four materials with Single.
  ASSERT_EQ(model->subMaterials.size(), 4u);
  const ModelSubMaterial& first = model->subMaterials[0];
  EXPECT_STREQ(first.technique, "Phong");
  EXPECT_EQ(first.drawLevel, 11);
  EXPECT_FLOAT_EQ(first.AlphaRef, 0.5f);
  float r, g, b, a, ambient;
  ASSERT_TRUE(first.material->GetColor("Color", r, g, b, a));
  EXPECT_FLOAT_EQ(g, 0.5f);
  ASSERT_TRUE(first.material->GetFloat("ambient_pow", ambient));
  EXPECT_FLOAT_EQ(ambient, 0.3f);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_STREQ(model->subMaterials[i].technique, "Single");
    EXPECT_FLOAT_EQ(model->subMaterials[i].AlphaRef, 0.1f);
  }
  // The render entry moved to the first entry's level, the depth-mask entry stays.
  const RenderLayer* level = scene_.Queue().FindLayer(11);
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->entries.size(), 1u);
  EXPECT_EQ(level->entries[0].node, model);
  const RenderLayer* geometry = scene_.Queue().FindLayer(0);
  EXPECT_TRUE(geometry == nullptr || geometry->entries.empty());
  const RenderLayer* mask = scene_.Queue().FindLayer(kDepthMaskLayer);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->entries.size(), 1u);

  std::string saved = scene_.SaveSceneToText();
  for (const char* text : {"<m12 val=\"1.000000\">", "<FileName val=\"quads.emd\">", "<UseSubMaterial val=\"1\">",
                           "<Techique val=\"Phong\">", "<drawLevel val=\"11\">", "<AlphaRef val=\"0.500000\">",
                           "<num_params val=\"4\">", "<Name val=\"ambient_pow\">", "<AnimGraphName val=\"\">"})
    EXPECT_NE(saved.find(text), std::string::npos) << text;
  // Element order of the properties as written.
  size_t m11 = saved.find("<m11"), file = saved.find("<FileName"), path = saved.find("<Path"),
         graph = saved.find("<AnimGraphName"), graphPath = saved.find("<AnimGraphPath"),
         use = saved.find("<UseSubMaterial"), material = saved.find("<material>");
  EXPECT_LT(m11, file);
  EXPECT_LT(file, path);
  EXPECT_LT(path, graph);
  EXPECT_LT(graph, graphPath);
  EXPECT_LT(graphPath, use);
  EXPECT_LT(use, material);

  Scene second{ProgramTypes(), gHeadless->services};  // the same effects and templates
  second.Initialise();
  ASSERT_EQ(second.LoadSceneFromText(saved.data(), saved.size()), kSceneLoaded);
  EXPECT_EQ(second.SaveSceneToText(), saved);
}

TEST_F(ModelNode, OlderFilesGiveTheirSingleMaterialToNewEntries) {
  struct Case {
    const char* legacy;
    const char* technique;
    int drawLevel;
  };
  // Only all three values together count.
  const Case cases[] = {
      {"<Techique val=\"Phong\"/><AlphaRef val=\"0.3\"/><drawLevel val=\"12\"/>", "Phong", 12},
      {"<Techique val=\"Phong\"/><AlphaRef val=\"0.3\"/>", "Single", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legacy);
    std::string text = std::string("<?xml version=\"1.0\"?><Scene><SceneObjects><Node><Name val=\"m\"></Name>"
                                   "<Type val=\"Model\"></Type><Properties><FileName val=\"quads.emd\"/>") +
                       c.legacy + "</Properties></Node></SceneObjects></Scene>";
    scene_.Clear();
    ASSERT_EQ(scene_.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
    auto* model = static_cast<Model*>(scene_.FindNodeByName("m"));
    ASSERT_EQ(model->subMaterials.size(), 1u);
    EXPECT_STREQ(model->subMaterials[0].technique, c.technique);
    EXPECT_EQ(model->subMaterials[0].drawLevel, c.drawLevel);
    ASSERT_NE(scene_.Queue().FindLayer(c.drawLevel), nullptr);
  }
}

TEST_F(ModelNode, MissingFileKeepsThePlaceholderAndItsName) {
  auto* model = static_cast<Model*>(scene_.CreateNode("Model"));
  scene_.AddNode(model);
  EmdRef placeholder = model->Mesh();
  EXPECT_STREQ(placeholder.name, "Sphere.EMD");
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
  model->SetModelFile("missing.emd", "Data/Meshes/");
  EXPECT_EQ(model->Mesh().index, placeholder.index);
  EXPECT_STREQ(model->fileName, "missing.emd");
  ASSERT_EQ(model->subMaterials.size(), 1u);
}

TEST_F(ModelNode, ClonesOwnTheirMaterials) {
  Model* model = NewModel("quads.emd", "Single", true);
  model->subMaterials[2].material->SetColor("Color", 0.5f, 0.25f, 0, 1);
  SceneNode* copy = Model::Type().Clone(*model);
  ASSERT_NE(copy, nullptr);
  auto* clone = static_cast<Model*>(copy);
  ASSERT_EQ(clone->subMaterials.size(), 4u);
  EXPECT_NE(clone->subMaterials[2].material, model->subMaterials[2].material);
  float r, g, b, a;
  ASSERT_TRUE(clone->subMaterials[2].material->GetColor("Color", r, g, b, a));
  EXPECT_FLOAT_EQ(g, 0.25f);
  ReleaseAndDeleteNode(clone);
  // The source's materials survive the copy's end.
  ASSERT_TRUE(model->subMaterials[2].material->GetColor("Color", r, g, b, a));
  EXPECT_FLOAT_EQ(r, 0.5f);
}

// [SECTION] Animation

TEST_F(ModelNode, AnimationEventsBecomeSceneCommandsWhilePlaying) {
  SceneNode* target = scene_.CreateNode("Model");
  target->SetName("Target");
  scene_.AddNode(target);
  Model* model = NewModel("arm.emd");
  model->SetAnimGraph("arm.eap", "Data/Anims/");
  ASSERT_NE(model->Controller(), nullptr);
  ASSERT_EQ(model->Controller()->Nodes().size(), 2u);
  scene_.StartPlaying();
  Play(0.25f);
  EXPECT_TRUE(target->IsVisible());
  Play(0.5f);
  EXPECT_FALSE(target->IsVisible());
  // "Link" follows the graph's link.
  scene_.SendCommand("m", "Link", Params({"Rest"}));
  EXPECT_EQ(model->Controller()->CurrentNode(), model->Controller()->FindNode("Still"));
  // An empty graph name drops the controller.
  model->SetAnimGraph("", "");
  EXPECT_EQ(model->Controller(), nullptr);
}

TEST_F(ModelNode, LocatorsFollowTheNodePlacement) {
  Model* model = NewModel("arm.emd");
  EXPECT_EQ(model->LocatorCount(), 1);
  EXPECT_EQ(model->FindLocator("tip"), 0);
  EXPECT_EQ(model->FindLocator("elbow"), -1);
  EXPECT_STREQ(model->LocatorName(0), "Tip");
  EXPECT_EQ(model->LocatorName(1), nullptr);
  Matrix4 m = kIdentityMatrix;
  EXPECT_FALSE(model->LocatorWorldMatrix(1, m));
  EXPECT_FALSE(model->LocatorWorldMatrix(-1, m));
  // The arm (2 high, tip at the top) at height 2 centred on the node: the tip
  // is 1 above the position; at height 4 it is 2 above.
  struct Case {
    float x, y, z, height;
    float tip[3];
  };
  const Case cases[] = {{0, 0, 0, 2, {0, 1, 0}}, {3, -1, 2, 2, {3, 0, 2}}, {0, 0, 0, 4, {0, 2, 0}}};
  for (const Case& c : cases) {
    model->SetPosition(c.x, c.y, c.z);
    model->scale[0] = c.height;
    ASSERT_TRUE(model->LocatorWorldMatrix(0, m));
    EXPECT_NEAR(m.m[3][0], c.tip[0], 1e-4);
    EXPECT_NEAR(m.m[3][1], c.tip[1], 1e-4);
    EXPECT_NEAR(m.m[3][2], c.tip[2], 1e-4);
  }
}

// An Attach modifier on locator 0 puts its owner on the arm's tip, and
// follows it when the model moves.
TEST_F(ModelNode, AttachOnALocatorSitsOnItAndFollows) {
  Model* model = NewModel("arm.emd");
  auto* lamp = scene_.CreateNode("PointLight");
  lamp->SetName("lamp");
  scene_.AddNode(lamp);
  auto* attach = static_cast<AttachGfx*>(scene_.Registry().CreateGfx("Attach"));
  attach->Attach(*lamp);
  lamp->modifiers.push_back(attach);
  std::strcpy(attach->attachName, "m");
  attach->locatorIndex = 0;
  attach->attachSize = false;
  for (const float x : {0.f, 5.f}) {
    model->SetPosition(x, 1, 0);
    scene_.Update(1.0f / 64);
    EXPECT_NEAR(lamp->position[0], x, 1e-4) << x;
    EXPECT_NEAR(lamp->position[1], 2, 1e-4) << x;  // the tip, 1 above the centre at height 2
  }
}

// [SECTION] Pictures

// Compares the back buffer with tests/data/model_node/NAME.png: at most 1 %
// of the pixels may differ by more than 12 in a channel (drivers round
// differently at edges).
void CompareWithReference(const char* name) {
  EXPECT_TRUE(MatchesReference(ReadView(), int(kW), int(kH), std::string(KETRA_TEST_DATA "/model_node/") + name + ".png",
                               std::string("/tmp/") + name + "_drawn.png", 12, 1))
      << name;
}

TEST_F(ModelNode, PictureOfALitTexturedModel) {
  Model::ObserveDraws(nullptr, nullptr);
  std::string text =
      "<?xml version=\"1.0\"?><Scene><SceneObjects>"
      "<Node><Name val=\"roof\"></Name><Type val=\"Model\"></Type><Properties><sx val=\"2\"/>"
      "<FileName val=\"roof.emd\"/><material><Techique val=\"Phong\"/></material></Properties></Node>"
      "<Node><Name val=\"sun\"></Name><Type val=\"DirectionLight\"></Type><Properties>"
      "<color_R val=\"1\"/><color_G val=\"0.9\"/><color_B val=\"0.6\"/><power val=\"1\"/>"
      "<Mat_Rotate><m11 val=\"-0.707107\"/><m12 val=\"0\"/><m13 val=\"0.707107\"/><m21 val=\"0\"/>"
      "<m22 val=\"1\"/><m23 val=\"0\"/><m31 val=\"-0.707107\"/><m32 val=\"0\"/><m33 val=\"-0.707107\"/>"
      "<m41 val=\"0\"/><m42 val=\"0\"/><m43 val=\"0\"/></Mat_Rotate></Properties></Node>"
      "<Node><Name val=\"amb\"></Name><Type val=\"AmbientLight\"></Type><Properties>"
      "<color_R val=\"0.1\"/><color_G val=\"0.1\"/><color_B val=\"0.1\"/></Properties></Node>"
      "</SceneObjects></Scene>";
  ASSERT_EQ(scene_.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  scene_.View() = Viewpoint{0, 0, -4, 90, 0};
  scene_.StartPlaying();
  scene_.Update(0);
  GpuDevice& d = *gHeadless->device.Device();
  d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
  d.BeginScene();
  scene_.Render(false);
  d.EndScene();
  CompareWithReference("lit_roof");
}

// Models with nothing to sample (an OBJ exported without materials, a face
// group with no material, a texture file that is missing) show their material
// colour, lit, instead of the black an empty sampler reads.
TEST_F(ModelNode, UntexturedModelsShowTheirColourLit) {
  Model::ObserveDraws(nullptr, nullptr);
  const std::string import = std::string("'" KETRA_BIN_DIR "/ketra3d-import' '") + KETRA_TEST_DATA +
                             "/import/bare_cube.obj' Data/Meshes > /dev/null 2>&1";
  ASSERT_EQ(RunShell(import), 0);
  EmdFile noMaterial = StripOfQuads(1, "");
  noMaterial.objects[0].faceGroups[0].material = -1;
  WriteMesh("Data/Meshes/no_material.emd", noMaterial);
  WriteMesh("Data/Meshes/missing_texture.emd", StripOfQuads(1, "missing.png"));
  struct Case {
    const char* file;
    const char* technique;
    float sunTurn;  // the sun's rotation about y: -1 (half a turn) shines along the view onto the face seen
    int least, most;  // range of each channel at the centre
  };
  const Case cases[] = {
      {"bare_cube.EMD", "Phong", -1, 200, 255},
      {"bare_cube.EMD", "Phong", 1, 80, 120},  // the ambient terms only: darker, not black
      {"bare_cube.EMD", "Single", -1, 250, 255},
      {"no_material.emd", "Single", -1, 250, 255},
      {"missing_texture.emd", "Single", -1, 250, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.technique + (c.sunTurn < 0 ? " in the sun" : " in shade"));
    scene_.Clear();
    std::string text = std::string("<?xml version=\"1.0\"?><Scene><SceneObjects>") +
                       "<Node><Name val=\"m\"></Name><Type val=\"Model\"></Type><Properties><sx val=\"2\"/>"
                       "<FileName val=\"" + c.file + "\"/><material><Techique val=\"" + c.technique +
                       "\"/></material></Properties></Node>"
                       "<Node><Name val=\"amb\"></Name><Type val=\"AmbientLight\"></Type><Properties>"
                       "<color_R val=\"0.2\"/><color_G val=\"0.2\"/><color_B val=\"0.2\"/></Properties></Node>"
                       "<Node><Name val=\"sun\"></Name><Type val=\"DirectionLight\"></Type><Properties>"
                       "<color_R val=\"1\"/><color_G val=\"1\"/><color_B val=\"1\"/><power val=\"1\"/>"
                       "<Mat_Rotate><m11 val=\"" + std::to_string(c.sunTurn) + "\"/><m12 val=\"0\"/><m13 val=\"0\"/>"
                       "<m21 val=\"0\"/><m22 val=\"1\"/><m23 val=\"0\"/><m31 val=\"0\"/><m32 val=\"0\"/><m33 val=\"" +
                       std::to_string(c.sunTurn) + "\"/><m41 val=\"0\"/><m42 val=\"0\"/><m43 val=\"0\"/></Mat_Rotate>"
                       "</Properties></Node></SceneObjects></Scene>";
    gHeadless->device.Present();  // no lights left from the case before
    ASSERT_EQ(scene_.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
    scene_.View() = Viewpoint{0, 0, -4, 90, 0};
    scene_.StartPlaying();
    scene_.Update(0);
    GpuDevice& d = *gHeadless->device.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene_.Render(false);
    d.EndScene();
    const uint32_t centre = ReadView()[size_t(kH / 2) * kW + kW / 2];
    for (int shift : {16, 8, 0}) {
      const int channel = int((centre >> shift) & 0xFF);
      EXPECT_GE(channel, c.least) << std::hex << centre;
      EXPECT_LE(channel, c.most) << std::hex << centre;
    }
  }
}

TEST_F(ModelNode, PictureOfASkinnedModelPosedByItsAnimation) {
  Model::ObserveDraws(nullptr, nullptr);
  Model* model = NewModel("arm.emd");
  model->scale[0] = 2;
  model->SetAnimGraph("arm.eap", "Data/Anims/");
  ASSERT_NE(model->Controller(), nullptr);
  scene_.StartPlaying();
  Play(0.5f);  // the upper segment turned by 45 degrees
  EXPECT_EQ(model->Controller()->CurrentTimeMs(), 500);
  GpuDevice& d = *gHeadless->device.Device();
  d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
  d.BeginScene();
  scene_.Render(false);
  d.EndScene();
  CompareWithReference("skinned_arm");
}

}  // namespace
