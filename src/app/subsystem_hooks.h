// Where the saver shell hands over to the subsystems built beside it: the
// scene runtime, the texture, geometry, effect and model caches, sound, the
// HUD and loading screen, post-processing and the configuration dialog. Each
// is one plain function called at its fixed point of start-up, frame or
// shutdown; until a subsystem is wired in here its function does nothing, so
// the shell runs (and draws an empty black scene) on its own.
#pragma once

#include <cstdint>

#include "app/saver_settings.h"
#include "media/media_pack.h"
#include "platform/window_messages.h"

class RenderDevice;
class SaverApp;

// The five shared floats of the default view (eye position, angles in degrees).
struct ViewpointValues {
  float xc = 0, yc = 0, zc = 0, alpha = 0, betta = 0;
};

namespace saver_hooks {

// Device set-up, in the shell's order.
void InitTextureCache(WindowHandle mainWindow, uint32_t backBufferFormat);  // pack switch on, then Initialize
void InitGeometryBuffers(WindowHandle mainWindow);
void SetSoundVolumes(int masterPercent, int streamPercent, int samplePercent);
void DrawLoadingScreen(RenderDevice& device);
void SwitchLoadersToPack(WindowHandle mainWindow, PackView pack);  // every loader, then the effects
void InitSound(WindowHandle mainWindow);            // pack switch on, then Init
void InitPostProcessing(const RenderDevice& device);

// Data.
void LoadHudTextures();
void SceneInitialise();
void PlaySceneFromPack(PackView pack);  // stage, load, delete, start playing (also without a scene)

// Frame.
void UpdateTextures(float seconds);
void SceneUpdate(float seconds);
ViewpointValues CurrentViewpoint();
void SceneRender(bool drawEditorAids);
void DrawHud(RenderDevice& device, const SaverSettings& settings, int framesPerSecond);

// Shutdown.
void ReleaseTextures();
void FreeSound();

// Config mode: the modal configuration dialog.
void RunConfigDialog(SaverApp& app);

}  // namespace saver_hooks
