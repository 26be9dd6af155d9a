// The saver application: turns the command-line switch into a run mode,
// reads the pack's settings and texts, refuses a second instance, creates the
// mode's windows, sets up the render device and runs the single-threaded
// loop that dispatches window messages and, between them, draws frames.
// Depends on the media pack, the render device, the window layer and the
// subsystem hand-over points of subsystem_hooks.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dib_picture.h"
#include "app/display_sleep.h"
#include "app/frame_pacer.h"
#include "app/saver_mode.h"
#include "app/saver_settings.h"
#include "app/test_hooks.h"
#include "app/window_proc.h"
#include "media/media_pack.h"
#include "platform/gpu_types.h"
#include "platform/instance_lock.h"
#include "platform/window_messages.h"

class RegistryStore;
class RenderDevice;

constexpr const char* kSaverWindowClass = "Ketra 3D Saver";
constexpr const char* kSaverWindowTitle = "Ketra 3D Saver";
constexpr int kMaxMonitors = 9;

struct MonitorRecord {
  char adapterDescription[128] = {};
  char monitorDescription[128] = {};
  uintptr_t monitor = 0;  // non-zero for a display attached to the desktop
  int left = 0, top = 0, right = 0, bottom = 0;
  int adapterIndex = -1;
  WindowHandle window = kNoWindow;
};

// The render states every frame of a scene starts from (blending, fog, the
// texture stages and samplers, the view): the saver's, and the editor's too.
void SetSceneRenderDefaults(RenderDevice& device);

class SaverApp {
 public:
  // pack: the media pack the saver reads (normally its own, GetPackView()).
  explicit SaverApp(PackView pack);
  virtual ~SaverApp();
  SaverApp(const SaverApp&) = delete;
  SaverApp& operator=(const SaverApp&) = delete;

  // Overridable steps, in their fixed order.
  virtual void OnRunStart() {}
  virtual void OnSettingsWritten() {}
  virtual void OnDefaultsRestored() {}
  virtual void OnDialogListsFilled(WindowHandle) {}
  virtual intptr_t DefaultDialogProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
  virtual intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual void OnBeforeMonitors() {}
  virtual void SetDefaultRenderStates();
  virtual void DrawLoadingScreen();
  virtual int OnResourcesLoaded() { return 0; }
  virtual void UpdateView(float seconds);
  virtual void RenderFrame();
  virtual int OnShutdown() { return 0; }

  // Start-up up to and including window creation.
  void Create(const char* commandLine);
  // Performs the mode; returns when the program is to exit.
  void Run();
  // The process's exit status: 0, also when a stop signal ended the run,
  // and 1 when the command line named no usable preview window.
  int ExitStatus() const { return exitStatus_; }
  void RunSaver();
  GpuResult Frame();
  void EndSaver();
  intptr_t WindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  SaverMode Mode() const { return mode_; }
  uint64_t ParentWindow() const { return parentWindow_; }
  bool OkToRun() const { return okToRun_; }
  bool QuitRequested() const { return quit_; }
  WindowHandle MainWindow() const { return mainWindow_; }
  int MonitorCount() const { return monitorCount_; }
  const MonitorRecord& Monitor(int i) const { return monitors_[i]; }
  SaverSettings& Settings() { return settings_; }
  const PackSettings& Pack() const { return pack_; }
  PackView PackData() const { return packView_; }
  int FramesPerSecond() const { return procState_.framesPerSecond; }
  const FrameStats& Stats() const { return stats_; }
  const TestHooks& Hooks() const { return hooks_; }

 private:
  bool PreviewWindowUsable(const char* commandLine) const;
  bool HostWindowUsable();  // also settles the window to draw into
  void ApplyHostOptions();
  void EnumerateMonitors();
  bool CreateWindows();
  bool SetUpDevice();
  void WriteScreenshotOnce();
  bool WriteScreenshot(const std::string& file);
  void LoadPreviewPicture();

  PackView packView_;
  PackSettings pack_;
  SaverSettings settings_;
  SaverMode mode_ = SaverMode::kConfig;
  uint64_t parentWindow_ = 0;  // also the host's window to draw into
  HostedRequest hosted_;
  WindowHandle mainWindow_ = kNoWindow;
  MonitorRecord monitors_[kMaxMonitors];
  int monitorCount_ = 0;
  bool quit_ = false;
  bool okToRun_ = false;
  int exitStatus_ = 0;
  bool loggingSwitch_ = false;  // the log stays off in the saver
  float lastFrameTime_ = 0;
  long totalFrames_ = 0;
  WindowProcState procState_;
  DibPicture previewPicture_;
  std::vector<uint32_t> previewPixels_;
  InstanceLock windowLock_;
  TestHooks hooks_;
  FrameStats stats_;
  FramePacer pacer_;
  DisplaySleepWatch displaySleep_;
  bool screenshotWritten_ = false;
};

// The run's one render device, made on first use: the shell creates the
// device on it, and the services handed to the scene draw with it.
RenderDevice& TheRenderDevice();
