// Test and benchmark hooks of the saver, read once from the environment:
//   KETRA3D_FRAMES=N        end the run (as a wake-up would) after N frames
//   KETRA3D_SCREENSHOT=F    write the last presented frame to F (PNG) at exit
//   KETRA3D_SCREENSHOT_EVERY=N  also write every Nth frame, as F without its
//                           extension + "-" + the frame number + ".png"
//   KETRA3D_NOVSYNC=1       do not wait for vertical retrace
//   KETRA3D_FIXED_STEP=MS   every frame advances the scene by exactly MS ms
//   KETRA3D_STATS=1         print frame statistics at exit
//   KETRA3D_FRAME_LOG=F     write one line per frame to F at exit: the scene
//                           time, the frame's wall and process CPU milliseconds
//   KETRA3D_SEED=N          seed the random numbers with N (read in main)
//   KETRA3D_DISPLAY_POWER=F the display's power level is read from file F
//                           ("on", "standby", "suspend" or "off"; a missing
//                           file is "on") instead of the X server's DPMS
// FRAMES, NOVSYNC and FIXED_STEP also lift the user's frame cap.
// Never command-line switches: those belong to the screensaver contract.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/window_system.h"

struct TestHooks {
  long frames = 0;  // 0 = run until woken
  std::string screenshot;
  long screenshotEvery = 0;  // 0 = only the last frame
  bool noVsync = false;
  float fixedStepMs = 0;  // 0 = measured time
  bool stats = false;
  std::string frameLog;
  std::string displayPowerFile;

  static TestHooks FromEnvironment();
  // A frame count, no waiting for retrace or a fixed step: the frames run
  // back to back, beyond the user's frame cap.
  bool RunsUncapped() const { return frames > 0 || noVsync || fixedStepMs > 0; }
  // The file of frame number frame (counted from 1) in a series.
  std::string SeriesFile(long frame) const;
};

// Frame timing for KETRA3D_STATS; storage is reserved up front so that
// recording never allocates during the run.
class FrameStats {
 public:
  FrameStats();
  void RecordPresent();  // call right after each Present
  void AddSceneSeconds(float seconds) { sceneSeconds_ += seconds; }
  long Frames() const { return frames_; }
  // frames, first_frame_seconds, frame_ms_median, frame_ms_p95, peak_memory_mib,
  // failed_members, scene_seconds (the time the scene was advanced by)
  void Print(std::FILE* out) const;
  // "scene_seconds wall_ms cpu_ms" per frame after the first; false when the
  // file cannot be written.
  bool WriteFrameLog(const std::string& file) const;

 private:
  static constexpr size_t kMaxRecorded = 1 << 16;
  long frames_ = 0;
  double firstFrameSeconds_ = 0;
  double lastPresent_ = 0;
  double lastCpu_ = 0;
  double sceneSeconds_ = 0;
  struct FrameRecord {
    float sceneSeconds, wallMs, cpuMs;
  };
  std::vector<FrameRecord> records_;
};

// KETRA3D_DISPLAY_POWER's file: its first word, "on" when missing or unknown.
DisplayPower ReadDisplayPowerFile(const std::string& file);
