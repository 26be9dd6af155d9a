// The "AmbientLight" node type: descriptor, property set and the ambient
// colour handed to the render device each frame.
#include "nodes/light/ambient_light.h"

#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// This is the only editable field. It binds the "color" property in the "Light" group straight to
// the member, so the property set reads and writes AmbientLight::color itself.
constexpr FieldTable kAmbientLightFields{
    Field{kPropertyColour, "color", "Light", &AmbientLight::color},
};

// Built once on first use and shared by every AmbientLight; Type passes its address into the
// descriptor.
PropertySet& Properties() {
  static FieldPropertySet<AmbientLight, kAmbientLightFields> properties;
  return properties;
}

}  // namespace

// Copying is off here, although the directional and point types allow it. The position only places
// the editor marker, because Render never reads it.
const NodeTypeInfo& AmbientLight::Type() {
  static const NodeType<AmbientLight> type({.typeName = "AmbientLight",
                                     .className = "GeomObj",
                                     .panelGroup = "Lighting",
                                     .buttonCaption = "Ambient",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "AmbientLight_GUI.txt",
                                     .dialogName = "IDD_AmbientLight",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void AmbientLight::Init() {
  RegisterRender(-10);
  AddToIndex("AmbientLight");
  marker_.Load(*this, "fonar.EMD");
}

int AmbientLight::Render(int, int) {
  // The marker is drawn before the active check, so a deactivated light still shows its marker in
  // the editor.
  marker_.Draw(*this);
  // While playing, a deactivated light gives nothing; in the editor every light shows.
  if (!IsActive() && ScenePlaying()) return 0;
  LightRecord record;
  // The record's alpha is fixed at 1 and the colour's own alpha is ignored; the default grey gives
  // (0.2, 0.2, 0.2, 1).
  record.r = color.r, record.g = color.g, record.b = color.b, record.a = 1.0f;
  Services().device.SetAmbient(record);
  return 0;
}

void AmbientLight::Release() {
  UnregisterRender();
  RemoveFromIndex("AmbientLight");
}
