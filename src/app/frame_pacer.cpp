// The frame cap's timing (see frame_pacer.h).
#include "app/frame_pacer.h"

void FramePacer::SetCap(int fps) {
  cap_ = fps > 0 ? fps : 0;
  intervalMs_ = cap_ > 0 ? 1000.0 / cap_ : 0;
  started_ = false;
}

double FramePacer::WaitMs(double nowMs) const {
  if (cap_ == 0 || !started_ || nowMs >= nextMs_) return 0;
  return nextMs_ - nowMs;
}

void FramePacer::FrameStarted(double nowMs) {
  if (cap_ == 0) return;
  if (!started_ || nowMs - nextMs_ >= intervalMs_) nextMs_ = nowMs;  // first frame, or too far behind
  nextMs_ += intervalMs_;
  started_ = true;
}
