// The "Sun" node type: descriptor and property set, its rotation and second
// colour in the scene file, and the light point along its axis.
#include "nodes/billboards/sun.h"

#include "base/xml_values.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The nine rotation element names, row by row; SaveProperties and LoadProperties walk the same
// table, so each element is read back under the name it was written with.
constexpr const char* kRotationNames[3][3] = {{"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}};

// The flare's values under the Sun's own names.
constexpr FieldTable kSunFields{
    Field{kPropertyColour, "sun_color", "Properties", &Flare::color},
    Field{kPropertyFloat, "sun_pow", "Properties", &Flare::pow},
    Field{kPropertyFloat, "Sun_SizeMin", "Properties", &Flare::SizeMin},
    Field{kPropertyFloat, "Sun_SizeMax", "Properties", &Flare::SizeMax},
};

// Built once, on the first call, and shared by every Sun: the four fields point at the members Sun
// inherits from Flare, so the panel and the scene file reach the flare's colour, power and sizes
// under the Sun's own names.
PropertySet& Properties() {
  static FieldPropertySet<Sun, kSunFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& Sun::Type() {
  static const NodeType<Sun> type({.typeName = "Sun",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "Sun",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Sun_GUI.txt",
                                     .dialogName = "IDD_Sun",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

// Writes the nine rotation elements first, then the second colour; the reader looks each value up
// by name.
void Sun::SaveProperties(XmlWriter& writer) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) writer.WriteFloatTwoLines(5, kRotationNames[r][c], rotation.m[r][c]);
  writer.WriteFloat(5, "R", R);
  writer.WriteFloat(5, "G", G);
  writer.WriteFloat(5, "B", B);
}

void Sun::LoadProperties(const TiXmlElement& properties) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ReadFloat(properties, kRotationNames[r][c], rotation.m[r][c]);
  ReadFloat(properties, "R", R);
  ReadFloat(properties, "G", G);
  ReadFloat(properties, "B", B);
}

// The view is handed back unchanged. The point is the camera's own position plus 350 units along
// the axis, so the light keeps one distance from the eye wherever the camera goes.
void Sun::LightPoint(Float3& world, Float4x4& view) const {
  const RenderDevice& device = Services().device;
  view = device.GetView();
  const Float4x4& eye = device.GetViewInverse();
  // The node's +Y axis turned by its rotation.
  const Float3 axis{rotation.m[1][0], rotation.m[1][1], rotation.m[1][2]};
  // Row 3 of the inverse view holds the eye position. For example, with the eye at (10, 0, 5) and
  // the axis (0, 1, 0), world becomes (10, 350, 5).
  world = {eye.m[3][0] + 350 * axis.x, eye.m[3][1] + 350 * axis.y, eye.m[3][2] + 350 * axis.z};
}
