// The shipped demo, end to end: the saver runs its own pack headless for
// twenty seconds of scene time and the frames show a moving, lit scene that
// found every file it asked its pack for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "../support/pixels.h"
#include "platform/image_io.h"
#include "saver_process.h"

namespace {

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

// The share of pixels where some channel changed by more than 8.
double ChangedShare(const Picture& a, const Picture& b) {
  size_t changed = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) > 8) {
        ++changed;
        break;
      }
  return double(changed) / double(a.pixels.size());
}

TEST(Demo, PlaysAMovingLitSceneWithEveryMemberItNames) {
  TempFolder folder{"ketra_saver"};
  // 40 ms steps: frame 500 is 20 s into the scene, longer than any one shot
  // of the demo, so the series holds a change of camera.
  const int kFrames = 500, kEvery = 50;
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
  // Something moves between any two frames 2 s apart (the bird, a drifting
  // or flying camera), and at least once the whole view changes.
  double largest = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GT(ChangedShare(frames[i - 1], frames[i]), 0.0002) << "frames " << i * kEvery << " and " << (i + 1) * kEvery;
    largest = std::max(largest, MeanDifference(frames[i - 1], frames[i]));
  }
  EXPECT_GT(largest, 8.0) << "no change of view in 20 s";
}

}  // namespace
