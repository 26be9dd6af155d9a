// The frame cap's timing on a clock the test drives: frames keep to the cap's
// grid, late frames are made up without bursts, and no cap never waits.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_pacer.h"

namespace {

// Runs a loop as the saver does for totalMs: waits what the pacer says, then
// starts a frame that takes frameMs (plus lateMs for the frames listed in
// late). Returns the start time of every frame.
std::vector<double> RunLoop(FramePacer& pacer, double totalMs, double frameMs, std::vector<std::pair<int, double>> late = {}) {
  std::vector<double> starts;
  double now = 0;
  while (now < totalMs) {
    double wait = pacer.WaitMs(now);
    if (wait > 0) {
      now += wait;
      continue;
    }
    pacer.FrameStarted(now);
    starts.push_back(now);
    now += frameMs;
    for (auto [frame, ms] : late)
      if (frame == static_cast<int>(starts.size())) now += ms;
  }
  return starts;
}

TEST(FramePacer, KeepsFramesOnTheCapsGrid) {
  FramePacer pacer;
  pacer.SetCap(20);
  std::vector<double> starts = RunLoop(pacer, 5000, 3);
  ASSERT_EQ(starts.size(), 100u);
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_DOUBLE_EQ(starts[i], 50.0 * static_cast<double>(i)) << i;
}

TEST(FramePacer, NoCapNeverWaits) {
  for (int cap : {0, -5}) {
    FramePacer pacer;
    pacer.SetCap(cap);
    EXPECT_EQ(pacer.Cap(), 0);
    EXPECT_EQ(RunLoop(pacer, 1000, 4).size(), 250u) << cap;
  }
}

// Frames slower than the cap run back to back: the cap never slows them further.
TEST(FramePacer, SlowFramesAreNotDelayed) {
  FramePacer pacer;
  pacer.SetCap(60);
  std::vector<double> starts = RunLoop(pacer, 1000, 40);
  EXPECT_EQ(starts.size(), 25u);
}

// A frame that ends 13 ms past the next frame's time (within one interval) is made up by the next ones, so the
// count over the run stays that of the cap; one 500 ms late restarts the grid
// rather than releasing ten frames at once.
TEST(FramePacer, LateFramesAreMadeUpWithoutABurst) {
  FramePacer pacer;
  pacer.SetCap(20);
  std::vector<double> slightly = RunLoop(pacer, 5000, 3, {{10, 60}});
  EXPECT_EQ(slightly.size(), 100u);
  EXPECT_DOUBLE_EQ(slightly[10], 513.0);
  EXPECT_DOUBLE_EQ(slightly[11], 550.0);

  pacer.SetCap(20);
  std::vector<double> starts = RunLoop(pacer, 5000, 3, {{10, 500}});
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 50.0 - 1e-9) << i;
  EXPECT_DOUBLE_EQ(starts[10], 953.0);  // the late frame's successor starts at once, then a new grid
  EXPECT_DOUBLE_EQ(starts[11], 1003.0);
}

TEST(FramePacer, RestartLetsTheNextFrameStartAtOnce) {
  FramePacer pacer;
  pacer.SetCap(10);
  pacer.FrameStarted(1000);
  EXPECT_DOUBLE_EQ(pacer.WaitMs(1030), 70.0);
  pacer.Restart();
  EXPECT_EQ(pacer.WaitMs(1030), 0.0);
  pacer.FrameStarted(1030);
  EXPECT_DOUBLE_EQ(pacer.WaitMs(1040), 90.0);
}

}  // namespace
