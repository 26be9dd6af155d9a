// Fading values: Approach stops exactly on the target from either side, and
// ApproachRate gives the rate that gets there in the time asked (1 per
// second for no time).
#include <gtest/gtest.h>

#include "base/approach.h"

namespace {

TEST(Approach, MovesByTheStepAndStopsOnTheTarget) {
  struct Case {
    float value, target, step, want;
  } cases[] = {
      {0.0f, 1.0f, 0.25f, 0.25f},   // up by a step
      {1.0f, 0.0f, 0.25f, 0.75f},   // down by a step
      {0.9f, 1.0f, 0.25f, 1.0f},    // a step past the target from below stops on it
      {0.1f, 0.0f, 0.25f, 0.0f},    // and from above
      {0.5f, 0.5f, 0.25f, 0.5f},    // on the target it stays
      {0.5f, 0.5f, 0.0f, 0.5f},
      {0.2f, 0.7f, 0.0f, 0.2f},     // no time, no movement
      {-1.0f, -3.0f, 1.5f, -2.5f},  // negative values
      {0.0f, 1.0f, 100.0f, 1.0f},   // a huge step (a long frame) lands on the target
  };
  for (const Case& c : cases)
    EXPECT_EQ(Approach(c.value, c.target, c.step), c.want) << c.value << " toward " << c.target << " by " << c.step;
}

TEST(Approach, SmallStepsAddUpToTheTargetWithoutOvershoot) {
  // A fade over 2 seconds of 1/60 s frames: never past 0, exactly 0 at the end.
  float power = 1.0f;
  const float rate = ApproachRate(0.0f, power, 2.0f);
  for (int frame = 0; frame < 130; ++frame) {
    power = Approach(power, 0.0f, rate / 60.0f);
    ASSERT_GE(power, 0.0f) << frame;
  }
  EXPECT_EQ(power, 0.0f);
}

TEST(Approach, RateCoversTheDistanceInTheTime) {
  struct Case {
    float target, current, time, want;
  } cases[] = {
      {1.0f, 0.0f, 2.0f, 0.5f},
      {0.0f, 1.0f, 2.0f, 0.5f},    // the rate is a speed: positive either way
      {0.5f, 0.5f, 1.0f, 0.0f},
      {1.0f, 0.0f, 0.0f, 1.0f},    // no time: 1 per second
      {1.0f, 0.0f, -3.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApproachRate(c.target, c.current, c.time), c.want) << c.current << " to " << c.target << " in " << c.time;
}

}  // namespace
