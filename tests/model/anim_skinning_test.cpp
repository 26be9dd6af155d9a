// Animation drawn: an EMD model posed by an AnimController from ESA and EFA
// clips, drawn through EmdMesh on the headless device and checked by pixels
// (a bone turning the model, a blend halfway, vertices moved by keys).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "anim_test_files.h"
#include "media/archive_writer.h"
#include "model/anim_controller.h"
#include "model/emd_data.h"
#include "model/emd_mesh.h"
#include "render/effect_cache.h"
#include "render/geometry_buffers.h"
#include "render/render_services.h"
#include "render/texture_cache.h"

using namespace anim_test;

namespace {

constexpr uint32_t kW = 64, kH = 64;

// Vertices skinned by the palette "Bones" with their first bone, x and y
// halved, white.
const char* const kSkinEffect =
    "parameter matrix Bones[2]\n"
    "vertex_program Vs\n"
    "layout(location = 0) in vec4 aPosition;\n"
    "layout(location = 13) in vec4 aBones;\n"
    "void main() {\n"
    "  vec4 p = Bones[int(aBones.x)] * vec4(aPosition.xyz, 1.0);\n"
    "  gl_Position = vec4(p.x * 0.5, p.y * 0.5, 0.5, 1.0);\n"
    "}\n"
    "end_program\n"
    "fragment_program Fs\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n"
    "end_program\n"
    "technique RenderEMD\n"
    "  pass P0\n    vertex Vs\n    fragment Fs\n    ZEnable = false\n    CullMode = None\n"
    "    AlphaBlendEnable = false\n  end\n"
    "end\n";

Quaternion ZRotation(float degrees) {
  float half = degrees * kPi / 360.f;
  return Quaternion{0, 0, std::sin(half), std::cos(half)};
}

// A square of side 0.5 centred at (0.5, 0) in model space, on bone 0, which
// binds at the origin; a second bone binds at (0.5, 0, 0) and moves nothing.
std::vector<uint8_t> SquareModel() {
  EmdFile file;
  EmdBone root, tip;
  root.name = "Root";
  tip.name = "Tip";
  tip.parent = 0;
  tip.position = Float3{0.5f, 0, 0};
  file.bones = {root, tip};
  EmdObject object;
  object.name = "Square";
  for (int i = 0; i < 4; ++i) {
    EmdVertex v;
    v.position = Float3{i % 2 == 0 ? 0.25f : 0.75f, i < 2 ? -0.25f : 0.25f, 0};
    v.influences = {{0, 1.f}};
    v.normals.push_back({{0, 0, -1}, {}});
    object.vertices.push_back(v);
  }
  EmdFaceGroup group;
  group.vertexIndices = {0, 2, 3, 0, 3, 1};
  group.normalIndices.assign(6, 0);
  object.faceGroups.push_back(group);
  file.objects.push_back(object);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteEmd(file, bytes, error)) << error;
  return bytes;
}

// Clips of both bones standing still: bone 0 turned `degrees` about z.
std::vector<uint8_t> StillClip(float degrees) {
  EsaData data;
  data.lengthMs = 1000;
  data.keyStepMs = 1000;
  for (int b = 0; b < 2; ++b) {
    EsaBone bone;
    CopyText(bone.name, b == 0 ? "Root" : "Tip");
    bone.parent = b - 1;
    Float3 position{b == 0 ? 0.f : 0.5f, 0, 0};
    Quaternion rotation = b == 0 ? ZRotation(degrees) : Quaternion{};
    bone.positions = {{0, position}, {1000, position}};
    bone.rotations = {{0, rotation}, {1000, rotation}};
    data.bones.push_back(bone);
  }
  return WriteEsa(data);
}

class AnimSkinningTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headless_ = new HeadlessServices("anim skinning test", kW, kH);
    ASSERT_TRUE(headless_->ready);
    EffectCache& effects = headless_->services.effects;
    ASSERT_TRUE(effects.AddEffect(reinterpret_cast<const uint8_t*>(kSkinEffect), std::strlen(kSkinEffect),
                                  "AnimSkin.fx", "Data\\Shaders\\", false, true));
    effect_ = effects.Find("animskin");
    ASSERT_GE(effect_.index, 0);
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
  }

  void SetUp() override {
    ArchiveWriter writer;
    Add(writer, "rest.esa", StillClip(0.f));
    Add(writer, "turn.esa", StillClip(90.f));
    // The square's four vertices slide left by 1 over the clip.
    EfaData slide;
    slide.lengthMs = 1000;
    slide.keyStepMs = 1000;
    EfaObject object;
    CopyText(object.name, "SQUARE");
    for (int i = 0; i < 4; ++i) {
      Float3 p{i % 2 == 0 ? 0.25f : 0.75f, i < 2 ? -0.25f : 0.25f, 0};
      EfaVertex v;
      v.keys = {EfaKey{p, 0, {}}, EfaKey{Float3{p.x - 1.f, p.y, 0}, 1000, {}}};
      object.vertices.push_back(v);
    }
    slide.objects.push_back(object);
    Add(writer, "slide.efa", WriteEfa(slide));
    pack_ = writer.Finish();
    store_.fromPack = true;
    store_.SetPack({pack_.data(), pack_.size()});

    model_ = SquareModel();
    ASSERT_TRUE(mesh_.Load("square.emd", model_.data(), model_.size())) << mesh_.LastError();

    RenderDevice& d = headless_->device;
    d.SetViewport(0, 0, kW, kH);
    d.LookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    d.SetPerspective(60.f, 0.5f, 100.f);
    d.SetWorld(kIdentity4x4);
    d.SetRenderState(kRsZEnable, 0);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    d.SetRenderState(kRsAlphaTestEnable, 0);
    d.BeginScene();
  }

  void TearDown() override {
    mesh_.SetAnimationController(nullptr);
    headless_->device.EndScene();
  }

  static void Add(ArchiveWriter& writer, const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(writer.AddFile(std::string("Anims\\") + name, bytes.data(), bytes.size(), 0));
  }

  // Draws the mesh posed by the controller as it stands and reads the picture.
  std::vector<uint32_t> Draw() {
    RenderDevice& d = headless_->device;
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    mesh_.Render(effect_, "RenderEMD", false, 0);
    // The back buffer may be larger than the window; the viewport is its
    // top-left kW x kH corner.
    return ReadView(*d.Device(), kW, kH);
  }

  // Model-space point (x, y) to its pixel: the effect halves x and y.
  static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
    uint32_t px = uint32_t((x * 0.5f + 1.f) * 0.5f * kW);
    uint32_t py = uint32_t((1.f - (y * 0.5f + 1.f) * 0.5f) * kH);
    return pixels[size_t(py) * kW + px];
  }

  static inline HeadlessServices* headless_ = nullptr;
  static inline EffectRef effect_;
  std::vector<uint8_t> pack_, model_;
  AnimSequenceStore store_;
  EmdMesh mesh_{headless_->services};
};

AnimGraph TwoPoseGraph() {
  AnimGraph graph;
  graph.nodes = {Node("Rest", 0, true, {Link("turn", "Turned", 0.2f)}), Node("Turned", 1, true),
                 Node("Slide", 2, false)};
  graph.sequences = {SequenceFile("\\Anims\\", "rest.esa"), SequenceFile("\\Anims\\", "turn.esa"),
                     SequenceFile("\\Anims\\", "slide.efa")};
  return graph;
}

TEST_F(AnimSkinningTest, BoneTurnAndBlendMoveTheDrawnModel) {
  AnimController controller;
  ASSERT_TRUE(controller.LoadGraph(TwoPoseGraph(), store_));
  ASSERT_EQ(controller.BoneCount(), 2);
  mesh_.SetAnimationController(&controller);

  // At rest the square is where the model puts it: right of the centre.
  std::vector<uint32_t> rest = Draw();
  EXPECT_EQ(At(rest, 0.5f, 0.f), 0xFFFFFFu);
  EXPECT_EQ(At(rest, 0.f, 0.5f), 0u);
  EXPECT_EQ(At(rest, -0.5f, 0.f), 0u);

  // Halfway through the 0.2 s blend the bone has turned 45 degrees.
  ASSERT_TRUE(controller.FollowLink("turn"));
  controller.Update(0.1f);
  std::vector<uint32_t> half = Draw();
  EXPECT_EQ(At(half, 0.3536f, 0.3536f), 0xFFFFFFu);
  EXPECT_EQ(At(half, 0.5f, 0.f), 0u);
  EXPECT_EQ(At(half, 0.f, 0.5f), 0u);

  // After the blend: a quarter turn about z puts the square above the centre.
  controller.Update(0.15f);
  std::vector<uint32_t> turned = Draw();
  EXPECT_EQ(At(turned, 0.f, 0.5f), 0xFFFFFFu);
  EXPECT_EQ(At(turned, 0.5f, 0.f), 0u);
  EXPECT_EQ(At(turned, 0.3536f, 0.3536f), 0u);
}

TEST_F(AnimSkinningTest, VertexClipMovesTheObjectItNames) {
  AnimController controller;
  ASSERT_TRUE(controller.LoadGraph(TwoPoseGraph(), store_));
  controller.SetNode(2, 0.f);
  mesh_.SetAnimationController(&controller);

  std::vector<uint32_t> start = Draw();
  EXPECT_EQ(At(start, 0.5f, 0.f), 0xFFFFFFu);
  controller.Update(0.5f);  // halfway: moved left by 0.5
  std::vector<uint32_t> half = Draw();
  EXPECT_EQ(At(half, 0.f, 0.f), 0xFFFFFFu);
  EXPECT_EQ(At(half, 0.5f, 0.f), 0u);
  controller.Update(0.5f);  // the last key
  std::vector<uint32_t> end = Draw();
  EXPECT_EQ(At(end, -0.5f, 0.f), 0xFFFFFFu);
  EXPECT_EQ(At(end, 0.f, 0.f), 0u);
  controller.Update(0.25f);  // no link out: the clip plays on from its start
  std::vector<uint32_t> again = Draw();
  EXPECT_EQ(At(again, 0.25f, 0.f), 0xFFFFFFu);
  EXPECT_EQ(At(again, -0.5f, 0.f), 0u);
}

}  // namespace
