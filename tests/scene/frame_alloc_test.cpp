// The per-frame walks make no heap allocation: a played scene of 2,000 nodes
// whose triggers fire commands by name and by folder every few frames; and
// the particle, billboard and flare types drawn on the headless device
// (buffer refills, effects, occlusion queries) once their scene is playing.
// Its own test program, since it links the counting global operator new.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/allocation_counter.h"
#include "../support/headless_device.h"
#include "generated_scene.h"
#include "model/emd_markers.h"
#include "nodes/all_types.h"
#include "nodes/billboards/flare.h"
#include "nodes/particles/particale_emmiter.h"
#include "platform/file_io.h"

namespace {

TEST(FrameWalk, UpdateAndRenderAllocateNothing) {
  const long start = AllocationCount();
  std::string text = GeneratedSceneText(2000);
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 2000);
  scene.StartPlaying();
  int hidden = 0;
  long before = AllocationCount();
  ASSERT_GT(before, start);  // loading allocates: the counter is the one linked in
  for (int frame = 0; frame < 300; ++frame) {
    scene.Update(1.0f / 60);
    scene.Render(true);
  }
  long during = AllocationCount() - before;
  for (int i = 0; i < scene.ObjectCount(); ++i) hidden += scene.ObjectAt(i)->IsVisible() ? 0 : 1;
  EXPECT_EQ(during, 0);
  EXPECT_GT(hidden, 0);  // the triggers did send their commands
}

TEST(FrameWalk, GlowTypesDrawnOnADeviceAllocateNothing) {
  HeadlessServices headless("frame walk glows", 160, 120);
  ASSERT_TRUE(headless.ready);
  for (const char* name : {"Particals", "BillBoards"}) {
    std::vector<uint8_t> text;
    ASSERT_TRUE(ReadWholeFile(std::string(KETRA_DATA_DIR "/Data/Shaders/") + name + ".fx", text, nullptr));
    ASSERT_TRUE(headless.services.effects.AddEffect(text.data(), text.size(), std::string(name) + ".fx",
                                                    "Data\\Shaders\\", false, true));
  }
  // The occluder meshes, where the glows look for them.
  namespace fs = std::filesystem;
  char folder[] = "/tmp/ketra_frame_walk_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  fs::create_directories("Data/Editor/Meshes");
  std::string error;
  ASSERT_TRUE(WriteEmdMarkers("Data/Editor/Meshes/", error)) << error;
  fs::copy_file("Data/Editor/Meshes/Sphere.EMD", "Data/Editor/Meshes/sphere.EMD");
  fs::copy_file("Data/Editor/Meshes/Sphere.EMD", "Data/Editor/Meshes/Sphere.emd");
  {
    Scene scene{ProgramTypes(), headless.services};
    scene.Initialise();
    ASSERT_EQ(scene.LoadScene(KETRA_TEST_DATA "/glows/glow_scene.xml"), kSceneLoaded);
    scene.StartPlaying();
    RenderDevice& device = headless.device;
    device.SetViewport(0, 0, 160, 120);
    device.SetPerspective(60, 0.1f, 500);
    // Toward the beacon flare, with the emitters in view.
    device.LookAt({0, 4, -20}, {10, 20, 30}, {0, 1, 0});
    GpuDevice& d = *device.Device();
    auto frame = [&] {
      scene.Update(1.0f / 30);
      d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
      d.BeginScene();
      scene.Render(false);
      d.EndScene();
      device.Present();
    };
    for (int i = 0; i < 60; ++i) frame();  // pools filled, caches warm
    const long before = AllocationCount();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(AllocationCount() - before, 0);
    auto* beacon = dynamic_cast<Flare*>(scene.FindNodeByName("Beacon"));
    auto* spray = dynamic_cast<ParticaleEmmiter*>(scene.FindNodeByName("Spray"));
    ASSERT_NE(beacon, nullptr);
    ASSERT_NE(spray, nullptr);
    EXPECT_TRUE(beacon->drawnLastFrame);  // the walk did draw them
    EXPECT_GT(spray->visibleCount, 0);
  }
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
