// The shell's hand-over points (see subsystem_hooks.h). Each body is where its
// subsystem's call goes once that subsystem is part of the saver.
#include "app/subsystem_hooks.h"

#include "model/anim_controller.h"
#include "model/camera_keys.h"
#include "model/emd_cache.h"
#include "nodes/all_types.h"
#include "render/render_services.h"
#include "scene/saver_start.h"
#include "scene/scene.h"

namespace {

// The one scene of the run; it lives until the process ends.
Scene& TheScene() {
  static Scene scene{ProgramTypes()};
  return scene;
}

}  // namespace

namespace saver_hooks {

void InitTextureCache(WindowHandle mainWindow, uint32_t backBufferFormat) {
  TextureCache& textures = TheTextureCache();
  textures.fromPack = true;
  textures.Initialize(backBufferFormat, reinterpret_cast<void*>(uintptr_t(mainWindow)));
}
void InitGeometryBuffers(WindowHandle mainWindow) { TheGeometryBuffers().Initialize(mainWindow); }
void SetSoundVolumes(int, int, int) {}
void DrawLoadingScreen(RenderDevice&) {}
void SwitchLoadersToPack(WindowHandle mainWindow) {
  EffectCache& effects = TheEffectCache();
  effects.fromPack = true;
  effects.LoadAll();
  TheEmdCache().Initialize(reinterpret_cast<void*>(uintptr_t(mainWindow)));
  TheEmdCache().fromPack = true;
  TheAnimGraphStore().fromPack = true;
  TheAnimSequenceStore().fromPack = true;
  CameraKeysFromPack() = true;
}
void InitSound(WindowHandle) {}
void InitPostProcessing(const RenderDevice&) {}

void LoadHudTextures() {}
void SceneInitialise() { TheScene().Initialise(); }
void PlaySceneFromPack(PackView pack) { ::PlaySceneFromPack(TheScene(), pack); }

void UpdateTextures(float seconds) { TheTextureCache().Update(seconds); }
void SceneUpdate(float seconds) { TheScene().Update(seconds); }
ViewpointValues CurrentViewpoint() {
  const Viewpoint& v = TheScene().View();
  return {v.xc, v.yc, v.zc, v.alpha, v.betta};
}
void SceneRender(bool drawEditorAids) { TheScene().Render(drawEditorAids); }
void DrawHud(RenderDevice&, const SaverSettings&, int) {}

void ReleaseTextures() { TheTextureCache().ReleaseAll(); }
void FreeSound() {}

void RunConfigDialog(SaverApp&) {}

}  // namespace saver_hooks
