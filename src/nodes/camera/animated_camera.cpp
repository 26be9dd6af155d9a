// The "AnimatedCamera" node type: descriptor, PropertySet, key file loading,
// playback between keys, and the view it gives.
#include "nodes/camera/animated_camera.h"

#include <string>
#include <vector>

#include "nodes/camera/camera_path.h"
#include "base/quaternion.h"
#include "render/render_device.h"
#include "base/fixed_text.h"
#include "scene/scene.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// LoadResources reads CMD_File from its folder. The two trigger names are only reported through
// ListCommandTargets and StartTriger/EndTriger.
constexpr FieldTable kAnimatedCameraFields{
    Field{kPropertyFile, "CMD_File", "Camera", &AnimatedCamera::cmdFile},
    Field{kPropertyText, "Str_Triger", "Trigers", &AnimatedCamera::startTriger},
    Field{kPropertyText, "End_Triger", "Trigers", &AnimatedCamera::endTriger},
};

PropertySet& Properties() {
  static FieldPropertySet<AnimatedCamera, kAnimatedCameraFields> properties;
  return properties;
}

// Key fields of view are kept in radians; Sample turns them into the degrees that SetPerspective
// and ShotFov use.
constexpr float kRadiansToDegrees = 57.29577951f;
constexpr float kShotWithoutKeys = 3.0f;  // seconds a camera without keys still lasts as a shot

}  // namespace

const NodeTypeInfo& AnimatedCamera::Type() {
  static const NodeType<AnimatedCamera> type({.typeName = "AnimatedCamera",
                                     .className = "GeomObj",
                                     .panelGroup = "Cameras",
                                     .buttonCaption = "AnimatedCamera",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "AnimatedCamera_GUI.txt",
                                     .dialogName = "IDD_AnimatedCamera",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                     &Properties());
  return type;
}

// The filter limits the file choice to key files. Render registration at order 20 and the
// "StaticCamera" index entry are both undone in Release.
void AnimatedCamera::Init() {
  CopyText(cmdFile.filter, "*.ecm");
  RegisterRender(20);
  AddToIndex("StaticCamera");
}

void AnimatedCamera::Release() {
  // Stops looking through before unregistering, so the editor gets its own projection back while
  // the camera still has its scene.
  SetLookThrough(false);
  UnregisterRender();
  RemoveFromIndex("StaticCamera");
}

void AnimatedCamera::SetLookThrough(bool on) {
  // A repeated call with the same state leaves the projection alone.
  if (on == lookThrough) return;
  lookThrough = on;
  // On, Update sets the keys' field of view each frame.
  if (!on && GetScene() != nullptr) Services().device.SetPerspective(kEditorViewFov, 0.05f, 300.0f);
}

void AnimatedCamera::HandleKeys(const InputState& input) {
  if (CameraKeyPressed(input, kCameraKeyLookThrough)) SetLookThrough(!lookThrough);
}

// Keys are cleared first, so an empty name, media that cannot be read or a bad key file all leave
// the camera without keys rather than with old ones.
void AnimatedCamera::LoadResources() {
  SetKeys(CameraKeys());
  if (cmdFile.file[0] == '\0') return;
  std::vector<uint8_t> bytes;
  std::string name = std::string(cmdFile.folder) + cmdFile.file;
  if (!Services().ReadMedia(name, bytes)) return;
  CameraKeys read;
  std::string error;
  // A file that is not a key file of our version leaves the camera without keys.
  if (ReadCameraKeys(bytes.data(), bytes.size(), read, error)) SetKeys(read);
}

void AnimatedCamera::SetKeys(const CameraKeys& value) {
  // Rewinding and sampling here puts eye, angles and field of view on the first key at once. For
  // example, durationMs 4500 gives durationSeconds 4.5; with no keys the duration is 0.
  keys = value;
  durationSeconds = keys.keys.empty() ? 0.0f : float(keys.durationMs) * 0.001f;
  playTimeMs = 0;
  Sample();
}

void AnimatedCamera::BeginShot() {
  playing = true;
  playTimeMs = 0;
  // A camera without keys still gives a three-second shot, so RemainingTime reaches 0 and the shot
  // can end.
  remaining = keys.keys.empty() ? kShotWithoutKeys : durationSeconds;
  Sample();
}

bool AnimatedCamera::Sample() {
  const std::vector<CameraKey>& k = keys.keys;
  if (k.empty()) return false;
  // Finds the first key whose time is not before playTimeMs and blends from the key before it.
  // Keys at 0, 1000 and 2000 ms with playTimeMs 1500 give previous 1, next 2 and t 0.5. At 0 ms
  // both are key 0; span 0 gives t 0.
  size_t next = 0;
  while (next < k.size() && float(k[next].timeMs) < playTimeMs) ++next;
  if (next == k.size()) next = k.size() - 1;  // past the last key: hold it
  size_t previous = next > 0 ? next - 1 : 0;
  const CameraKey& a = k[previous];
  const CameraKey& b = k[next];
  float span = float(b.timeMs) - float(a.timeMs);
  float t = span > 0 ? (playTimeMs - float(a.timeMs)) / span : 0.0f;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  eye = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  // Renormalized after the slerp, so the matrix built from orientation stays a pure rotation.
  orientation = QuaternionNormalize(QuaternionSlerp({a.qx, a.qy, a.qz, a.qw}, {b.qx, b.qy, b.qz, b.qw}, t));
  currentFov = (a.fov + (b.fov - a.fov) * t) * kRadiansToDegrees;
  // The keys' looking direction is their -Y axis turned by the orientation; ComputeView uses the
  // yaw and pitch taken from it.
  AnglesFromDirection(RotateVector(orientation, {0, -1, 0}), yaw, pitch);
  return true;
}

void AnimatedCamera::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  // Time runs only during a shot or while looked through. Past durationMs it restarts at 0,
  // dropping the overshoot: 1990 ms plus 0.02 s gives 2010, which becomes 0.
  if ((playing || lookThrough) && !keys.keys.empty()) {
    playTimeMs += seconds * 1000;
    if (playTimeMs > float(keys.durationMs)) playTimeMs = 0;
    Sample();
    if (lookThrough) {
      // While looked through, the scene's view and the projection follow the keys every frame.
      if (Scene* scene = GetScene()) ComputeView(scene->View());
      Services().device.SetPerspective(currentFov, 0.05f, 300.0f);
    }
  }
  // The shot clock counts down only while the scene plays and stops at 0, never going below.
  if (ScenePlaying()) {
    remaining -= seconds;
    if (remaining < 0) remaining = 0;
  }
}

void AnimatedCamera::ComputeView(Viewpoint& view) {
  // Without keys the view is left as it was.
  if (keys.keys.empty()) return;
  view.xc = eye.x;
  view.yc = eye.y;
  view.zc = eye.z;
  view.alpha = yaw;
  view.betta = pitch;
}

int AnimatedCamera::Render(int unused, int order) {
  (void)unused;
  (void)order;
  RenderDevice& device = Services().device;
  // Key spheres and the marker are editor helpers: nothing is drawn without a device or while the
  // scene plays.
  if (!device.HasDevice() || ScenePlaying()) return 0;
  for (const CameraKey& key : keys.keys) device.DrawHelperSphere(key.x, key.y, key.z, 0.1f, 0x8800FF00u);
  if (!keys.keys.empty() && !lookThrough)  // looked through, the marker stands at the eye
    marker.Draw(Services(), eye, MatrixRotationQuaternion(orientation), 1.0f, selected ? 0xAAFFFF00u : 0xAA00AAFFu);
  return 0;
}

void AnimatedCamera::ListCommandTargets(std::vector<const char*>& out) const {
  // Empty names are left out of the list.
  if (startTriger[0] != '\0') out.push_back(startTriger);
  if (endTriger[0] != '\0') out.push_back(endTriger);
}
