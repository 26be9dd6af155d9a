// The "SaverController" node type: the playlist and its shuffle, shot start
// and end, the Viewpoint of each frame, and the cross-fade overlay.
//
// [SECTION] Playlist
// [SECTION] Frames
// [SECTION] Fade overlay
#include "nodes/logic/saver_controller.h"

#include <cmath>

#include "nodes/camera/camera_track.h"
#include "nodes/camera/shot_camera.h"
#include "render/render_device.h"
#include "base/c_random.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

const NodeTypeInfo& SaverController::Type() {
  static const NodeType<SaverController> type({.typeName = "SaverController",
                                               .className = "SceneController",
                                               .panelGroup = "Screen Saver",
                                               .buttonCaption = "Controller",
                                               .guiFile = KETRA_NODE_GUI_FOLDER "SaverController_GUI.txt",
                                               .dialogName = "IDD_SaverController",
                                               .canCopy = false,
                                               .rendersWhenPlaying = true,
                                               .hasPosition = false,
                                               .hasScale = false,
                                               .hasRotation = false});
  return type;
}

void SaverController::Init() {
  // The same value is used for the sort key and the render registration.
  sortKey = 23;
  RegisterRender(23);
  position[0] = position[1] = position[2] = 0;
  scale[0] = scale[1] = scale[2] = 1;
  // May create nothing when there is no device; StartShot retries before each fade.
  EnsureFadeTexture();
  firstShot = true;
  fadeAlpha = 0;
}

void SaverController::Release() { UnregisterRender(); }

void SaverController::EnsureFadeTexture() {
  // Without a device (tools, tests) there is nothing to copy into.
  if (fadeTexture.index >= 0 || !Services().device.HasDevice()) return;
  fadeTexture = Services().textures.CreateRenderTarget(kFadeTextureSize, kFadeTextureSize, 3, kFmtA8R8G8B8, false);
}

void SaverController::OnPlayStart() {
  firstShot = true;
  // index -1 makes the first playing Update build a playlist and start a shot.
  index = -1;
  fadeAlpha = 0;
  // Room for every shot now, so that building playlists while playing
  // never allocates.
  size_t shots = 0;
  if (Scene* scene = GetScene()) {
    for (const char* list : {"CameraTrack", "StaticCamera"})
      if (const std::vector<SceneNode*>* nodes = scene->Index().Find(list)) shots += nodes->size();
  }
  // Counts entries of both index lists, which is exactly how many shots BuildPlaylist pushes.
  playlist.reserve(shots);
}

void SaverController::OnPlayStop() {
  // Only a static camera shot (kind 1) has a shot to end; track shots need no cleanup.
  if (index >= 0 && size_t(index) < playlist.size() && playlist[size_t(index)].kind == 1) {
    if (auto* camera = dynamic_cast<ShotCamera*>(playlist[size_t(index)].node)) camera->EndShot();
  }
  // Leaves the device with a fixed 45-degree projection once playing stops.
  Services().device.SetPerspective(45.0f, 0.05f, 300.0f);
}

// [SECTION] Playlist

namespace {

// Maps CRand to 0..count-1: with count 5 the factor is 4.99, so even the maximum value truncates
// to 4, never 5.
int DrawPosition(size_t count) { return int(CRand() / kCRandMax * (double(count) - 0.01)); }

}  // namespace

void SaverController::BuildPlaylist() {
  // Taken before clearing so the new shuffle can avoid repeating the previous cycle's first shot.
  SceneNode* previousFirst = playlist.empty() ? nullptr : playlist[0].node;
  playlist.clear();
  index = -1;
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  if (const std::vector<SceneNode*>* tracks = scene->Index().Find("CameraTrack"))
    for (SceneNode* node : *tracks) playlist.push_back({0, node});
  if (const std::vector<SceneNode*>* cameras = scene->Index().Find("StaticCamera"))
    for (SceneNode* node : *cameras) playlist.push_back({1, node});
  // With no shots index stays -1 and Update returns until cameras appear.
  if (playlist.empty()) return;
  // Between 25 and 125 random pair swaps; a position may be swapped with itself.
  int swaps = int(CRand() / kCRandMax * 100 + 25);
  for (int i = 0; i < swaps; ++i) {
    int a = DrawPosition(playlist.size()), b = DrawPosition(playlist.size());
    std::swap(playlist[size_t(a)], playlist[size_t(b)]);
  }
  // Moving the repeated shot to the back keeps it out of first place; with one shot the swap is
  // with itself.
  if (playlist[0].node == previousFirst) std::swap(playlist[0], playlist.back());
  index = 0;
}

void SaverController::ApplyProjection(float fovDegrees) {
  RenderDevice& device = Services().device;
  device.SetPerspective(fovDegrees, 0.05f, 300.0f);
  // Stores the matrix the device computed so it can be read without querying the device.
  projection = device.GetProjection();
}

void SaverController::StartShot() {
  if (index < 0 || size_t(index) >= playlist.size()) return;
  if (firstShot) {
    // A scene of one camera is one endless shot: it never fades into itself.
    firstShot = playlist.size() == 1 && playlist[0].kind == 1;
  } else {
    EnsureFadeTexture();
    // Captures the outgoing shot's last frame; Render blends it over the new one.
    if (fadeTexture.index >= 0) Services().textures.CopyBackBuffer(fadeTexture.index);
    fadeAlpha = 1;
  }
  const Shot& shot = playlist[size_t(index)];
  const char* startTriger = nullptr;
  if (shot.kind == 1) {
    if (auto* camera = dynamic_cast<ShotCamera*>(shot.node)) {
      camera->BeginShot();
      fov = camera->ShotFov();
      startTriger = camera->StartTriger();
    }
  } else if (auto* track = dynamic_cast<CameraTrack*>(shot.node)) {
    // The track starts its own walk, then the controller takes a copy as its cursor and advances
    // that copy each frame.
    track->Start(track->walk, 0);
    cursor = track->walk;
    fov = track->fov;
    startTriger = track->startTriger;
  }
  if (Scene* scene = GetScene()) scene->ActivateNodeByName(startTriger);
  ApplyProjection(fov);
}

// [SECTION] Frames

void SaverController::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (!ScenePlaying()) return;
  // Lazy start: the playlist is built on the first playing frame, after other nodes have
  // registered in the index.
  if (index == -1) {
    BuildPlaylist();
    StartShot();
    if (index == -1) return;
  }
  // Fades at 1/kFadeSeconds per second: with 2 s, a 0.5 s frame lowers alpha by 0.25.
  fadeAlpha -= seconds / kFadeSeconds;
  if (fadeAlpha < 0) fadeAlpha = 0;

  Scene* scene = GetScene();
  const Shot& shot = playlist[size_t(index)];
  const char* endTriger = nullptr;
  if (shot.kind == 1) {
    auto* camera = dynamic_cast<ShotCamera*>(shot.node);
    // A static camera keeps the view until its remaining time runs out, then falls through to the
    // shot change.
    if (camera != nullptr && camera->RemainingTime() > 0) {
      camera->ComputeView(scene->View());
      fov = camera->ShotFov();
      ApplyProjection(fov);
      return;
    }
    if (camera != nullptr) {
      endTriger = camera->EndTriger();
      camera->EndShot();
    }
  } else if (auto* track = dynamic_cast<CameraTrack*>(shot.node)) {
    track->Advance(cursor, seconds);
    if (!cursor.endReached) {
      Viewpoint& view = scene->View();
      view.xc = cursor.position.x;
      view.yc = cursor.position.y;
      view.zc = cursor.position.z;
      // The track's forward direction is its orientation applied to +z, turned into the
      // viewpoint's two angles.
      AnglesFromDirection(RotateVector(cursor.orientation, {0, 0, 1}), view.alpha, view.betta);
      ApplyProjection(fov);
      return;
    }
    endTriger = track->endTriger;
  }
  // The ended shot's trigger fires before the next shot starts, and its own start trigger after.
  scene->ActivateNodeByName(endTriger);
  index += 1;
  // Reaching the end reshuffles; BuildPlaylist resets index to 0 or leaves -1 when empty.
  if (size_t(index) >= playlist.size()) BuildPlaylist();
  StartShot();
  ApplyProjection(fov);
}

// [SECTION] Fade overlay

namespace {

struct FadeVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kFadeFvf = kFvfXyzRhw | kFvfDiffuse | (1u << kFvfTexCountShift);

}  // namespace

int SaverController::Render(int unused, int order) {
  (void)unused;
  (void)order;
  RenderDevice& device = Services().device;
  // Draws only during a fade and only with a texture and device.
  if (!ScenePlaying() || fadeAlpha <= 0 || fadeTexture.index < 0 || !device.HasDevice()) return 0;
  GpuDevice& d = *device.Device();
  GpuViewport viewport = device.GetViewport();
  float w = float(viewport.width), h = float(viewport.height);
  // fadeAlpha goes into the top byte over white: 0.5 gives 127, colour 0x7FFFFFFF.
  uint32_t colour = uint32_t(fadeAlpha * 255) << 24 | 0x00FFFFFFu;
  // Pixel centres: the half-pixel shift of pre-transformed vertices.
  FadeVertex quad[4] = {{-0.5f, -0.5f, 0, 1, colour, 0, 0},
                        {w - 0.5f, -0.5f, 0, 1, colour, 1, 0},
                        {-0.5f, h - 0.5f, 0, 1, colour, 0, 1},
                        {w - 0.5f, h - 0.5f, 0, 1, colour, 1, 1}};
  Services().textures.Bind(0, fadeTexture.index);
  d.SetRenderState(kRsZEnable, 0);
  d.SetRenderState(kRsAlphaBlendEnable, 1);
  d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  d.SetRenderState(kRsAlphaTestEnable, 0);
  // Colour is the still image times white, alpha comes only from the diffuse, so the still fades
  // out as fadeAlpha drops.
  d.SetTextureStageState(0, kTssColorOp, kTopModulate);
  d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
  d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
  d.SetFVF(kFadeFvf);
  d.DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(FadeVertex));
  // Restores the states changed above so later drawing sees depth testing on and blending off.
  device.ResetFirstStageAlpha();
  d.SetTexture(0, nullptr);
  d.SetRenderState(kRsZEnable, 1);
  d.SetRenderState(kRsAlphaBlendEnable, 0);
  return 0;
}
