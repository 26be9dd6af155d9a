// The shell's hand-over points (see subsystem_hooks.h). Each body is where its
// subsystem's call goes once that subsystem is part of the saver.
#include "app/subsystem_hooks.h"

namespace saver_hooks {

void InitTextureCache(WindowHandle, uint32_t) {}
void InitGeometryBuffers(WindowHandle) {}
void SetSoundVolumes(int, int, int) {}
void DrawLoadingScreen(RenderDevice&) {}
void SwitchLoadersToPack(WindowHandle) {}
void InitSound(WindowHandle) {}
void InitPostProcessing(const RenderDevice&) {}

void LoadHudTextures() {}
void SceneInitialise() {}
void PlaySceneFromPack(PackView) {}

void UpdateTextures(float) {}
void SceneUpdate(float) {}
ViewpointValues CurrentViewpoint() { return {}; }
void SceneRender(bool) {}
void DrawHud(RenderDevice&, const SaverSettings&, int) {}

void ReleaseTextures() {}
void FreeSound() {}

void RunConfigDialog(SaverApp&) {}

}  // namespace saver_hooks
