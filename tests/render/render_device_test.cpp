// The render device without drawing: adapter and mode tables, display-mode
// choice, video.ini, brightness curves, transforms and frustum, lights,
// errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "render/render_device.h"

namespace {

// Builds one display with the given modes and a fixed 1280 x 1024 desktop; a test that wants no
// desktop size zeroes it afterwards.
DisplayFacts Display(const char* name, std::vector<DisplayFacts::Mode> modes) {
  DisplayFacts facts;
  facts.description = name;
  facts.modes = std::move(modes);
  facts.desktopWidth = 1280, facts.desktopHeight = 1024;
  return facts;
}

// Of the six modes given, the expected list sorts by size and drops the duplicate 800 x 600 and
// the 320 x 200 mode. Each resolution kept shows up at 16 and then at 32 bits, even 640 x 480,
// which was offered only at 24, and 800 x 600, which was offered only at 32.
TEST(Adapters, ModesAreSortedFilteredAndSixteenBitFirst) {
  RenderDevice device;
  ASSERT_EQ(device.EnumerateAdapters({Display("Screen", {{1024, 768, 32}, {800, 600, 32}, {800, 600, 32},
                                                           {320, 200, 32}, {1024, 768, 16}, {640, 480, 24}})}),
            0);
  ASSERT_EQ(device.AdapterCount(), 1);
  const AdapterRecord& a = device.Adapter(0);
  std::vector<std::string> got;
  for (int i = 0; i < a.modeCount; ++i)
    got.push_back(std::to_string(a.modes[i].width) + "x" + std::to_string(a.modes[i].height) + "/" +
                  std::to_string(FormatBitCount(a.modes[i].format)));
  std::vector<std::string> expected = {"640x480/16", "640x480/32", "800x600/16", "800x600/32", "1024x768/16", "1024x768/32"};
  EXPECT_EQ(got, expected);
  // A single ordinary display is taken as a hardware device.
  EXPECT_STREQ(a.deviceType, "HAL");
  // Initial settings: the first mode, full screen, neutral brightness, deepest depth buffer.
  EXPECT_EQ(device.Width, 640u);
  EXPECT_EQ(device.Height, 480u);
  EXPECT_EQ(device.BitCount, 16);
  EXPECT_EQ(device.Windowed, 0u);
  EXPECT_EQ(device.Brightness, 100);
  EXPECT_EQ(device.DepthFormat, uint32_t{kFmtD32});
}

TEST(Adapters, PerfHudAdapterIsChosenWithTheReferenceDevice) {
  RenderDevice device;
  // The second display is the one chosen, so the chosen adapter index is 1 and the device type is
  // the reference one.
  ASSERT_EQ(device.EnumerateAdapters({Display("Screen", {{1024, 768, 32}}), Display("NVIDIA PerfHUD", {{800, 600, 32}})}), 0);
  EXPECT_EQ(device.AdapterCount(), 2);
  EXPECT_EQ(device.ChosenAdapter(), 1);
  EXPECT_EQ(device.ChosenDeviceType(), DeviceType::kRef);
  // The width comes from the chosen display's only mode, not from the first display's 1024.
  EXPECT_EQ(device.Width, 800u);
}

TEST(Adapters, VirtualDisplayWithoutUsableModesStillCounts) {
  RenderDevice device;
  // The only mode is 0 x 0 at 0 bits and the desktop size is zero too.
  DisplayFacts headless = Display("offscreen", {{0, 0, 0}});
  headless.desktopWidth = headless.desktopHeight = 0;
  ASSERT_EQ(device.EnumerateAdapters({headless}), 0);
  // Enumeration still succeeds, and the settings fall back to 1024 x 768 at 32 bits.
  EXPECT_EQ(device.Width, 1024u);
  EXPECT_EQ(device.Height, 768u);
  EXPECT_EQ(device.BitCount, 32);
  // An empty display list is the one case here that fails, with kErrNoCompatibleDevices.
  EXPECT_EQ(device.EnumerateAdapters({}), kErrNoCompatibleDevices);
}

// SetDisplayMode takes a size only if it is listed and a sampling type only if it is supported. A
// rejected call keeps every earlier setting, so width 1280 and type 4 survive the 800 x 600
// request with type 1.
TEST(Adapters, SetDisplayModeTakesOnlyListedModesAndSupportedSampling) {
  RenderDevice device;
  device.EnumerateAdapters({Display("Screen", {{1024, 768, 32}, {1280, 1024, 32}})});
  device.SetDisplayMode(1280, 1024, 32, 4);
  EXPECT_EQ(device.Width, 1280u);
  EXPECT_EQ(device.BackBufferFormat, uint32_t{kFmtX8R8G8B8});
  EXPECT_EQ(device.MultiSampleType, 4u);
  device.SetDisplayMode(800, 600, 32, 1);  // not listed; type 1 is never offered
  EXPECT_EQ(device.Width, 1280u);
  EXPECT_EQ(device.MultiSampleType, 4u);
  // Dropping to 16 bits switches the back buffer format to R5G6B5.
  device.SetDisplayMode(1024, 768, 16, 0);
  EXPECT_EQ(device.Width, 1024u);
  EXPECT_EQ(device.BitCount, 16);
  EXPECT_EQ(device.BackBufferFormat, uint32_t{kFmtR5G6B5});
}

// Each test runs with a fresh temporary folder as the working directory, so video.ini is read and
// written there. getcwd with a null buffer allocates the saved path, which TearDown frees after
// changing back and before removing the folder.
class VideoIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra_video");
    ASSERT_FALSE(folder_.empty());
    old_ = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(old_), 0);
    std::free(old_);
    RemoveFolder(folder_);
  }
  std::string Read() {
    std::ifstream in("video.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_;
  char* old_ = nullptr;
};

TEST_F(VideoIniTest, MissingFileWritesDefaults) {
  RenderDevice device;
  device.EnumerateAdapters({Display("Screen", {{1024, 768, 32}, {800, 600, 32}})});
  device.LoadVideoSettings();
  // These key spellings are the ones LoadVideoSettings reads back in the next tests, so the
  // written and read names must stay equal.
  EXPECT_EQ(Read(), "FullScreen=1\nWidth=1024\nHeigth=768\nBitCount=32\nZBuffer_Depth=24\nMultiSampleType=0\nBrightness=100\n");
}

// There is no 32-bit 1024 x 768 mode, so the defaults take the first sorted mode instead, which is
// 800 x 600 at 16 bits.
TEST_F(VideoIniTest, DefaultsFallBackToTheFirstModeWithoutA32BitXga) {
  RenderDevice device;
  device.EnumerateAdapters({Display("Screen", {{1024, 768, 16}, {800, 600, 16}})});
  device.WriteDefaultVideoSettings();
  EXPECT_EQ(device.Width, 800u);
  EXPECT_EQ(device.BitCount, 16);
}

// The file holds every key in the written order, and every value listed is adopted: FullScreen=0
// sets Windowed to 1, a depth of 16 gives D16, and sampling 3 and brightness 150 are kept.
TEST_F(VideoIniTest, ReadsLinesInOrderAndIgnoresUnsupportedValues) {
  { std::ofstream("video.ini") << "FullScreen=0\nWidth=1280\nHeigth=1024\nBitCount=32\nZBuffer_Depth=16\nMultiSampleType=3\nBrightness=150\n"; }
  RenderDevice device;
  device.EnumerateAdapters({Display("Screen", {{1024, 768, 32}, {1280, 1024, 32}})});
  device.LoadVideoSettings();
  EXPECT_EQ(device.Windowed, 1u);
  EXPECT_EQ(device.Width, 1280u);
  EXPECT_EQ(device.DepthFormat, uint32_t{kFmtD16});
  EXPECT_EQ(device.MultiSampleType, 3u);
  EXPECT_EQ(device.Brightness, 150);

  { std::ofstream("video.ini") << "Width=1280\nFullScreen=1\n"; }  // each line has its own pattern
  RenderDevice other;
  other.EnumerateAdapters({Display("Screen", {{1024, 768, 32}, {1280, 1024, 32}})});
  // With Width written first and FullScreen second, neither line matches, so the second device
  // keeps width 1024 and stays full screen.
  other.LoadVideoSettings();
  EXPECT_EQ(other.Width, 1024u);
  EXPECT_EQ(other.Windowed, 0u);
}

// At 100 each entry is i * 256, running 0 to 65280. At 0 each entry is 56 * i. At 200 the green
// channel runs from 38325 to 65355.
TEST(Brightness, Curves) {
  GpuGammaRamp ramp;
  RenderDevice::BrightnessRamp(100, ramp);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp.red[i], i * 256);
  RenderDevice::BrightnessRamp(200, ramp);
  EXPECT_EQ(ramp.green[0], 38325);
  EXPECT_EQ(ramp.green[255], 65355);
  RenderDevice::BrightnessRamp(0, ramp);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp.blue[i], 56 * i);
}

// The field of view is in degrees and halved. The vertical term uses 45 * 0.75, which is the 768 /
// 1024 aspect. The depth terms are far / (far - near) = 300 / 299.95 and -far * near / (far -
// near), and m[2][3] = 1 puts depth into w.
TEST(Transforms, PerspectiveAndProduct) {
  RenderDevice device;
  device.Width = 1024, device.Height = 768;
  device.SetPerspective(45.0f, 0.05f, 300.0f);
  const Float4x4& p = device.GetProjection();
  EXPECT_NEAR(p.m[0][0], 1.0f / std::tan(45.0f * 3.14159265f / 360.0f), 1e-5);
  EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(45.0f * 0.75f * 3.14159265f / 360.0f), 1e-5);
  EXPECT_NEAR(p.m[2][2], 300.0f / 299.95f, 1e-5);
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_NEAR(p.m[3][2], -300.0f * 0.05f / 299.95f, 1e-6);
  EXPECT_EQ(p.m[3][3], 0.0f);
  device.SetWorld(MatrixTranslation(1, 2, 3));
  // The combined matrix must equal world times view times projection in that order, as row
  // vectors.
  Float4x4 expected = MatrixMultiply(MatrixMultiply(device.GetWorld(), device.GetView()), device.GetProjection());
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(device.GetWorldViewProj().m[i][j], expected.m[i][j]);
}

TEST(Transforms, FrustumRejectsABoxBehindTheCamera) {
  RenderDevice device;
  device.Width = 1024, device.Height = 768;
  device.SetPerspective(45.0f, 0.05f, 300.0f);
  // The camera sits at the origin and looks along +z; each box below has a side of 2 around its
  // centre.
  device.LookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  auto box = [](float cx, float cy, float cz, Float3 out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = {cx + (i & 1 ? 1.0f : -1.0f), cy + (i & 2 ? 1.0f : -1.0f), cz + (i & 4 ? 1.0f : -1.0f)};
  };
  Float3 corners[8];
  box(0, 0, 10, corners);
  EXPECT_TRUE(device.IsBoxVisible(corners));
  box(0, 0, -10, corners);
  EXPECT_FALSE(device.IsBoxVisible(corners));
  box(100, 0, 10, corners);  // far to the right
  EXPECT_FALSE(device.IsBoxVisible(corners));
  box(0, 0, 400, corners);  // beyond the far plane
  EXPECT_FALSE(device.IsBoxVisible(corners));
  // The view's inverse undoes it; the camera triple is kept.
  Float4x4 product = MatrixMultiply(device.GetView(), device.GetViewInverse());
  EXPECT_NEAR(product.m[0][0], 1.0f, 1e-5);
  Float3 eye, at, up;
  device.GetCamera(eye, at, up);
  EXPECT_EQ(at.z, 1.0f);
  // Coinciding eye and target leave the view as it was.
  Float4x4 before = device.GetView();
  device.LookAt({5, 5, 5}, {5, 5, 5}, {0, 1, 0});
  EXPECT_EQ(std::memcmp(&before, &device.GetView(), sizeof(before)), 0);
}

// A new device has no point lights, one directional light with red 0.8 and x direction 0.5, and an
// ambient green of 0.2.
TEST(Lights, DefaultsListsAndCapacity) {
  RenderDevice device;
  EXPECT_EQ(device.GetPointLightCount(), 0);
  EXPECT_EQ(device.GetDirectionalLightCount(), 1);
  LightRecord d = device.GetDirectionalLight(0);
  EXPECT_FLOAT_EQ(d.r, 0.8f);
  EXPECT_FLOAT_EQ(d.dx, 0.5f);
  EXPECT_FLOAT_EQ(device.GetAmbient().g, 0.2f);

  LightRecord point;
  point.r = 1, point.x = 3, point.radius = 7, point.dx = 9;  // direction is not kept for points
  // Forty adds stop at kMaxLightsPerKind. Point lights keep position and radius but store their
  // direction as zero.
  for (int i = 0; i < 40; ++i) device.AddPointLight(point);
  EXPECT_EQ(device.GetPointLightCount(), kMaxLightsPerKind);
  EXPECT_EQ(device.GetPointLight(0).dx, 0.0f);
  EXPECT_EQ(device.GetPointLight(0).radius, 7.0f);
  EXPECT_EQ(device.GetDirectionalLightCount(), 0);  // lights exist, none directional
  LightRecord ambient;
  ambient.r = 0.5f;
  device.SetAmbient(ambient);
  EXPECT_FLOAT_EQ(device.GetAmbient().r, 0.5f);
  device.Present();  // no device: the lists still empty
  // Present empties the added point lights and brings back the single default directional light.
  EXPECT_EQ(device.GetPointLightCount(), 0);
  EXPECT_EQ(device.GetDirectionalLightCount(), 1);
  // After one Present the parity reads 1.
  EXPECT_EQ(device.PresentParity(), 1);
}

// Query ids -1 and 5, neither of them created, both read 0. Popping an empty render-target stack
// returns -1.
TEST(Queries, NoQueryReadsZero) {
  RenderDevice device;
  EXPECT_EQ(device.GetQueryResult(-1), 0u);
  EXPECT_EQ(device.GetQueryResult(5), 0u);
  EXPECT_EQ(device.PopRenderTarget(), -1);
}

TEST(Errors, MessagesOfTheTable) {
  EXPECT_STREQ(RenderDevice::ErrorMessage(kErrNoCompatibleDevices), "Could not find any compatible Direct3D\ndevices.");
  EXPECT_STREQ(RenderDevice::ErrorMessage(kGpuOutOfMemory), "Not enough memory.");
  EXPECT_STREQ(RenderDevice::ErrorMessage(kGpuOutOfVideoMemory), "Not enough video memory.");
  // A code missing from the table gets the generic message.
  EXPECT_STREQ(RenderDevice::ErrorMessage(12345), "Generic application error.");
  // The variable is set before ShowError, which returns the code it was given.
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
  EXPECT_EQ(RenderDevice::ShowError(kErrMediaNotFound), kErrMediaNotFound);
}

}  // namespace
