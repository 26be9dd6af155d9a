// The "StaticCamera" node type: descriptor, PropertySet, drift and view.
#include "nodes/camera/static_camera.h"

#include "nodes/camera/camera_path.h"
#include "base/c_random.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Each field has its XML name and the group it is shown under in the property set.
constexpr FieldTable kStaticCameraFields{
    Field{kPropertyFloat, "time", "Camera", &StaticCamera::time},
    Field{kPropertyFloat, "FOV", "Camera", &StaticCamera::fov},
    Field{kPropertyFlag, "Animate", "Animation", &StaticCamera::animate},
    Field{kPropertyFloat, "AnimSpeed", "Animation", &StaticCamera::animSpeed},
    Field{kPropertyFloat, "AnimRange", "Animation", &StaticCamera::animRange},
    Field{kPropertyText, "Str_Triger", "Trigers", &StaticCamera::startTriger},
    Field{kPropertyText, "End_Triger", "Trigers", &StaticCamera::endTriger},
};

PropertySet& Properties() {
  // One set for every StaticCamera, built on the first call.
  static FieldPropertySet<StaticCamera, kStaticCameraFields> properties;
  return properties;
}

// Maps CRand's value, taken as a fraction of kCRandMax in 0..1, to -range..range. For example,
// half of kCRandMax gives 0, and kCRandMax with range 4 gives 4.
float DriftOffset(float range) { return float(CRand() / kCRandMax * 2 - 1) * range; }

}  // namespace

const NodeTypeInfo& StaticCamera::Type() {
  static const NodeType<StaticCamera> type({.typeName = "StaticCamera",
                                     .className = "GeomObj",
                                     .panelGroup = "Cameras",
                                     .buttonCaption = "StaticCamera",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "StaticCamera_GUI.txt",
                                     .dialogName = "IDD_StaticCamera",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = true},
                                     &Properties());
  return type;
}

void StaticCamera::Init() {
  RegisterRender(20);
  AddToIndex("StaticCamera");
}

void StaticCamera::Release() {
  SetLookThrough(false);
  UnregisterRender();
  RemoveFromIndex("StaticCamera");
}

void StaticCamera::SetLookThrough(bool on) {
  // A repeated call with the same state changes nothing, so the projection switches only on a real
  // change.
  if (on == lookThrough) return;
  lookThrough = on;
  if (GetScene() == nullptr) return;
  Services().device.SetPerspective(on ? fov : kEditorViewFov, 0.05f, 300.0f);
  // Switching on writes the view at once instead of waiting for the next Update.
  if (on) ComputeView(GetScene()->View());
  if (selected) PlaceManipulator();
}

void StaticCamera::HandleKeys(const InputState& input) {
  if (CameraKeyPressed(input, kCameraKeyLookThrough)) SetLookThrough(!lookThrough);
  if (CameraKeyPressed(input, kCameraKeyTakeView) && GetScene() != nullptr) {
    const Viewpoint& view = GetScene()->View();
    position[0] = view.xc, position[1] = view.yc, position[2] = view.zc;
    rotation = RotationLookingAlong(view);
    transformDirty = 2;
    PlaceManipulator();
  }
}

void StaticCamera::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (animate) {
    // A negative speed becomes a slow 0.01 rather than reversing the drift.
    float speed = animSpeed < 0 ? 0.01f : animSpeed;
    // phase runs from 1 down to 0. Past 0, the next offsets become the previous ones and a new
    // random pair is drawn. For example, speed 0.5 draws a new pair every 2 seconds.
    phase -= seconds * speed;
    if (phase < 0) {
      phase = 1;
      previousOffset[0] = nextOffset[0];
      previousOffset[1] = nextOffset[1];
      nextOffset[0] = DriftOffset(animRange);
      nextOffset[1] = DriftOffset(animRange);
    }
  }
  if (Scene* scene = GetScene(); scene != nullptr && lookThrough) {
    ComputeView(scene->View());
    // A field of view typed into the panel shows at once.
    Services().device.SetPerspective(fov, 0.05f, 300.0f);
  }
  if (ScenePlaying()) {
    // The shot's remaining time counts down only during play and stops at 0.
    remaining -= seconds;
    if (remaining < 0) remaining = 0;
  }
}

void StaticCamera::ComputeAngles() {
  Float3 direction = TransformNormal({0, 0, 1}, rotation);
  AnglesFromDirection(direction, yaw, pitch);
  // t runs from 0 to 1 as phase falls, sliding the drift from the previous offsets to the next.
  // For example, phase 0.25 with previous 0 and next 4 adds 3 degrees.
  float t = 1 - phase;
  yaw += previousOffset[0] + t * (nextOffset[0] - previousOffset[0]);
  pitch += previousOffset[1] + t * (nextOffset[1] - previousOffset[1]);
}

void StaticCamera::ComputeView(Viewpoint& view) {
  ComputeAngles();
  view.xc = position[0];
  view.yc = position[1];
  view.zc = position[2];
  view.alpha = yaw;
  view.betta = pitch;
}

int StaticCamera::Render(int unused, int order) {
  (void)unused;
  (void)order;
  // The marker's height follows the node's sx; looked through, it would
  // fill the view from inside.
  if (!ScenePlaying() && !lookThrough)
    marker.Draw(Services(), {position[0], position[1], position[2]}, rotation, scale[0],
                selected ? 0xAAFFFF00u : 0xAA00AAFFu);
  return 0;
}

void StaticCamera::ListCommandTargets(std::vector<const char*>& out) const {
  // Only names that are set are listed.
  if (startTriger[0] != '\0') out.push_back(startTriger);
  if (endTriger[0] != '\0') out.push_back(endTriger);
}
