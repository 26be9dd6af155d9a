// The "DirectionLight" node type: descriptor, property set and the light
// record handed to the render device each frame.
#include "nodes/light/direction_light.h"

#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

constexpr FieldTable kDirectionLightFields{
    Field{kPropertyColour, "color", "Light", &DirectionLight::color},
    Field{kPropertyFloat, "power", "Light", &DirectionLight::power},
};

PropertySet& Properties() {
  static FieldPropertySet<DirectionLight, kDirectionLightFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& DirectionLight::Type() {
  static const NodeType<DirectionLight> type({.typeName = "DirectionLight",
                                     .className = "GeomObj",
                                     .panelGroup = "Lighting",
                                     .buttonCaption = "Direction",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "DirectionLight_GUI.txt",
                                     .dialogName = "IDD_DirectionLight",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = true},
                                    &Properties());
  return type;
}

void DirectionLight::Init() {
  RegisterRender(-10);
  AddToIndex("DirectionLight");
  marker_.Load(*this, "arrow_z.EMD");
}

Float3 DirectionLight::Direction() const {
  // (0, 0, -1) as a row vector times the rotation: the negated third row.
  return {-rotation.m[2][0], -rotation.m[2][1], -rotation.m[2][2]};
}

int DirectionLight::Render(int, int) {
  marker_.Draw(*this);
  // While playing, a deactivated light gives nothing; in the editor every light shows.
  if (!IsActive() && ScenePlaying()) return 0;
  LightRecord record;
  record.r = color.r, record.g = color.g, record.b = color.b, record.a = power;
  Float3 d = Direction();
  record.dx = d.x, record.dy = d.y, record.dz = d.z;
  Services().device.AddDirectionalLight(record);
  return 0;
}

void DirectionLight::Release() {
  UnregisterRender();
  RemoveFromIndex("DirectionLight");
}
