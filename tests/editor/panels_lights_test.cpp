// The panels of the lights and of the static camera: their property rows on
// the staged panel files show what a scene file gave them, and a value typed
// or ticked in a row reaches the node and is one undo step. The gizmo moves
// lights (and turns the direction light and the camera).
#include <string>

#include "editor/transform_gizmo.h"
#include "nodes/camera/static_camera.h"
#include "nodes/light/ambient_light.h"
#include "nodes/light/direction_light.h"
#include "nodes/light/point_light.h"
#include "panels_fixture.h"
#include "scene/property_set.h"

namespace {

class RolloutPanels : public TypePanelsTest {
 protected:
  // The value widget of the bound node's entry of that name; "" when none.
  std::string Row(SceneNode& node, const char* name) {
    PropertySet* set = node.GetTypeInfo().PropertySetOf();
    if (set == nullptr) return "";
    for (int i = 0; i < set->Count(); ++i)
      if (std::string(set->Entry(i).name) == name) return set->Entry(i).widgetName;
    return "";
  }
};

// Each case reads its field through the node's own type.
float FieldOf(SceneNode& node, const char* row) {
  const std::string name = row;
  if (auto* p = dynamic_cast<PointLight*>(&node)) {
    if (name == "radius") return p->radius;
    if (name == "power") return p->power;
    if (name == "Fickering") return p->Fickering ? 1.f : 0.f;
    if (name == "Flick_time") return p->Flick_time;
    if (name == "Flick_delta") return p->Flick_delta;
  }
  if (auto* d = dynamic_cast<DirectionLight*>(&node); d != nullptr && name == "power") return d->power;
  if (auto* c = dynamic_cast<StaticCamera*>(&node)) {
    if (name == "time") return c->time;
    if (name == "FOV") return c->fov;
    if (name == "Animate") return c->animate ? 1.f : 0.f;
    if (name == "AnimRange") return c->animRange;
  }
  ADD_FAILURE() << "no field " << row;
  return 0;
}

TEST_F(RolloutPanels, RowsShowTheLoadedValuesAndTakeNewOnesAsUndoSteps) {
  struct Case {
    const char* type;
    const char* loaded;
    const char* row;
    const char* shown;  // null: a flag, shown as its check state
    const char* typed;  // null: the check box clicked
    float expected;
  };
  const Case cases[] = {
      {"PointLight", "<radius val=\"25\"/>", "radius", "25.0000", "12.5", 12.5f},
      {"PointLight", "<power val=\"0.5\"/>", "power", "0.5000", "2", 2},
      {"PointLight", "<Flick_time val=\"0.25\"/>", "Flick_time", "0.2500", "1", 1},
      {"PointLight", "<Flick_delta val=\"0.75\"/>", "Flick_delta", "0.7500", "not a number", 0},
      {"PointLight", "<Fickering val=\"0\"/>", "Fickering", nullptr, nullptr, 1},
      {"DirectionLight", "<power val=\"3\"/>", "power", "3.0000", "0.125", 0.125f},
      {"StaticCamera", "<time val=\"7\"/>", "time", "7.0000", "4", 4},
      {"StaticCamera", "<FOV val=\"60\"/>", "FOV", "60.0000", "90", 90},
      {"StaticCamera", "<Animate val=\"1\"/>", "Animate", nullptr, nullptr, 0},
      {"StaticCamera", "<AnimRange val=\"3\"/>", "AnimRange", "3.0000", "5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.row);
    SceneNode* node = Make(c.type, c.loaded);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(gui.IsVisible(node->GetTypeInfo().DialogName()));
    const std::string widget = Row(*node, c.row);
    ASSERT_FALSE(widget.empty());
    float loaded = FieldOf(*node, c.row);
    if (c.shown != nullptr)
      EXPECT_STREQ(gui.GetText(widget.c_str()), c.shown);
    else
      EXPECT_EQ(gui.GetState(widget.c_str()), loaded != 0 ? 1 : 0);
    const std::string before = scene.SaveSceneToText();
    if (c.typed != nullptr) {
      Type(widget.c_str(), c.typed);
    } else {
      gui.SetState(widget.c_str(), loaded != 0 ? 0 : 1);
      Click(widget.c_str());
    }
    EXPECT_FLOAT_EQ(FieldOf(*node, c.row), c.expected);
    Undo();
    EXPECT_EQ(scene.SaveSceneToText(), before);
    ASSERT_NE(editor->SelectedNode(), nullptr);
    EXPECT_FLOAT_EQ(FieldOf(*editor->SelectedNode(), c.row), loaded);
    editor->Select(nullptr, nullptr);
  }
}

TEST_F(RolloutPanels, TheGizmoMovesLightsAndTurnsOnlyThoseWithADirection) {
  struct Case {
    const char* type;
    bool turns;
  };
  for (const Case& c : {Case{"AmbientLight", false}, Case{"PointLight", false}, Case{"DirectionLight", true},
                        Case{"StaticCamera", true}}) {
    SCOPED_TRACE(c.type);
    SceneNode* node = Make(c.type);
    ASSERT_NE(node, nullptr);
    TransformGizmo& gizmo = editor->Gizmo();
    ASSERT_TRUE(gizmo.enabled);
    EXPECT_FLOAT_EQ(gizmo.position[2], node->position[2]);
    gizmo.position[0] = 4, gizmo.position[1] = -2, gizmo.position[2] = 9;
    gizmo.rotation = kIdentityMatrix;
    gizmo.rotation.m[0][0] = 0, gizmo.rotation.m[0][1] = 1, gizmo.rotation.m[1][0] = -1, gizmo.rotation.m[1][1] = 0;
    node->ApplyManipulator();
    EXPECT_FLOAT_EQ(node->position[0], 4);
    EXPECT_FLOAT_EQ(node->position[1], -2);
    EXPECT_FLOAT_EQ(node->position[2], 9);
    EXPECT_FLOAT_EQ(node->rotation.m[0][1], c.turns ? 1.f : 0.f);
    editor->Select(nullptr, nullptr);
  }
}

}  // namespace
