// Keeps the saver's frames at or below the user's frame cap whether or not
// presentation waits for vertical retrace (software renderers and virtual
// machines never do), so frames nobody can see never cost a whole core.
#pragma once

// Frame start times follow a fixed grid of 1/cap seconds. A frame that starts
// late does not move the grid, so short delays are made up and the average
// rate is the cap; a run that fell more than a whole interval behind (slow
// frames, a pause) restarts the grid instead of catching up in a burst.
class FramePacer {
 public:
  // fps 0 (or less): no cap, frames never wait.
  void SetCap(int fps);
  int Cap() const { return cap_; }
  // Milliseconds to wait at nowMs before the next frame may start; 0 when it may start now.
  double WaitMs(double nowMs) const;
  // Call when a frame starts (after WaitMs said 0).
  void FrameStarted(double nowMs);
  // Forget the grid: the next frame starts at once (after a pause).
  void Restart() { started_ = false; }

 private:
  int cap_ = 0;
  double intervalMs_ = 0;
  double nextMs_ = 0;
  bool started_ = false;
};
