// Back2D, Fade, Glow and DOF: their values from scene files and back, the
// power fade under "appear", "vanish" and "setPower", the effects the post
// nodes declare and switch, and frames drawn headless: a Fade of full red
// tints the whole frame, an additive Fade adds its colour, a Back2D sits
// behind the scene, and a Glow node's effect brightens around a bright object.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "nodes/all_types.h"
#include "nodes/screen/back2d.h"
#include "nodes/screen/dof.h"
#include "nodes/screen/fade.h"
#include "nodes/screen/glow.h"
#include "platform/file_io.h"
#include "platform/window_system.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

std::string Node(const char* type, const char* name, const std::string& properties) {
  return std::string("<Node><Name val=\"") + name + "\"></Name><TreePath val=\"\"></TreePath><Type val=\"" + type +
         "\"></Type><Properties>" + properties + "</Properties></Node>\n";
}

std::string SceneText(const std::string& nodes) {
  return "<?xml version=\"1.0\"?><Scene><SceneObjects>" + nodes + "</SceneObjects><SceneControllers/></Scene>";
}

[[maybe_unused]] CommandParams Params(std::initializer_list<const char*> values) {
  CommandParams p;
  int i = 0;
  for (const char* v : values) std::strncpy(p.p[i++], v, kCommandParamSize - 1);
  return p;
}

// [SECTION] Without a device

#ifndef KETRA_PICTURE_TESTS  // the parsing half: run under the sanitizers too

class ScreenNodes : public ::testing::Test {
 protected:
  ScreenNodes() { scene.Initialise(); }
  void Load(const std::string& nodes) {
    std::string text = SceneText(nodes);
    ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  }
  template <class T>
  T* Find(const char* name) {
    return dynamic_cast<T*>(scene.FindNodeByName(name));
  }
  void Run(float seconds, float step = 0.125f) {
    for (float t = 0; t < seconds - 1e-4f; t += step) scene.Update(step);
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  PostProcessChain& chain = offline.services.post;
};

TEST_F(ScreenNodes, ValuesFromTheFileAndDefaults) {
  Load(Node("Back2D", "back",
            "<Texture_filname val=\"sky.jpg\"/><Texture_path val=\"Data/Textures/\"/><Color_R val=\"0.5\"/>"
            "<UseDesktop val=\"1\"/><Power val=\"0.75\"/>") +
       Node("Fade", "fade", "<UseAlpha val=\"1\"/><Color_G val=\"0\"/>") +
       Node("Glow", "glow", "<Luminance val=\"0.1\"/><WhiteCutoff val=\"0.6\"/>") + Node("DOF", "dof", ""));
  auto* back = Find<Back2D>("back");
  auto* fade = Find<Fade>("fade");
  auto* glow = Find<Glow>("glow");
  auto* dof = Find<DOF>("dof");
  ASSERT_TRUE(back && fade && glow && dof);
  EXPECT_STREQ(back->Texture.file, "sky.jpg");
  EXPECT_STREQ(back->Texture.folder, "Data/Textures/");
  EXPECT_FLOAT_EQ(back->Color.r, 0.5f);
  EXPECT_FLOAT_EQ(back->Color.g, 1.0f);
  EXPECT_TRUE(back->UseDesktop);
  EXPECT_FLOAT_EQ(back->power, 0.75f);
  EXPECT_TRUE(fade->UseAlpha);
  EXPECT_FLOAT_EQ(fade->Color.g, 0.0f);
  EXPECT_FLOAT_EQ(fade->power, 1.0f);
  EXPECT_FLOAT_EQ(glow->Luminance, 0.1f);
  EXPECT_FLOAT_EQ(glow->WhiteCutoff, 0.6f);
  EXPECT_FLOAT_EQ(glow->power, 0.25f);
  EXPECT_FLOAT_EQ(dof->power, 0.85f);
}

TEST_F(ScreenNodes, PowerFadeCommands) {
  struct Case {
    const char* command;
    std::vector<const char*> params;
    float start, seconds, expected;
  };
  const Case cases[] = {
      {"appear", {"2"}, 0, 1.0f, 0.5f},     {"appear", {"2"}, 0, 2.0f, 1.0f},
      {"appear", {"0"}, 0, 0.5f, 0.5f},     {"appear", {"0"}, 0, 1.0f, 1.0f},  // time 0: rate 1
      {"APPEAR", {}, 0, 2.0f, 0.0f},        // without a parameter: ignored
      {"vanish", {"4"}, 1, 2.0f, 0.5f},     {"setPower", {"0.5", "4"}, 1, 4.0f, 0.5f},
      {"setPower", {"0.5", "4"}, 1, 2.0f, 0.75f}, {"setPower", {"0.5"}, 1, 4.0f, 1.0f},  // one parameter: ignored
  };
  Load(Node("Back2D", "b", ""));
  auto* back = Find<Back2D>("b");
  ASSERT_NE(back, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " after " + std::to_string(c.seconds));
    back->power = c.start;
    scene.StartPlaying();
    CommandParams p;
    for (size_t i = 0; i < c.params.size(); ++i) std::strcpy(p.p[i], c.params[i]);
    scene.SendCommand("B", c.command, p);
    Run(c.seconds);
    EXPECT_NEAR(back->power, c.expected, 1e-4f);
    scene.StopPlaying();
    EXPECT_FLOAT_EQ(back->power, c.start);  // play stop restores the play-start power
  }
}

TEST_F(ScreenNodes, PostNodesDeclareTheirEffects) {
  Load(Node("Glow", "g", "<Luminance val=\"0.2\"/><power val=\"0.5\"/>") + Node("DOF", "d", "") +
       Node("Glow", "second", ""));
  // A second Glow re-declares the same record: two effects, Glow first.
  ASSERT_EQ(chain.EffectCount(), 2);
  const PostEffect& glow = chain.EffectAt(0);
  EXPECT_STREQ(glow.name, "Glow");
  const char* passes[] = {"DownFilter", "Glow", "Bloom", "Bloom", "Bloom", "Bloom", "Screen"};
  ASSERT_EQ(glow.passCount, 7);
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(glow.passes[i], passes[i]);
  ASSERT_EQ(glow.paramCount, 3);
  EXPECT_STREQ(chain.EffectAt(1).name, "DOF");
  EXPECT_EQ(chain.EffectAt(1).passCount, 3);
  EXPECT_TRUE(chain.DepthMask());

  // Every frame the node's values reach the effect.
  scene.StartPlaying();
  Find<Glow>("second")->Luminance = 0.3f;
  scene.Update(0.1f);
  EXPECT_STREQ(glow.params[0].name, "fLuminance");
  EXPECT_FLOAT_EQ(glow.params[0].value, 0.3f);  // the last Glow node updated wins
  scene.SendCommand("second", "Deactivate", CommandParams{});
  EXPECT_FALSE(chain.EffectAt(0).enabled);
  scene.SendCommand("d", "Deactivate", CommandParams{});
  EXPECT_FALSE(chain.EffectAt(1).enabled);
  EXPECT_FALSE(chain.DepthMask());
  scene.StopPlaying();
  // Outside play the effects always show.
  EXPECT_TRUE(chain.EffectAt(0).enabled);
  EXPECT_TRUE(chain.EffectAt(1).enabled);
  EXPECT_TRUE(chain.DepthMask());
  // A deleted node leaves its effect disabled.
  scene.DeleteNode(Find<DOF>("d"));
  EXPECT_FALSE(chain.EffectAt(1).enabled);
  EXPECT_FALSE(chain.DepthMask());
}

TEST_F(ScreenNodes, RoundTripByteForByte) {
  Load(Node("Back2D", "back", "<Texture_filname val=\"sky.jpg\"/><Texture_path val=\"Data/Textures/\"/>"
                              "<Color_B val=\"0.25\"/><Power val=\"0.5\"/>") +
       Node("Fade", "fade", "<UseAlpha val=\"1\"/>") + Node("Glow", "glow", "<WhiteCutoff val=\"0.7\"/>") +
       Node("DOF", "dof", "<power val=\"0.3\"/>"));
  std::string saved = scene.SaveSceneToText();
  for (const char* element : {"<Texture_filname val=\"sky.jpg\">", "<Color_B val=\"0.250000\">",
                              "<UseDesktop val=\"0\">", "<Power val=\"0.500000\">", "<UseAlpha val=\"1\">",
                              "<WhiteCutoff val=\"0.700000\">", "<Luminance val=\"0.080000\">",
                              "<power val=\"0.300000\">"})
    EXPECT_NE(saved.find(element), std::string::npos) << element;
  DevicelessServices secondOffline;
  Scene second{ProgramTypes(), secondOffline};
  second.Initialise();
  ASSERT_EQ(second.LoadSceneFromText(saved.data(), saved.size()), kSceneLoaded);
  EXPECT_EQ(second.SaveSceneToText(), saved);
}

// The hand-written scene with one node of every screen and overlay type
// (tests/data/scenes/make_screen_overlays.py): nothing skipped, and saved
// again it is the same file to the byte.
TEST(ScreenOverlayScene, LoadsWithNothingSkippedAndSavesByteForByte) {
  const std::string path = std::string(KETRA_TEST_DATA) + "/scenes/screen_overlays.xml";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes, nullptr)) << path;
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  SceneLoadReport report;
  ASSERT_EQ(scene.LoadScene(path.c_str(), &report), kSceneLoaded) << report.error;
  EXPECT_TRUE(report.issues.empty());
  EXPECT_EQ(report.nodesRead, 7);
  for (const char* type : {"Back2D", "Fade", "Glow", "DOF", "Clock3D", "Messages", "X Day"}) {
    bool found = false;
    for (int i = 0; i < scene.ObjectCount(); ++i) found = found || std::strcmp(scene.ObjectAt(i)->GetTypeInfo().TypeName(), type) == 0;
    EXPECT_TRUE(found) << type;
  }
  EXPECT_EQ(scene.SaveSceneToText(), std::string(bytes.begin(), bytes.end()));
}

#else  // the pictures, drawn on the headless device

// [SECTION] Frames drawn headless

constexpr uint32_t kW = 160, kH = 120;

class ScreenPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gpu_ = std::make_unique<HeadlessServices>("screen nodes test", kW, kH); }
  static void TearDownTestSuite() {
    gpu_.reset();
    VideoShutdown();
  }
  void SetUp() override {
    ASSERT_TRUE(gpu_->ready);
    scene_ = std::make_unique<Scene>(ProgramTypes(), gpu_->services);
    scene_->Initialise();
  }
  void TearDown() override { scene_.reset(); }
  void Load(const std::string& nodes) {
    std::string text = SceneText(nodes);
    ASSERT_EQ(scene_->LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
    scene_->StartPlaying();
  }
  // One frame over a cleared background.
  void Frame(uint32_t clear) {
    RenderDevice& d = gpu_->device;
    d.SetViewport(0, 0, kW, kH);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, clear, 1.0f, 0);
    d.BeginScene();
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsCullMode, kCullNone);
    scene_->Update(0.02f);
    scene_->Render(false);
    d.EndScene();
  }
  uint32_t Pixel(uint32_t x, uint32_t y) { return BackBufferPixel(*gpu_->device.Device(), x, y) & 0xFFFFFF; }

  static inline std::unique_ptr<HeadlessServices> gpu_;
  std::unique_ptr<Scene> scene_;
};

TEST_F(ScreenPictures, FadeOfFullRedTintsTheWholeFrame) {
  Load(Node("Fade", "f", "<Color_R val=\"1\"/><Color_G val=\"0\"/><Color_B val=\"0\"/><UseAlpha val=\"1\"/>"));
  Frame(0xFF3060C0);
  for (auto [x, y] : {std::pair{0u, 0u}, {kW - 1, 0u}, {kW / 2, kH / 2}, {0u, kH - 1}, {kW - 1, kH - 1}})
    EXPECT_EQ(Pixel(x, y), 0xFF0000u) << x << "," << y;
  // Half power covers half.
  scene_->SendCommand("f", "setPower", Params({"0.5", "0.01"}));
  Frame(0xFF0000FF);
  uint32_t mid = Pixel(kW / 2, kH / 2);
  EXPECT_NEAR(int(mid >> 16), 128, 3);
  EXPECT_NEAR(int(mid & 0xFF), 127, 3);
}

TEST_F(ScreenPictures, AdditiveFadeAddsItsColourAndBack2DStaysBehind) {
  Load(Node("Back2D", "b", "<Color_R val=\"0\"/><Color_G val=\"0\"/><Color_B val=\"0.5\"/>") +
       Node("Fade", "f", "<Color_R val=\"0.25\"/><Color_G val=\"0\"/><Color_B val=\"0\"/><Power val=\"1\"/>"));
  Frame(0xFF000000);
  uint32_t p = Pixel(kW / 3, kH / 3);
  EXPECT_NEAR(int(p >> 16), 63, 2);           // the Fade's red added
  EXPECT_NEAR(int(p & 0xFF), 127, 2);         // over the Back2D's blue
  EXPECT_EQ(int(p >> 8 & 0xFF), 0);
  // Hidden, the Fade adds nothing; power 0 draws nothing.
  scene_->SendCommand("f", "Hide", CommandParams{});
  scene_->SendCommand("b", "setPower", Params({"0", "0.01"}));
  Frame(0xFF000000);
  Frame(0xFF000000);
  EXPECT_EQ(Pixel(kW / 3, kH / 3), 0u);
}

TEST_F(ScreenPictures, GlowNodeBrightensABrightFrameAndLeavesADarkOneDark) {
  std::vector<uint8_t> text;
  ASSERT_TRUE(ReadWholeFile(KETRA_DATA_DIR "/Data/Shaders/Glow.fx", text, nullptr));
  ASSERT_TRUE(gpu_->services.effects.AddEffect(text.data(), text.size(), "Glow.fx", "Data\\Shaders\\", false, true));
  gpu_->services.post.Initialize();
  // The Fade (layer 22) is drawn before the post-processing stage, so the
  // glow works on it: a dim grey frame stays as it is, a light one brightens.
  Load(Node("Glow", "g", "<power val=\"1\"/>") +
       Node("Fade", "f", "<Color_R val=\"1\"/><Color_G val=\"1\"/><Color_B val=\"1\"/><Power val=\"0.1\"/>"));
  Frame(0xFF000000);
  EXPECT_NEAR(int(Pixel(kW / 2, kH / 2) & 0xFF), 25, 2);
  scene_->SendCommand("f", "setPower", Params({"0.6", "0.01"}));
  Frame(0xFF000000);
  Frame(0xFF000000);
  EXPECT_GT(int(Pixel(kW / 2, kH / 2) & 0xFF), 153 + 20);
  // Deactivated while playing: the grey comes through unchanged.
  scene_->SendCommand("g", "Deactivate", CommandParams{});
  Frame(0xFF000000);
  EXPECT_NEAR(int(Pixel(kW / 2, kH / 2) & 0xFF), 153, 2);
}

#endif

}  // namespace
