// The "PointLight" node type: descriptor, property set, flicker and the
// light record handed to the render device each frame.
#include "nodes/light/point_light.h"

#include "render/render_device.h"
#include "scene/scene_services.h"
#include "base/c_random.h"
#include "base/approach.h"
#include "scene/field_table.h"
#include "scene/type_registry.h"

namespace {

// The strings are the names the property set exposes, spelling included, split into a "Light"
// group and a "Flicker" group.
constexpr FieldTable kPointLightFields{
    Field{kPropertyColour, "color", "Light", &PointLight::color},
    Field{kPropertyFloat, "radius", "Light", &PointLight::radius},
    Field{kPropertyFloat, "power", "Light", &PointLight::power},
    Field{kPropertyFlag, "Fickering", "Flicker", &PointLight::Fickering},
    Field{kPropertyFloat, "Flick_time", "Flicker", &PointLight::Flick_time},
    Field{kPropertyFloat, "Flick_delta", "Flicker", &PointLight::Flick_delta},
};

PropertySet& Properties() {
  static FieldPropertySet<PointLight, kPointLightFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& PointLight::Type() {
  static const NodeType<PointLight> type({.typeName = "PointLight",
                                     .className = "GeomObj",
                                     .panelGroup = "Lighting",
                                     .buttonCaption = "Point",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "PointLight_GUI.txt",
                                     .dialogName = "IDD_PointLight",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void PointLight::Init() {
  RegisterRender(-10);
  AddToIndex("PointLight");
  marker_.Load(*this, "Lamp.EMD");
}

// The base update runs first. The flicker state only moves while Fickering is set. For example,
// with Flick_time 0.5 and a 0.1 s frame, step is 0.2, and that is the amount handed to Approach
// this frame.
void PointLight::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (!Fickering) return;
  // A flicker time of 0 (or less) jumps straight to each new level.
  float step = Flick_time > 0 ? seconds / Flick_time : 1.0f;
  flicker = Approach(flicker, flickerTarget, step);
  // A new target is drawn once the factor is within 0.01 of the old one. flicker and flickerTarget
  // both start at 0, so the first flickering frame draws a target at once, and the light rises
  // from zero power.
  if (flicker - flickerTarget < 0.01f && flickerTarget - flicker < 0.01f) {
    float next = 1.0f - float(CRand() / kCRandMax) * Flick_delta;
    // When Flick_delta is above 1 the new level could fall below zero, so the target is held at 0.
    flickerTarget = next > 0 ? next : 0;
  }
}

int PointLight::Render(int, int) {
  marker_.Draw(*this);
  RenderDevice& device = Services().device;
  // The reach circles appear only for the selected light, in the editor, and only when a device
  // exists; each circle is drawn in the same colour.
  if (selected && !ScenePlaying() && device.HasDevice()) {
    // The light's reach around it, one circle per axis.
    const Float3 centre{position[0], position[1], position[2]};
    for (int axis = 0; axis < 3; ++axis) device.DrawRotationCircle(centre, radius, axis, 0x0FFFFF00, 0x0FFFFF00, false);
  }
  // While playing, a deactivated light gives nothing; in the editor every light shows.
  if (!IsActive() && ScenePlaying()) return 0;
  LightRecord record;
  // With flicker on, CurrentPower scales power by the current factor and carries it in the alpha
  // channel.
  record.r = color.r, record.g = color.g, record.b = color.b, record.a = CurrentPower();
  record.x = position[0], record.y = position[1], record.z = position[2];
  // The small addition keeps the reach positive even when radius is 0, which is sent as 0.01.
  record.radius = radius + 0.01f;
  device.AddPointLight(record);
  return 0;
}

void PointLight::Release() {
  UnregisterRender();
  RemoveFromIndex("PointLight");
}
