// Whether the display is powered down (DPMS standby, suspend or off), so
// that the saver draws nothing and waits while nobody can see a frame, and
// restarts its time base when the display comes back so the scene does not
// jump ahead by the time it slept.
#pragma once

#include <functional>

#include "platform/window_system.h"

class DisplaySleepWatch {
 public:
  // query: asks the display's power level; it is a round trip to the X
  // server, so it is asked at most once per pollMs.
  explicit DisplaySleepWatch(std::function<DisplayPower()> query, double pollMs = 500);
  // Whether the display was not on when last asked (asking again when due).
  bool Asleep(double nowMs);
  // True once after the display came back on; the caller then restarts its time base.
  bool TakeResumed();

 private:
  std::function<DisplayPower()> query_;
  double pollMs_;
  double nextPollMs_ = 0;
  bool polled_ = false;
  bool asleep_ = false;
  bool resumed_ = false;
};
