// The shipped demo, end to end: the saver runs its own pack headless for a
// dozen seconds of scene time and the frames show a moving, lit scene that
// found every file it asked its pack for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/image_io.h"
#include "saver_process.h"

namespace {

struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

// Distinct colours over a coarse grid: a cleared or flat frame has one or two.
size_t DistinctColours(const Picture& p) {
  std::set<uint32_t> colours;
  for (int y = 0; y < p.height; y += 8)
    for (int x = 0; x < p.width; x += 8) colours.insert(p.pixels[size_t(y) * size_t(p.width) + size_t(x)] & 0xF0F0F0);
  return colours.size();
}

// Mean absolute difference per channel, 0 to 255.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
  return sum / double(a.pixels.size() * 3);
}

TEST(Demo, PlaysAMovingLitSceneWithEveryMemberItNames) {
  TempFolder folder;
  // 40 ms steps: frame 300 is 12 s into the scene, past the first shot.
  const int kFrames = 300, kEvery = 50;
  SaverProcess saver;
  ASSERT_TRUE(saver.Start({"/t"},
                          {"SDL_VIDEODRIVER=offscreen", "KETRA3D_NO_MESSAGE_BOX=1", "KETRA3D_NOVSYNC=1",
                           "XDG_RUNTIME_DIR=" + folder.path, "XDG_CONFIG_HOME=" + folder.path + "/config",
                           "KETRA3D_FRAMES=" + std::to_string(kFrames), "KETRA3D_FIXED_STEP=40", "KETRA3D_STATS=1",
                           "KETRA3D_SCREENSHOT=" + folder.path + "/demo.png",
                           "KETRA3D_SCREENSHOT_EVERY=" + std::to_string(kEvery)},
                          folder.path));
  ASSERT_EQ(saver.Wait(600), 0);
  std::string out = saver.Output();
  EXPECT_NE(out.find("failed_members: 0\n"), std::string::npos) << out;

  std::vector<Picture> frames;
  for (int frame = kEvery; frame <= kFrames; frame += kEvery) {
    char name[32];
    std::snprintf(name, sizeof(name), "/demo-%05d.png", frame);
    Picture p;
    ASSERT_TRUE(ReadImage(folder.path + name, p.pixels, p.width, p.height)) << name;
    EXPECT_GT(DistinctColours(p), 40u) << name << " is flat or black";
    frames.push_back(std::move(p));
  }
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_GT(MeanDifference(frames[i - 1], frames[i]), 2.0) << "frames " << i * kEvery << " and " << (i + 1) * kEvery;
}

}  // namespace
