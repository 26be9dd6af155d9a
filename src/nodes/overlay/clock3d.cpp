// The "Clock3D" node type: descriptor, fields and the hands' placement.
#include "nodes/overlay/clock3d.h"

#include <ctime>

#include "base/matrix.h"
#include "base/quaternion.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace {

// Each row binds a saved property name and its panel group to a member. The text fields name the
// hand nodes, and each float is how far that hand is shifted from the clock's centre before it is
// turned.
constexpr FieldTable kClock3DFields{
    Field{kPropertyText, "HA_Object", "Hour Arrow", &Clock3D::HA_Object},
    Field{kPropertyFloat, "HA_ZOffset", "Hour Arrow", &Clock3D::HA_ZOffset},
    Field{kPropertyText, "MA_Object", "Minute Arrow", &Clock3D::MA_Object},
    Field{kPropertyFloat, "MA_ZOffset", "Minute Arrow", &Clock3D::MA_ZOffset},
    Field{kPropertyText, "SA_Object", "Second Arrow", &Clock3D::SA_Object},
    Field{kPropertyFloat, "SA_ZOffset", "Second Arrow", &Clock3D::SA_ZOffset},
};

PropertySet& Properties() {
  static FieldPropertySet<Clock3D, kClock3DFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& Clock3D::Type() {
  // The node has a position and a rotation but no scale. These are the same parts the gizmo moves
  // in the header. Clocks cannot be copied.
  static const NodeType<Clock3D> type({.typeName = "Clock3D",
                                     .className = "GeomObj",
                                     .panelGroup = "Screen Saver",
                                     .buttonCaption = "Clock3D",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Clock3D_GUI.txt",
                                     .dialogName = "IDD_Clock3D",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = true},
                                    &Properties());
  return type;
}

void Clock3D::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r gives the local hour as 0..23. PlaceHands folds the afternoon hours onto the
  // 12-hour dial.
  localtime_r(&now, &local);
  PlaceHands(local.tm_hour, local.tm_min, local.tm_sec);
}

// The hands are looked up by name every time rather than kept: a hand node
// deleted or renamed in the meantime is then simply not found.
void Clock3D::PlaceHands(int hours, int minutes, int seconds) {
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  // 12 is left as 12. Its angle is a full turn, which places the hand the same as 0.
  if (hours > 12) hours -= 12;
  // Each hour is π/6 of a turn and each minute or second π/30, with the smaller unit added as a
  // fraction. For example, at 3:30:00 the hour hand is at 3.5·π/6 ≈ 1.83 rad and the minute hand
  // at 30·π/30 = π.
  const float angles[3] = {(float(minutes) / 60 + float(hours)) * 0.5235988f,
                           (float(seconds) / 60 + float(minutes)) * 0.10471976f, float(seconds) * 0.10471976f};
  const char* names[3] = {HA_Object, MA_Object, SA_Object};
  const float offsets[3] = {HA_ZOffset, MA_ZOffset, SA_ZOffset};
  for (int i = 0; i < 3; ++i) {
    if (names[i][0] == '\0') continue;
    SceneNode* hand = scene->FindNodeByName(names[i]);
    // A clock that named itself as a hand would overwrite the position and rotation it is reading
    // from.
    if (hand == nullptr || hand == this) continue;
    // The shift is turned about X by the hand's angle and then by the clock's rotation. The
    // product's translation row is therefore where the hand sits relative to the clock.
    Matrix4 m = Multiply(Multiply(MatrixTranslation(0, offsets[i], 0), MatrixRotationX(-angles[i])), rotation);
    hand->position[0] = position[0] + m.m[3][0];
    hand->position[1] = position[1] + m.m[3][1];
    hand->position[2] = position[2] + m.m[3][2];
    // The translation row goes into the hand's position, so the rotation given to the hand keeps
    // only the turn.
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
    hand->rotation = m;
    hand->transformDirty = 2;
  }
}
