// The selected node's and modifier's own keys through the editor's keyboard
// handling: the static camera's U (take the view) and F12 (look through),
// the animated camera's F12, the Attach modifier's H (reset the offset);
// a key that changes the scene is one undo step, keys typed into an edit
// box or pressed with the left Ctrl never reach the selection, and a key
// pressed while only the view moved records nothing.
#include <cmath>
#include <initializer_list>
#include <string>

#include "editor/transform_gizmo.h"
#include "nodes/camera/animated_camera.h"
#include "nodes/camera/static_camera.h"
#include "nodes/logic/attach_gfx.h"
#include "panels_fixture.h"
#include "render/render_device.h"

namespace {

constexpr uint8_t kF12 = 88, kU = 22, kH = 35;

class TypeKeys : public TypePanelsTest {
 protected:
  // One frame of the editor's keyboard with these presses.
  void Keys(std::initializer_list<uint8_t> codes, bool leftCtrl = false) {
    InputState input;
    input.held[kKeyLeftCtrl] = leftCtrl;
    for (uint8_t code : codes) input.Press(code);
    editor->HandleEditorKeys(input);
  }
  std::string Text() { return scene.SaveSceneToText(); }
  int Steps() { return editor->History().StateCount(); }
  // The field of view the device's projection was made with, in degrees.
  float ProjectionFov() {
    return float(2 * std::atan(1.0 / services.device.GetProjection().m[0][0]) * 180 / 3.14159265358979);
  }
  // The view somewhere else than where a new node stands, recorded as the
  // scene's state (the view is part of the scene's text).
  void MoveView() {
    Viewpoint& view = scene.View();
    view.xc = 4, view.yc = 5, view.zc = 6, view.alpha = 30, view.betta = -20;
    editor->CommitEdit();
  }
};

TEST_F(TypeKeys, UPutsTheStaticCameraAtTheViewAsOneUndoStep) {
  auto* camera = static_cast<StaticCamera*>(editor->CreateNodeFromType("StaticCamera"));
  ASSERT_NE(camera, nullptr);
  MoveView();
  const std::string before = Text();
  const int steps = Steps();

  Keys({kU});
  EXPECT_FLOAT_EQ(camera->position[0], 4);
  EXPECT_FLOAT_EQ(camera->position[1], 5);
  EXPECT_FLOAT_EQ(camera->position[2], 6);
  camera->ComputeAngles();
  EXPECT_NEAR(camera->yaw, 30, 1e-3);
  EXPECT_NEAR(camera->pitch, -20, 1e-3);
  // The gizmo stands on the camera where it went.
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 4);
  EXPECT_EQ(Steps(), steps + 1);
  const std::string after = Text();
  ASSERT_NE(after, before);

  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Text(), before);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Text(), after);
}

TEST_F(TypeKeys, KeysTypedIntoABoxOrPressedWithLeftCtrlNeverReachTheSelection) {
  struct Case {
    const char* what;
    const char* focusedBox;  // null: no box has the keyboard
    bool leftCtrl;
    bool reaches;
  };
  const Case cases[] = {
      {"a plain press", nullptr, false, true},
      {"typed into the node's name box", "IDNE_NAME", false, false},
      {"pressed with the left Ctrl", nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* camera = static_cast<StaticCamera*>(editor->CreateNodeFromType("StaticCamera"));
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(0, 0, 0);
    MoveView();
    const int steps = Steps();
    if (c.focusedBox != nullptr) gui.SetFocus(c.focusedBox, true);
    Keys({kU}, c.leftCtrl);
    if (c.focusedBox != nullptr) gui.SetFocus(c.focusedBox, false);
    EXPECT_FLOAT_EQ(camera->position[0], c.reaches ? 4 : 0);
    EXPECT_EQ(Steps(), steps + (c.reaches ? 1 : 0));
  }
}

TEST_F(TypeKeys, AKeyPressedWhileOnlyTheViewMovedRecordsNothing) {
  ASSERT_NE(editor->CreateNodeFromType("StaticCamera"), nullptr);
  const int steps = Steps();
  // Navigating: the view moves and the arrow keys are pressed.
  scene.View().xc += 3;
  Keys({kKeyUp});
  Keys({kKeyLeft, kKeyDown});
  EXPECT_EQ(Steps(), steps);
}

TEST_F(TypeKeys, F12LooksThroughTheStaticCameraWithItsFieldOfViewAndBack) {
  auto* camera = static_cast<StaticCamera*>(editor->CreateNodeFromType("StaticCamera"));
  ASSERT_NE(camera, nullptr);
  camera->fov = 50;
  camera->SetPosition(1, 2, 3);  // unturned: looks along +z
  editor->CommitEdit();
  const int steps = Steps();

  ASSERT_TRUE(editor->Gizmo().enabled);
  Keys({kF12});
  EXPECT_TRUE(camera->lookThrough);
  EXPECT_NEAR(ProjectionFov(), 50, 1e-3);
  EXPECT_FALSE(editor->Gizmo().enabled);  // it would stand at the eye
  scene.View().xc = 40;  // navigation does not take the view away from the camera
  scene.Update(0.1f);
  EXPECT_FLOAT_EQ(scene.View().xc, 1);
  EXPECT_FLOAT_EQ(scene.View().yc, 2);
  EXPECT_FLOAT_EQ(scene.View().zc, 3);
  EXPECT_NEAR(scene.View().alpha, 90, 1e-3);
  EXPECT_NEAR(scene.View().betta, 0, 1e-3);
  EXPECT_EQ(Steps(), steps);  // looking is no edit
  camera->fov = 30;  // as the panel's FOV row sets it
  scene.Update(0.1f);
  EXPECT_NEAR(ProjectionFov(), 30, 1e-3);

  Keys({kF12});
  EXPECT_FALSE(camera->lookThrough);
  EXPECT_NEAR(ProjectionFov(), 75, 1e-3);
  EXPECT_TRUE(editor->Gizmo().enabled);
  scene.View().xc = 40;
  scene.Update(0.1f);
  EXPECT_FLOAT_EQ(scene.View().xc, 40);
}

TEST_F(TypeKeys, F12LooksThroughTheAnimatedCameraPlayingItsKeys) {
  auto* camera = static_cast<AnimatedCamera*>(editor->CreateNodeFromType("AnimatedCamera"));
  ASSERT_NE(camera, nullptr);
  CameraKeys keys;
  keys.durationMs = 1000;
  const float fov = 30 * 3.14159265f / 180;
  keys.keys = {CameraKey{0, fov, 0, 2, 0}, CameraKey{1000, fov, 10, 2, 0}};
  camera->SetKeys(keys);
  services.device.SetPerspective(75, 0.05f, 300);
  const int steps = Steps();

  Keys({kF12});
  ASSERT_TRUE(camera->lookThrough);
  scene.Update(0.5f);
  EXPECT_NEAR(scene.View().xc, 5, 1e-3);
  EXPECT_NEAR(scene.View().yc, 2, 1e-3);
  EXPECT_NEAR(ProjectionFov(), 30, 1e-2);
  scene.Update(0.25f);
  EXPECT_NEAR(scene.View().xc, 7.5f, 1e-3);
  EXPECT_EQ(Steps(), steps);

  Keys({kF12});
  EXPECT_FALSE(camera->lookThrough);
  EXPECT_NEAR(ProjectionFov(), 75, 1e-3);
  scene.Update(0.25f);
  EXPECT_NEAR(scene.View().xc, 7.5f, 1e-3);  // the view stays where the camera left it
}

TEST_F(TypeKeys, ACameraLookedThroughGivesTheEditorsProjectionBackWhenItGoes) {
  struct Case {
    const char* type;
    const char* how;
  };
  for (const Case& c : {Case{"StaticCamera", "delete"}, Case{"AnimatedCamera", "delete"},
                        Case{"StaticCamera", "play"}, Case{"StaticCamera", "undo"}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.how);
    ASSERT_NE(editor->CreateNodeFromType(c.type), nullptr);
    Keys({kF12});
    services.device.SetPerspective(30, 0.05f, 300);  // as the animated camera's keys would
    const std::string how = c.how;
    if (how == "delete") {
      ASSERT_TRUE(editor->DeleteSelected());
      EXPECT_NEAR(ProjectionFov(), 75, 1e-3);
    } else if (how == "play") {
      auto* camera = dynamic_cast<StaticCamera*>(editor->SelectedNode());
      ASSERT_NE(camera, nullptr);
      editor->StartPlaying();
      EXPECT_FALSE(camera->lookThrough);  // play directs the view
      editor->StopPlaying();
    } else {
      ASSERT_TRUE(editor->Undo());  // the camera's creation undone
      EXPECT_NEAR(ProjectionFov(), 75, 1e-3);
    }
  }
}

// A point light attached to a model moved away from it.
class AttachKeys : public TypeKeys {
 protected:
  void SetUp() override {
    TypeKeys::SetUp();
    ship = editor->CreateNodeFromType("Model");
    ASSERT_NE(ship, nullptr);
    ship->SetPosition(10, 0, 0);
    lamp = editor->CreateNodeFromType("PointLight");
    ASSERT_NE(lamp, nullptr);
    lamp->SetPosition(12, 3, 0);
    attach = static_cast<AttachGfx*>(editor->AddModifier("Attach"));
    ASSERT_NE(attach, nullptr);
    for (int i = 0; i < gui.GetItemCount("IDGFAttName"); ++i)
      if (std::string(gui.GetItem("IDGFAttName", i)) == ship->GetName()) gui.SetSelected("IDGFAttName", i);
    Fire("IDGFAttName", kEventDropDownChosen);
    ASSERT_EQ(attach->target, ship);
    attach->Update(0, 0);
  }
  SceneNode* ship = nullptr;
  SceneNode* lamp = nullptr;
  AttachGfx* attach = nullptr;
};

TEST_F(AttachKeys, HResetsTheOffsetAsOneUndoStep) {
  ASSERT_FLOAT_EQ(attach->offset.m[3][0], 2);  // the light kept its place on the model
  const std::string before = Text();
  const int steps = Steps();

  Keys({kH});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(attach->offset.m[r][c], r == c ? 1.f : 0.f) << r << c;
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 10);  // on the model's own place
  attach->Update(0, 0);
  EXPECT_FLOAT_EQ(lamp->position[0], 10);
  EXPECT_FLOAT_EQ(lamp->position[1], 0);
  EXPECT_EQ(Steps(), steps + 1);
  const std::string after = Text();

  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Text(), before);
  ASSERT_TRUE(editor->Redo());
  // The redone state is the reset offset (the light follows at its next frame).
  auto* redone = static_cast<AttachGfx*>(editor->SelectedGfx());
  ASSERT_NE(redone, nullptr);
  EXPECT_FLOAT_EQ(redone->offset.m[3][0], 0);
  EXPECT_EQ(Text(), after);
}

}  // namespace
