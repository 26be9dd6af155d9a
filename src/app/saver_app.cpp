// The saver application (see saver_app.h).
//
// [SECTION] Construction and start-up
// [SECTION] Monitors and windows
// [SECTION] Run and device set-up
// [SECTION] Frame
// [SECTION] Window procedure and shutdown
#include "app/saver_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "app/subsystem_hooks.h"
#include "log/log.h"
#include "platform/image_io.h"
#include "platform/process_info.h"
#include "platform/registry_store.h"
#include "platform/window_system.h"
#include "render/render_device.h"

namespace {

SaverApp* gApp = nullptr;  // the window procedure reaches the one application through it

// Messages that arrive while no application is registered return 0 without default handling.
intptr_t WindowProcEntry(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return gApp != nullptr ? gApp->WindowProc(window, message, wParam, lParam) : 0;
}

// The modes that open a saver window and write Saver_Log.txt; configuration and password change do
// neither.
bool IsPlayingMode(SaverMode mode) {
  return mode == SaverMode::kPreview || mode == SaverMode::kFullScreen || mode == SaverMode::kTest ||
         mode == SaverMode::kHostedWindow;
}

// Render states take 32-bit values, so float states such as fog start and end are passed as their
// bit pattern; memcpy copies it without breaking aliasing rules.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// Created on first use and shared by the application and main, which restores gamma and releases
// it after the application is gone.
RenderDevice& TheRenderDevice() {
  static RenderDevice device;
  return device;
}

// [SECTION] Construction and start-up

SaverApp::SaverApp(PackView pack)
    : packView_(pack), windowLock_(kSaverWindowClass), hooks_(TestHooks::FromEnvironment()),
      displaySleep_(hooks_.displayPowerFile.empty()
                        ? std::function<DisplayPower()>(QueryDisplayPower)
                        : [file = hooks_.displayPowerFile] { return ReadDisplayPowerFile(file); }) {
  // A later instance replaces an earlier one as the target of window messages.
  gApp = this;
}

SaverApp::~SaverApp() {
  // Cleared only while this instance is the registered one, so destroying an older instance cannot
  // unhook a newer one.
  if (gApp == this) gApp = nullptr;
}

void SaverApp::Create(const char* commandLine) {
  // Pack defaults come first; Run later overlays registry values and, when hosted, the host's
  // options on top of them.
  LoadPackSettings(packView_, pack_);
  settings_ = pack_.defaults;
  // The hosted form is tried first; when it matches, parentWindow_ is chosen later by
  // HostWindowUsable, from the named window or the root window.
  if (ParseHostedCommandLine(commandLine, std::getenv("XSCREENSAVER_WINDOW"), hosted_)) {
    mode_ = SaverMode::kHostedWindow;
    parentWindow_ = 0;
  } else {
    mode_ = ParseCommandLine(commandLine, parentWindow_);
  }
  // The window procedure's decisions depend on the mode, so it gets a copy before any window
  // exists.
  procState_.mode = mode_;
  // Returns before the log, the device or any lock is touched; only the exit status records the
  // failure.
  if (mode_ == SaverMode::kHostedWindow && !HostWindowUsable()) {
    exitStatus_ = 1;
    return;
  }
  // A host (or a person trying the switch) that names no usable window learns
  // so at once, rather than leaving a preview that can never show or end.
  if (mode_ == SaverMode::kPreview && !PreviewWindowUsable(commandLine)) {
    exitStatus_ = 1;
    return;
  }

  // KETRA3D_LOG=1 turns the trace on for one run (the file goes to the working folder).
  const char* logRequest = std::getenv("KETRA3D_LOG");
  // Only the exact value "1" enables the trace; any other value, such as "yes", does not.
  TheLog().SetEnabled(loggingSwitch_ || (logRequest != nullptr && std::strcmp(logRequest, "1") == 0));
  TheLog().Open(IsPlayingMode(mode_) ? "Saver_Log.txt" : "Config_Log.txt");

  RenderDevice& device = TheRenderDevice();
  if (hooks_.noVsync) device.SetWaitForVerticalRetrace(false);
  // Initialize returning 0 is success; anything else leaves okToRun_ false so Run does nothing.
  okToRun_ = device.Initialize() == 0;
  // Another instance with a saver window or the configuration dialog open:
  // this one does nothing at all. A host decides for itself how many of us
  // run (one per screen, and its settings panel's preview beside them).
  const bool hosted = mode_ == SaverMode::kHostedWindow;
  // Hosted runs skip both checks; the second uses the options dialog's caption, the same name Run
  // locks in configuration mode.
  if (!hosted && InstanceLock::IsHeldElsewhere(kSaverWindowClass)) okToRun_ = false;
  if (!hosted && InstanceLock::IsHeldElsewhere(pack_.texts.Get(TextId::OptionsCaption))) okToRun_ = false;
  if (!okToRun_) return;

  OnBeforeMonitors();
  EnumerateMonitors();
  // Configuration and password change stop here with monitors enumerated but no window created.
  if (!IsPlayingMode(mode_)) return;
  if (!hosted && !windowLock_.Acquire()) {  // lost a race with another start
    okToRun_ = false;
    return;
  }
  // A failure is only logged: okToRun_ stays as it is and Run still goes ahead.
  if (!CreateWindows()) TheLog().Write("Cannot create Saver Window!");
  TheLog().Write("Create Saver Window complete");
}

bool SaverApp::PreviewWindowUsable(const char* commandLine) const {
  std::string token;
  // Two stages: the text after /p must be a decimal number, then a window with that id must exist
  // on the X server.
  switch (InspectWindowIdText(commandLine, token)) {
    case WindowIdText::kMissing:
      std::fprintf(stderr, "ketra3d-saver: /p needs the decimal id of an X11 window to draw the preview into\n");
      return false;
    case WindowIdText::kNotANumber:
      std::fprintf(stderr, "ketra3d-saver: /p needs the decimal id of an X11 window; \"%s\" is not a number\n",
                   token.c_str());
      return false;
    case WindowIdText::kNumber:
      break;
  }
  switch (CheckX11Window(parentWindow_)) {
    case X11WindowCheck::kExists:
      return true;
    case X11WindowCheck::kNoSuchWindow:
      std::fprintf(stderr, "ketra3d-saver: /p %s: there is no X11 window with that id\n", token.c_str());
      return false;
    case X11WindowCheck::kNoDisplay:
      std::fprintf(stderr, "ketra3d-saver: /p %s: cannot open the X display to find that window\n", token.c_str());
      return false;
  }
  // Reached only for a value outside the listed results.
  return false;
}

bool SaverApp::HostWindowUsable() {
  // A malformed host command line ends the run; unknown words are only warned about.
  if (!hosted_.error.empty()) {
    std::fprintf(stderr, "ketra3d-saver: %s\n", hosted_.error.c_str());
    return false;
  }
  for (const std::string& word : hosted_.ignored)
    std::fprintf(stderr, "ketra3d-saver: ignoring \"%s\", which is no option of this saver\n", word.c_str());
  // A host that names no window gets the display's root window; 0 from X11RootWindow means no
  // display could be opened.
  parentWindow_ = hosted_.window != 0 ? hosted_.window : X11RootWindow();
  if (parentWindow_ == 0) {  // the root window of no display
    std::fprintf(stderr, "ketra3d-saver: cannot open the X display to draw into its window\n");
    return false;
  }
  char id[24];
  // The id is shown in hex in the messages: window 4194305 prints as "0x400001"; 24 bytes hold
  // "0x", 16 hex digits and the zero.
  std::snprintf(id, sizeof(id), "0x%llx", static_cast<unsigned long long>(parentWindow_));
  switch (CheckX11Window(parentWindow_)) {
    case X11WindowCheck::kExists:
      return true;
    case X11WindowCheck::kNoSuchWindow:
      std::fprintf(stderr, "ketra3d-saver: there is no X11 window %s to draw into\n", id);
      return false;
    case X11WindowCheck::kNoDisplay:
      std::fprintf(stderr, "ketra3d-saver: cannot open the X display to draw into its window\n");
      return false;
  }
  return false;
}

void SaverApp::ApplyHostOptions() {
  // A negative value means the host left that option out, so the registry or pack value stays.
  if (hosted_.showFps >= 0) settings_.ShowFPS = hosted_.showFps != 0;
  if (hosted_.showTime >= 0) settings_.ShowTime = hosted_.showTime != 0;
  if (hosted_.clockType >= 0) settings_.ClockType = hosted_.clockType;
  if (hosted_.frameCap >= 0) settings_.FrameCap = hosted_.frameCap;
  // One host volume sets music and sound alike.
  if (hosted_.volume >= 0) settings_.MusicVolume = settings_.SoundVolume = hosted_.volume;
  if (hosted_.gamma >= 0) settings_.Gamma = hosted_.gamma;
  // The host's window is the screen: draw at its size, whatever video mode
  // the saver's own full-screen run would choose.
  settings_.UseDesktopSettings = true;
}

// [SECTION] Monitors and windows

void SaverApp::EnumerateMonitors() {
  std::vector<DisplayInfo> displays;
  EnumerateDisplays(displays);
  // Displays beyond kMaxMonitors are dropped.
  monitorCount_ = 0;
  for (const DisplayInfo& d : displays) {
    if (monitorCount_ >= kMaxMonitors) break;
    MonitorRecord& m = monitors_[monitorCount_++];
    m = MonitorRecord{};
    // snprintf truncates long names to the buffer and always zero-terminates them.
    std::snprintf(m.adapterDescription, sizeof(m.adapterDescription), "%s", d.adapterName.c_str());
    std::snprintf(m.monitorDescription, sizeof(m.monitorDescription), "%s", d.monitorName.c_str());
    m.left = d.left, m.top = d.top, m.right = d.right, m.bottom = d.bottom;
    // The index plus one is never 0, so CreateWindows skips none of these records.
    m.monitor = static_cast<uintptr_t>(monitorCount_);  // every display we see is attached
  }
}

bool SaverApp::CreateWindows() {
  WindowDesc desc;
  desc.title = kSaverWindowTitle;
  switch (mode_) {
    case SaverMode::kPreview: {
      desc.style = WindowStyle::kChild;
      desc.parentNative = parentWindow_;
      // The preview is a child of the host's window and is not marked for the device, since no
      // device is made in preview mode.
      mainWindow_ = CreateAppWindow(desc, WindowProcEntry);
      break;
    }
    case SaverMode::kFullScreen:
      // One topmost window per monitor; the first one created, while mainWindow_ is still
      // kNoWindow, carries the device and owns the rest.
      for (int i = 0; i < monitorCount_; ++i) {
        MonitorRecord& m = monitors_[i];
        if (m.monitor == 0) continue;
        desc.style = WindowStyle::kPopupTopmost;
        desc.x = m.left, desc.y = m.top, desc.width = m.right - m.left, desc.height = m.bottom - m.top;
        desc.owner = mainWindow_;  // the first window owns the others
        desc.forDevice = mainWindow_ == kNoWindow;
        m.window = CreateAppWindow(desc, WindowProcEntry);
        // One failed window ends the loop, leaving later monitors without a window.
        if (m.window == kNoWindow) return false;
        if (mainWindow_ == kNoWindow) mainWindow_ = m.window;
      }
      break;
    case SaverMode::kHostedWindow:
      desc.style = WindowStyle::kHostWindow;
      desc.parentNative = parentWindow_;
      desc.forDevice = true;
      mainWindow_ = CreateAppWindow(desc, WindowProcEntry);
      // The cursor over the host's window (or the desktop) is the host's.
      return mainWindow_ != kNoWindow;
    case SaverMode::kTest:
      desc.style = WindowStyle::kTestWindow;
      desc.x = 50, desc.y = 50, desc.width = 600, desc.height = 400;
      desc.forDevice = true;
      mainWindow_ = CreateAppWindow(desc, WindowProcEntry);
      break;
    default:
      break;
  }
  // Modes without a case create nothing and so report failure here.
  if (mainWindow_ == kNoWindow) return false;
  SetCursorVisible(false);
  return true;
}

// [SECTION] Run and device set-up

void SaverApp::Run() {
  if (!okToRun_) return;
  if (mode_ == SaverMode::kConfig) {
    // The lock is taken under the dialog caption for as long as the dialog runs, so that Create in
    // another instance sees it held and stops.
    InstanceLock dialogLock(pack_.texts.Get(TextId::OptionsCaption));
    dialogLock.Acquire();
    saver_hooks::RunConfigDialog(*this);
    return;
  }
  if (mode_ == SaverMode::kPasswordChange) return;  // no password-change service on this platform

  RegistryStore store;
  ReadRegistrySettings(store, pack_.regPath, settings_);
  // Host options are applied after the registry read so they take precedence.
  if (mode_ == SaverMode::kHostedWindow) ApplyHostOptions();
  OnRunStart();
  RenderDevice& device = TheRenderDevice();
  // The device may adjust the requested mode; the settings are rewritten with what it chose, so
  // SetUpDevice later asks for exactly those values.
  device.SetDisplayMode(settings_.Width, settings_.Height, settings_.BitCount, settings_.FSAA);
  settings_.Width = static_cast<int32_t>(device.Width);
  settings_.Height = static_cast<int32_t>(device.Height);
  settings_.BitCount = FormatBitCount(device.BackBufferFormat);
  settings_.FSAA = static_cast<int32_t>(device.MultiSampleType);
  procState_.exitOnMouseMove = settings_.ExitOnMouseMove;
  // The hooks that run frames back to back for tests and benchmarks keep doing so.
  pacer_.SetCap(hooks_.RunsUncapped() ? 0 : settings_.FrameCap);
  RunSaver();
  // Runs after the loop ends, covering a run that ended without EndSaver; it does nothing once a
  // screenshot was written.
  WriteScreenshotOnce();
  DestroyAppWindow(mainWindow_);
  windowLock_.Release();
}

bool SaverApp::SetUpDevice() {
  RenderDevice& device = TheRenderDevice();
  // With desktop settings the device matches the window's client size at 32 bits, as a hosted run
  // always asks.
  if (!settings_.UseDesktopSettings) {
    device.SetDisplayMode(settings_.Width, settings_.Height, settings_.BitCount, settings_.FSAA);
  } else {
    int width = 0, height = 0;
    GetClientSize(mainWindow_, width, height);
    device.SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 32, settings_.FSAA);
  }
  // On failure none of the later set-up runs, so no textures, sound or loading screen exist;
  // RunSaver goes on regardless.
  if (device.CreateDevice(mainWindow_) != 0) return false;
  saver_hooks::InitTextureCache(mainWindow_, device.BackBufferFormat);
  saver_hooks::InitGeometryBuffers(mainWindow_);
  saver_hooks::SetSoundVolumes(100, settings_.MusicVolume, settings_.MusicVolume);
  // The gamma setting is applied as the device's brightness; EndSaver puts it back to 100.
  device.Brightness = settings_.Gamma;
  device.ApplyBrightness();
  TheLog().Write("Create D3D_Device Complete");
  SetDefaultRenderStates();
  TheLog().Write("Init D3D_Device Complete");
  // Drawn before the pack loaders and sound are set up, so it is on screen during that loading.
  DrawLoadingScreen();
  saver_hooks::SwitchLoadersToPack(mainWindow_, packView_);
  saver_hooks::InitSound(mainWindow_);
  saver_hooks::InitPostProcessing(device);
  return true;
}

void SaverApp::RunSaver() {
  const bool preview = mode_ == SaverMode::kPreview;
  // The preview never gets a device or scene; it only paints its picture on window messages.
  if (!preview) {
    SetUpDevice();  // without a device the loop still runs, so input ends the saver
    saver_hooks::LoadHudTextures();
    OnResourcesLoaded();
    saver_hooks::SceneInitialise();
    saver_hooks::PlaySceneFromPack(packView_);
    TheLog().Write("All Data Was Loaded.");
  }
  // Timer messages arrive every 1000 ms and go through the window procedure like any other
  // message.
  SetAppTimer(mainWindow_, kFrameTimerId, 1000);
  quit_ = false;
  // Reset after loading so the first frame's delta does not include the loading time.
  lastFrameTime_ = static_cast<float>(TimeGetTime());
  WindowMsg msg;
  while (!quit_) {
    // Pending messages always come before drawing, so input that ends the saver is handled even
    // when frames are slow.
    if (PeekAppMessage(msg)) {
      if (msg.message == kMsgQuit) break;
      DispatchAppMessage(msg);
    } else if (!preview) {
      // Nobody sees frames while the display is powered down: draw nothing,
      // and on its return go on from there rather than jumping the scene
      // ahead by the time it slept.
      if (displaySleep_.Asleep(MonotonicSeconds() * 1000.0)) {
        // Checks again after at most 100 ms, or sooner when a message arrives.
        WaitForAppEvent(100);
        continue;
      }
      if (displaySleep_.TakeResumed()) {
        // Without this reset the next delta would span the whole sleep and the scene would jump.
        lastFrameTime_ = static_cast<float>(TimeGetTime());
        pacer_.Restart();
      }
      // Within the frame cap: wait for the next frame's time, or for a
      // message, whichever comes first.
      double waitMs = pacer_.WaitMs(MonotonicSeconds() * 1000.0);
      if (waitMs > 0) {
        // Waits are capped at 100 ms and rounded up so the loop does not wake a fraction early and
        // spin; a 4.2 ms wait becomes 5 ms.
        WaitForAppEvent(static_cast<int>(std::ceil(std::min(waitMs, 100.0))));
        continue;
      }
      // The clock is read again, so time spent above does not shift the pacer's grid.
      pacer_.FrameStarted(MonotonicSeconds() * 1000.0);
      // Without a device, or with a lost one, nothing is drawn: wait for the
      // next message instead of spinning a processor core on failed frames.
      if (GpuFailed(Frame())) WaitForAppEvent(10);
    } else {
      // The preview has nothing to draw between messages: wait for the next
      // one instead of spinning a processor core.
      WaitForAppEvent(10);
    }
  }
}

void SaverApp::SetDefaultRenderStates() { SetSceneRenderDefaults(TheRenderDevice()); }

// Leaves additive blending, linear table fog from 0 to 2200 in grey, an alpha test passing at 48
// or above, and a 45-degree perspective from 0.05 to 300; depth testing ends off, and RenderFrame
// turns it on each frame.
void SetSceneRenderDefaults(RenderDevice& d) {
  d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  d.SetRenderState(kRsDestBlend, kBlendOne);
  d.SetTextureStageState(1, kTssTexCoordIndex, 0);
  d.SetRenderState(kRsFogStart, FloatBits(0.0f));
  d.SetRenderState(kRsFogEnd, FloatBits(2200.0f));
  d.SetRenderState(kRsFogVertexMode, kFogNone);
  d.SetRenderState(kRsFogTableMode, kFogLinear);
  d.SetRenderState(kRsFogColor, 0xFFA0A0A0);
  d.ResetFirstStage();
  d.SetTextureStageState(1, kTssColorArg1, kTaTexture);
  d.SetTextureStageState(1, kTssColorOp, kTopModulate);
  d.SetTextureStageState(1, kTssColorArg2, kTaCurrent);
  d.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
  d.SetRenderState(kRsAlphaRef, 48);
  d.SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
  for (uint32_t s = 0; s < 3; ++s) {
    d.SetSamplerState(s, kSampMinFilter, kFilterLinear);
    d.SetSamplerState(s, kSampMipFilter, kFilterLinear);
    d.SetSamplerState(s, kSampMagFilter, kFilterLinear);
    // Stages 0 and 1 repeat their textures; stage 2 clamps at the edges.
    uint32_t address = s < 2 ? kTaddWrap : kTaddClamp;
    d.SetSamplerState(s, kSampAddressU, address);
    d.SetSamplerState(s, kSampAddressV, address);
  }
  d.SetRenderState(kRsDitherEnable, 1);
  d.SetRenderState(kRsSpecularEnable, 0);
  d.SetRenderState(kRsNormalizeNormals, 1);
  d.SetRenderState(kRsShadeMode, kShadeGouraud);
  d.SetRenderState(kRsZEnable, 1);
  d.SetRenderState(kRsLighting, 0);
  d.SetWorld(kIdentity4x4);
  d.SetPerspective(45.0f, 0.05f, 300.0f);
  // Stage 3 gets only minification and magnification filters; its mip filter and addressing are
  // left unset.
  for (uint32_t s = 0; s < 4; ++s) {
    d.SetSamplerState(s, kSampMinFilter, kFilterLinear);
    d.SetSamplerState(s, kSampMagFilter, kFilterLinear);
  }
  d.SetRenderState(kRsZEnable, 0);
  d.SetRenderState(kRsLighting, 0);
}

void SaverApp::DrawLoadingScreen() { saver_hooks::DrawLoadingScreen(TheRenderDevice()); }

// [SECTION] Frame

GpuResult SaverApp::Frame() {
  RenderDevice& device = TheRenderDevice();
  // With no device the frame fails at once and RunSaver waits 10 ms before trying again.
  if (!device.HasDevice()) return kGpuFail;
  float now = static_cast<float>(TimeGetTime());
  float delta = now - lastFrameTime_;
  // The clock is read a second time rather than reusing now, so time between the two reads is
  // counted in the next frame's delta.
  lastFrameTime_ = static_cast<float>(TimeGetTime());
  if (delta < 0) delta = 0;  // the 32-bit clock wrapped
  // A fixed step replaces the measured one, so repeatable runs advance the scene the same amount
  // every frame.
  if (hooks_.fixedStepMs > 0) delta = hooks_.fixedStepMs;

  GpuResult level = device.TestCooperativeLevel();
  // While lost the frame time still advances each call, so no large delta builds up.
  if (level == kGpuDeviceLost) return level;
  if (level == kGpuDeviceNotReset) {
    TheLog().Write("Device was lost.");
    TheLog().Write("Try to restore.");
    TheLog().Write("Restore state to complete.");
    TheLog().Write("%s", "");
    // Restarts the frame time so the time the device was unusable does not reach the scene.
    lastFrameTime_ = static_cast<float>(TimeGetTime());
    return level;
  }
  if (GpuFailed(level)) return level;

  // Milliseconds to seconds: 16 ms becomes 0.016.
  float seconds = delta * 0.001f;
  stats_.AddSceneSeconds(seconds);
  saver_hooks::UpdateTextures(seconds);
  saver_hooks::SceneUpdate(seconds);
  UpdateView(seconds);
  RenderFrame();
  ++procState_.frameCounter;
  ++totalFrames_;
  // With screenshotEvery 100 a file is written at frames 100, 200 and so on, each named by
  // SeriesFile from the frame count.
  if (hooks_.screenshotEvery > 0 && !hooks_.screenshot.empty() && totalFrames_ % hooks_.screenshotEvery == 0)
    WriteScreenshot(hooks_.SeriesFile(totalFrames_));
  // EndSaver sets quit_, so the loop stops before another frame.
  if (hooks_.frames > 0 && totalFrames_ >= hooks_.frames) EndSaver();
  return 0;
}

void SaverApp::UpdateView(float) {
  ViewpointValues v = saver_hooks::CurrentViewpoint();
  constexpr float kDegreesToRadians = 0.017453292f;
  float alpha = v.alpha * kDegreesToRadians, betta = v.betta * kDegreesToRadians;
  Float3 eye{v.xc, v.yc, v.zc};
  // Alpha turns the view about the vertical axis and betta tilts it up; alpha 0, betta 0 looks
  // along +x, alpha 90 along +z, betta 90 straight up.
  Float3 at{eye.x + std::cos(betta) * std::cos(alpha), eye.y + std::sin(betta), eye.z + std::cos(betta) * std::sin(alpha)};
  // LookAt leaves the view as it was when no view can be built.
  TheRenderDevice().LookAt(eye, at, {0, 1, 0});
}

void SaverApp::RenderFrame() {
  RenderDevice& d = TheRenderDevice();
  // Clears to opaque black and the far depth on every frame.
  d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  d.BeginScene();
  // These states are set every frame because the HUD and the scene hooks change them; the scene
  // alpha test threshold is 5 here, not the default 48.
  d.SetRenderState(kRsLighting, 0);
  d.SetRenderState(kRsAlphaBlendEnable, 0);
  d.SetRenderState(kRsZEnable, 1);
  d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  d.SetRenderState(kRsDestBlend, kBlendOne);
  d.SetRenderState(kRsAlphaRef, 5);
  saver_hooks::SceneRender(true);
  // The HUD is drawn inside the same scene, after the world, so it covers it.
  saver_hooks::DrawHud(d, settings_, procState_.framesPerSecond);
  d.EndScene();
  d.Present();
  stats_.RecordPresent();
}

// [SECTION] Window procedure and shutdown

intptr_t SaverApp::DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Forwards to the platform's default handling.
  return ::DefaultWindowProc(window, message, wParam, lParam);
}

void SaverApp::LoadPreviewPicture() {
  std::vector<uint8_t> bytes;
  // A missing or undecodable picture leaves previewPicture_ unloaded, and painting then draws
  // nothing.
  if (!MediaPack::Extract("Data/Bitmap/Preview.bmp", packView_, bytes)) return;
  if (previewPicture_.LoadFromMemory(bytes.data(), bytes.size())) previewPicture_.ToArgb(previewPixels_);
}

intptr_t SaverApp::WindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // DecideWindowMessage chooses the action from procState_; this method only carries it out.
  switch (DecideWindowMessage(procState_, message, wParam)) {
    case WindowAction::kPassOn: return DefaultWindowProc(window, message, wParam, lParam);
    case WindowAction::kReturn0: return 0;
    case WindowAction::kReturn1: return 1;
    // kEnd runs the whole shutdown, while kQuit only stops the message loop.
    case WindowAction::kEnd: EndSaver(); return 1;
    case WindowAction::kQuit: quit_ = true; return 1;
    case WindowAction::kLoadPreview:
      LoadPreviewPicture();
      return DefaultWindowProc(window, message, wParam, lParam);
    case WindowAction::kPaintPreview: {
      int width = 0, height = 0;
      GetClientSize(window, width, height);
      // The picture is painted at its own size into the window's full client area.
      if (previewPicture_.IsLoaded())
        PaintWindowPixels(window, previewPixels_.data(), previewPicture_.Width(), previewPicture_.Height(), 0, 0,
                          width, height);
      return 0;
    }
  }
  return 0;
}

void SaverApp::WriteScreenshotOnce() {
  if (hooks_.screenshot.empty() || screenshotWritten_) return;
  // A failed write leaves the flag false, so the later call in Run tries again.
  screenshotWritten_ = WriteScreenshot(hooks_.screenshot);
}

bool SaverApp::WriteScreenshot(const std::string& file) {
  if (!TheRenderDevice().HasDevice()) return false;
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  // Reads back the last presented frame as 32-bit pixels; without one nothing is written.
  if (!TheRenderDevice().Device()->ReadPresentedFrame(pixels, width, height)) return false;
  bool written = WritePng(file, pixels.data(), static_cast<int>(width), static_cast<int>(height));
  if (!written) std::fprintf(stderr, "ketra3d-saver: cannot write %s\n", file.c_str());
  return written;
}

void SaverApp::EndSaver() {
  RenderDevice& device = TheRenderDevice();
  // Also runs when EndSaver follows the frame limit, so a test's screenshot shows the final frame.
  WriteScreenshotOnce();  // the frame as presented, before the brightness is reset
  if (device.HasDevice()) {
    // Brightness 100 undoes the gamma setting applied in SetUpDevice.
    device.Brightness = 100;
    device.ApplyBrightness();
  }
  saver_hooks::ReleaseTextures();
  OnShutdown();
  // Textures are released before the device is released.
  device.RestoreGammaAndRelease();
  saver_hooks::FreeSound();
  KillAppTimer(mainWindow_, kFrameTimerId);
  // Ends the loop after this message or frame; the window itself is destroyed by Run.
  quit_ = true;
  TheLog().Close();
}
