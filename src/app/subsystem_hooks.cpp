// The shell's hand-over points (see subsystem_hooks.h). Each body is where its
// subsystem's call goes once that subsystem is part of the saver.
#include "app/subsystem_hooks.h"

#include "app/hud.h"
#include "app/saver_app.h"
#include "log/log.h"
#include "nodes/all_types.h"
#include "scene/saver_start.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// The run's services over the program's device, and its one scene; both
// live until the process ends (the scene goes first).
SceneServices& TheServices() {
  static SceneServices services(TheRenderDevice(), &TheLog());
  return services;
}

Scene& TheScene() {
  static Scene scene{ProgramTypes(), TheServices()};
  return scene;
}

Hud& TheHud() {
  static Hud hud{TheServices()};
  return hud;
}

}  // namespace

namespace saver_hooks {

void InitTextureCache(WindowHandle mainWindow, uint32_t backBufferFormat) {
  TextureCache& textures = TheServices().textures;
  textures.fromPack = true;
  textures.Initialize(backBufferFormat, reinterpret_cast<void*>(uintptr_t(mainWindow)));
}
void InitGeometryBuffers(WindowHandle mainWindow) { TheServices().geometry.Initialize(mainWindow); }
void SetSoundVolumes(int, int, int) {}
void DrawLoadingScreen(RenderDevice&) { TheHud().DrawLoadingScreen(TheLog()); }
void SwitchLoadersToPack(WindowHandle mainWindow, PackView pack) {
  SceneServices& services = TheServices();
  services.ReadFromPack(pack);
  services.effects.LoadAll();
  services.meshes.Initialize(reinterpret_cast<void*>(uintptr_t(mainWindow)));
}
void InitSound(WindowHandle) {}
void InitPostProcessing(const RenderDevice&) { TheServices().post.Initialize(); }

void LoadHudTextures() { TheHud().LoadTextures(TheLog()); }
void SceneInitialise() { TheScene().Initialise(); }
void PlaySceneFromPack(PackView pack) { ::PlaySceneFromPack(TheScene(), pack); }

void UpdateTextures(float seconds) { TheServices().textures.Update(seconds); }
void SceneUpdate(float seconds) { TheScene().Update(seconds); }
ViewpointValues CurrentViewpoint() {
  const Viewpoint& v = TheScene().View();
  return {v.xc, v.yc, v.zc, v.alpha, v.betta};
}
void SceneRender(bool drawEditorAids) { TheScene().Render(drawEditorAids); }
void DrawHud(RenderDevice&, const SaverSettings& settings, int framesPerSecond) {
  char time[9];
  Hud::LocalTimeText(time);
  TheHud().Draw(settings, framesPerSecond, time);
}

void ReleaseTextures() {
  TheServices().post.Release();
  TheServices().textures.ReleaseAll();
}
void FreeSound() {}

void RunConfigDialog(SaverApp&) {}

}  // namespace saver_hooks
