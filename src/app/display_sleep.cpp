// The display's sleep, polled (see display_sleep.h).
#include "app/display_sleep.h"

#include <utility>

DisplaySleepWatch::DisplaySleepWatch(std::function<DisplayPower()> query, double pollMs)
    : query_(std::move(query)), pollMs_(pollMs) {}

bool DisplaySleepWatch::Asleep(double nowMs) {
  // The first call always asks, since polled_ starts false; until nextPollMs_ the cached answer is
  // returned without a round trip.
  if (polled_ && nowMs < nextPollMs_) return asleep_;
  polled_ = true;
  nextPollMs_ = nowMs + pollMs_;
  bool asleep = query_() != DisplayPower::kOn;
  // Only a change from asleep to on sets resumed_, and it stays set until TakeResumed reads it.
  if (asleep_ && !asleep) resumed_ = true;
  asleep_ = asleep;
  return asleep_;
}

bool DisplaySleepWatch::TakeResumed() {
  bool resumed = resumed_;
  resumed_ = false;
  return resumed;
}
