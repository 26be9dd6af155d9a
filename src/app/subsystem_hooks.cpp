// The shell's hand-over points (see subsystem_hooks.h). Each body is where its
// subsystem's call goes once that subsystem is part of the saver.
#include "app/subsystem_hooks.h"

#include <cstdio>
#include <cstdlib>

#include "app/config_dialog.h"
#include "app/hud.h"
#include "app/saver_app.h"
#include "log/log.h"
#include "nodes/all_types.h"
#include "platform/gtk_dialogs.h"
#include "platform/registry_store.h"
#include "scene/saver_start.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "sound/sound_system.h"

namespace {

// The run's services over the program's device, and its one scene; both
// live until the process ends (the scene goes first).
SceneServices& TheServices() {
  // Built on the first call from whichever hook needs it first, around the program's one render
  // device and the log.
  static SceneServices services(TheRenderDevice(), &TheLog());
  return services;
}

Scene& TheScene() {
  // Constructing the scene calls TheServices first, so the services are built earlier and, as
  // statics are destroyed in reverse order, outlive the scene.
  static Scene scene{ProgramTypes(), TheServices()};
  return scene;
}

// The application's overridable steps, called by the configuration dialog.
class AppDialogHost : public ConfigDialogHost {
 public:
  // Holds a reference, so the app must outlive any dialog using this host.
  explicit AppDialogHost(SaverApp& app) : app_(app) {}
  void OnRunStart() override { app_.OnRunStart(); }
  void OnSettingsWritten() override { app_.OnSettingsWritten(); }
  void OnDefaultsRestored() override { app_.OnDefaultsRestored(); }
  // The dialog's callback carries no window, so kNoWindow is passed on.
  void OnDialogListsFilled() override { app_.OnDialogListsFilled(kNoWindow); }

 private:
  SaverApp& app_;
};

Hud& TheHud() {
  // Also built over TheServices, so the HUD's first use builds the services too.
  static Hud hud{TheServices()};
  return hud;
}

}  // namespace

namespace saver_hooks {

void InitTextureCache(WindowHandle mainWindow, uint32_t backBufferFormat) {
  TextureCache& textures = TheServices().textures;
  textures.fromPack = true;
  // The window handle reaches the cache as an opaque pointer, converted through uintptr_t.
  textures.Initialize(backBufferFormat, reinterpret_cast<void*>(uintptr_t(mainWindow)));
}
void InitGeometryBuffers(WindowHandle mainWindow) { TheServices().geometry.Initialize(mainWindow); }
void SetSoundVolumes(int masterPercent, int streamPercent, int samplePercent) {
  SoundSystem& sound = TheSoundSystem();
  sound.SetMasterVolume(masterPercent);
  sound.SetStreamVolume(streamPercent);
  sound.SetSampleVolume(samplePercent);
}
void DrawLoadingScreen(RenderDevice&) { TheHud().DrawLoadingScreen(TheLog()); }
void SwitchLoadersToPack(WindowHandle mainWindow, PackView pack) {
  SceneServices& services = TheServices();
  // Services and sound are pointed at the pack before the effects load and the mesh cache
  // initialises, so those read from it.
  services.ReadFromPack(pack);
  TheSoundSystem().ReadFromPack(pack);
  services.effects.LoadAll();
  services.meshes.Initialize(reinterpret_cast<void*>(uintptr_t(mainWindow)));
}
void InitSound(WindowHandle) { TheSoundSystem().Init(); }
void InitPostProcessing(const RenderDevice&) { TheServices().post.Initialize(); }

void LoadHudTextures() { TheHud().LoadTextures(TheLog()); }
void SceneInitialise() { TheScene().Initialise(); }
void PlaySceneFromPack(PackView pack) { ::PlaySceneFromPack(TheScene(), pack); }

void UpdateTextures(float seconds) { TheServices().textures.Update(seconds); }
void SceneUpdate(float seconds) {
  TheScene().Update(seconds);
  TheSoundSystem().Update();  // after the nodes set this frame's volumes and directions
}
ViewpointValues CurrentViewpoint() {
  const Viewpoint& v = TheScene().View();
  // Copies the scene's current viewpoint into the plain struct the shell uses.
  return {v.xc, v.yc, v.zc, v.alpha, v.betta};
}
void SceneRender(bool drawEditorAids) { TheScene().Render(drawEditorAids); }
void DrawHud(RenderDevice&, const SaverSettings& settings, int framesPerSecond) {
  // Room for eight characters plus the terminator, filled by Hud::LocalTimeText.
  char time[9];
  Hud::LocalTimeText(time);
  TheHud().Draw(settings, framesPerSecond, time);
}

void ReleaseTextures() {
  TheServices().post.Release();
  TheServices().textures.ReleaseAll();
}
void FreeSound() { TheSoundSystem().Free(); }

void RunConfigDialog(SaverApp& app) {
  // Without a display the hook only reports to stderr and returns, so Config mode ends with the
  // settings unchanged.
  if (!GtkDialogsAvailable()) {
    std::fprintf(stderr, "ketra3d-saver: the configuration dialog needs a display, and none could be opened\n");
    return;
  }
  // A fresh store for this dialog run only.
  RegistryStore store;
  AppDialogHost host(app);
  ConfigDialog dialog(app.Pack(), app.PackData(), app.Settings(), store, TheRenderDevice(), host);
  dialog.openAddress = OpenAddressWithDesktop;
  // When KETRA3D_DIALOG_LAYOUT is unset, RunGtkDialog gets an empty string.
  const char* layout = std::getenv("KETRA3D_DIALOG_LAYOUT");
  RunGtkDialog(ConfigDialogTemplate(), dialog, layout != nullptr ? layout : "");
}

}  // namespace saver_hooks
