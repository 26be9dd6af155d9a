// Test hooks and frame statistics (see test_hooks.h).
#include "app/test_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "media/media_pack.h"
#include "platform/process_info.h"

// The extension is stripped only when the last dot follows the last slash: "shots/a.png" at frame
// 7 gives "shots/a-00007.png", while "run.d/shot" keeps its name and gives "run.d/shot-00007.png";
// numbers above five digits just grow wider.
std::string TestHooks::SeriesFile(long frame) const {
  std::string stem = screenshot;
  size_t dot = stem.find_last_of('.'), slash = stem.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  char number[24];
  std::snprintf(number, sizeof(number), "-%05ld.png", frame);
  return stem + number;
}

TestHooks TestHooks::FromEnvironment() {
  TestHooks hooks;
  // Negative counts clamp to 0, and text that is not a number parses as 0, so both mean off.
  if (const char* v = std::getenv("KETRA3D_FRAMES")) hooks.frames = std::max(0L, std::strtol(v, nullptr, 10));
  if (const char* v = std::getenv("KETRA3D_SCREENSHOT")) hooks.screenshot = v;
  if (const char* v = std::getenv("KETRA3D_SCREENSHOT_EVERY"))
    hooks.screenshotEvery = std::max(0L, std::strtol(v, nullptr, 10));
  // On when set and not starting with '0': "1" or "yes" turn it on, "" or "0" leave it off.
  if (const char* v = std::getenv("KETRA3D_NOVSYNC")) hooks.noVsync = v[0] != '\0' && v[0] != '0';
  // Negative or unparsable steps clamp to 0, meaning measured time.
  if (const char* v = std::getenv("KETRA3D_FIXED_STEP")) hooks.fixedStepMs = std::max(0.0f, std::strtof(v, nullptr));
  if (const char* v = std::getenv("KETRA3D_STATS")) hooks.stats = v[0] != '\0' && v[0] != '0';
  if (const char* v = std::getenv("KETRA3D_FRAME_LOG")) hooks.frameLog = v;
  if (const char* v = std::getenv("KETRA3D_DISPLAY_POWER")) hooks.displayPowerFile = v;
  return hooks;
}

FrameStats::FrameStats() { records_.reserve(kMaxRecorded); }

void FrameStats::RecordPresent() {
  double now = MonotonicSeconds(), cpu = ProcessCpuSeconds();
  // The first present only stamps the start-up time; each later one records the interval since the
  // previous, so N frames give N-1 records, and once kMaxRecorded are held records stop while
  // frames_ keeps counting.
  if (frames_ == 0) firstFrameSeconds_ = SecondsSinceProcessStart();
  else if (records_.size() < kMaxRecorded)
    records_.push_back({static_cast<float>(sceneSeconds_), static_cast<float>((now - lastPresent_) * 1000.0),
                        static_cast<float>((cpu - lastCpu_) * 1000.0)});
  // Updated on every frame, also past the record limit, so each interval spans two adjacent
  // presents.
  lastPresent_ = now;
  lastCpu_ = cpu;
  ++frames_;
}

bool FrameStats::WriteFrameLog(const std::string& file) const {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  for (const FrameRecord& r : records_) std::fprintf(out, "%.3f %.3f %.3f\n", r.sceneSeconds, r.wallMs, r.cpuMs);
  // A failed close, as when buffered data cannot be written, also returns false.
  return std::fclose(out) == 0;
}

void FrameStats::Print(std::FILE* out) const {
  std::vector<float> sorted;
  sorted.reserve(records_.size());
  for (const FrameRecord& r : records_) sorted.push_back(r.wallMs);
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank on the sorted wall times: with 11 records p95 gives index 0.95*10+0.5 = 10, the
  // largest, and the median gives 5.5, cut to 5; no records print 0.
  auto percentile = [&](double p) -> double {
    if (sorted.empty()) return 0;
    size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
  };
  std::fprintf(out, "frames: %ld\n", frames_);
  std::fprintf(out, "first_frame_seconds: %.3f\n", firstFrameSeconds_);
  std::fprintf(out, "frame_ms_median: %.3f\n", percentile(0.5));
  std::fprintf(out, "frame_ms_p95: %.3f\n", percentile(0.95));
  std::fprintf(out, "peak_memory_mib: %.1f\n", static_cast<double>(PeakResidentKiB()) / 1024.0);
  std::vector<std::string> failed = MediaPack::FailedMembers();
  std::fprintf(out, "failed_members: %zu\n", failed.size());
  for (const std::string& name : failed) std::fprintf(out, "failed_member: %s\n", name.c_str());
  std::fprintf(out, "scene_seconds: %.3f\n", sceneSeconds_);
}

DisplayPower ReadDisplayPowerFile(const std::string& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  // Case-sensitive; a missing or unreadable file leaves word empty, which gives kOn like any
  // unknown word.
  if (word == "standby") return DisplayPower::kStandby;
  if (word == "suspend") return DisplayPower::kSuspend;
  if (word == "off") return DisplayPower::kOff;
  return DisplayPower::kOn;
}
