// The display's sleep as the saver's loop sees it: asked at most every poll
// interval, every level but "on" counts as asleep, and the return is
// reported once.
#include <gtest/gtest.h>

#include "app/display_sleep.h"

namespace {

struct FakeDisplay {
  DisplayPower level = DisplayPower::kOn;
  int asked = 0;
};

TEST(DisplaySleepWatch, EveryLevelButOnIsAsleep) {
  const std::pair<DisplayPower, bool> cases[] = {{DisplayPower::kOn, false},
                                                 {DisplayPower::kStandby, true},
                                                 {DisplayPower::kSuspend, true},
                                                 {DisplayPower::kOff, true}};
  for (auto [level, asleep] : cases) {
    DisplaySleepWatch watch([level] { return level; });
    EXPECT_EQ(watch.Asleep(0), asleep) << static_cast<int>(level);
  }
}

TEST(DisplaySleepWatch, AsksAtMostOncePerIntervalAndReportsTheReturnOnce) {
  FakeDisplay display;
  DisplaySleepWatch watch([&] { ++display.asked; return display.level; }, 500);
  EXPECT_FALSE(watch.Asleep(0));
  for (double t = 1; t < 500; t += 7) EXPECT_FALSE(watch.Asleep(t));
  EXPECT_EQ(display.asked, 1);

  display.level = DisplayPower::kOff;
  EXPECT_FALSE(watch.Asleep(499));  // not asked yet: the last answer holds
  EXPECT_TRUE(watch.Asleep(500));
  EXPECT_EQ(display.asked, 2);
  EXPECT_FALSE(watch.TakeResumed());
  display.level = DisplayPower::kStandby;
  EXPECT_TRUE(watch.Asleep(1000));
  EXPECT_FALSE(watch.TakeResumed());

  display.level = DisplayPower::kOn;
  EXPECT_FALSE(watch.Asleep(1500));
  EXPECT_TRUE(watch.TakeResumed());
  EXPECT_FALSE(watch.TakeResumed());  // once
  EXPECT_FALSE(watch.Asleep(2000));
  EXPECT_FALSE(watch.TakeResumed());
  EXPECT_EQ(display.asked, 5);
}

}  // namespace
