// The Track modifier's panel on its staged GUI file: the track combo of the
// scene's Track nodes, the end trigger, the turn slider's mapping both ways,
// the action list with its trigger, points picked in the view for the
// selected action, and undo; the Attach modifier's target and locator
// combos, its offset moved with the gizmo or reset, and its size switch.
#include <string>

#include "editor/transform_gizmo.h"
#include "nodes/camera/track.h"
#include "nodes/logic/attach_gfx.h"
#include "nodes/logic/track_gfx.h"
#include "panels_fixture.h"
#include "render/render_device.h"

namespace {

class TrackModifierPanel : public TypePanelsTest {
 protected:
  void SetUp() override {
    TypePanelsTest::SetUp();
    for (const char* name : {"Low", "High"}) {
      auto* path = static_cast<Track*>(editor->CreateNodeFromType("Track"));
      ASSERT_NE(path, nullptr);
      gui.SetText("IDNE_NAME", name);  // the name box, as typed
      editor->RenameSelected(name);
      path->path.AddFirstPoint({0, 0, 0}, 0, 0);
      path->path.InsertPointAfter(0, {10, 0, 0}, 0, 0);
      path->path.InsertPointAfter(1, {20, 0, 0}, 0, 0);
    }
    model = editor->CreateNodeFromType("Model");
    ASSERT_NE(model, nullptr);
    gfx = static_cast<TrackGfx*>(editor->AddModifier("Track"));
    ASSERT_NE(gfx, nullptr);
    editor->CommitEdit();
  }
  // The modifier as a scene file gave it, its panel shown again.
  void Load(const char* properties) {
    TiXmlDocument doc;
    doc.Parse((std::string("<Properties>") + properties + "</Properties>").c_str());
    ASSERT_NE(doc.RootElement(), nullptr);
    gfx->LoadProperties(*doc.RootElement());
    editor->Select(nullptr, nullptr);
    editor->Select(model, gfx);
    editor->CommitEdit();
  }

  SceneNode* model = nullptr;
  TrackGfx* gfx = nullptr;
};

TEST_F(TrackModifierPanel, ThePanelShowsALoadedModifier) {
  Load("<TrackName val=\"High\"/><TrigerName val=\"Done\"/><Action><triger val=\"Bell\"/><index val=\"2\"/></Action>"
       "<Action><triger val=\"\"/><index val=\"-1\"/></Action><Rotate val=\"100\"/>");
  ASSERT_EQ(gui.GetItemCount("IDGFTRName"), 2);
  EXPECT_STREQ(gui.GetItem("IDGFTRName", 0), "Low");
  EXPECT_EQ(gui.GetSelected("IDGFTRName"), 1);
  EXPECT_EQ(gfx->track, scene.FindNodeByName("High"));  // looked up, so its path is drawn
  EXPECT_STREQ(gui.GetText("IDGFTRTrg"), "Done");
  EXPECT_EQ(gui.GetValue("IDGFTRRot"), 27);  // 100 / 360 x 100, truncated
  ASSERT_EQ(gui.GetItemCount("IDGFTR_CList"), 2);
  EXPECT_STREQ(gui.GetItem("IDGFTR_CList", 0), "Bell");
  EXPECT_STREQ(gui.GetItem("IDGFTR_CList", 1), "Not set");
  EXPECT_EQ(gui.GetState("IDGFTR_Tst"), 0);
}

TEST_F(TrackModifierPanel, ControlsReachTheModifierAndEachEditIsUndone) {
  // The slider: value x 3.6 degrees.
  struct Turn {
    int value;
    float degrees;
  };
  for (const Turn& t : {Turn{0, 0}, Turn{25, 90}, Turn{100, 360}}) {
    SCOPED_TRACE(t.value);
    gui.SetValue("IDGFTRRot", t.value);
    Fire("IDGFTRRot", kEventValueChanged);
    EXPECT_FLOAT_EQ(gfx->rotate, t.degrees);
  }
  // The track chosen by name; nothing chosen empties it.
  gui.SetSelected("IDGFTRName", 0);
  Fire("IDGFTRName", kEventDropDownChosen);
  EXPECT_STREQ(gfx->trackName, "Low");
  EXPECT_NE(gfx->track, nullptr);
  gui.SetSelected("IDGFTRName", -1);
  Fire("IDGFTRName", kEventDropDownChosen);
  EXPECT_STREQ(gfx->trackName, "");
  gui.SetSelected("IDGFTRName", 1);
  Fire("IDGFTRName", kEventDropDownChosen);
  EXPECT_STREQ(gfx->trackName, "High");
  // The end trigger follows its box.
  Type("IDGFTRTrg", "Gong");
  EXPECT_STREQ(gfx->trigerName, "Gong");

  // Actions: added and selected, named with Enter, deleted; undo brings one back.
  Click("IDGFTR_Add");
  ASSERT_EQ(gfx->actions.size(), 1u);
  EXPECT_EQ(gfx->selectedAction, 0);
  EXPECT_EQ(gfx->actions[0].index, -1);
  Type("IDGFTR_Node", "Lamp");
  EXPECT_STREQ(gfx->actions[0].triger, "Lamp");
  EXPECT_STREQ(gui.GetItem("IDGFTR_CList", 0), "Lamp");
  const std::string one = scene.SaveSceneToText();
  Click("IDGFTR_Del");
  EXPECT_TRUE(gfx->actions.empty());
  Click("IDGFTR_Del");  // nothing selected: nothing happens
  Undo();
  EXPECT_EQ(scene.SaveSceneToText(), one);
  auto* restored = static_cast<TrackGfx*>(editor->SelectedGfx());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->actions.size(), 1u);
  EXPECT_FLOAT_EQ(restored->rotate, 360);
}

// A test run moves the owner without editing it: saving or playing during
// the run ends it first, so neither the file nor the scene after play keeps
// the moved position.
TEST_F(TrackModifierPanel, SavingOrPlayingEndsATestRunFirst) {
  Load("<TrackName val=\"Low\"/>");
  const std::string name = model->GetName();
  const std::string before = scene.SaveSceneToText();
  const std::string file = testing::TempDir() + "track_test_run.xml";
  for (int playing = 0; playing < 2; ++playing) {
    SCOPED_TRACE(playing ? "play" : "save");
    Click("IDGFTR_Tst");
    ASSERT_TRUE(gfx->moving);
    for (int i = 0; i < 10; ++i) scene.Update(0.1f);
    ASSERT_NE(scene.SaveSceneToText(), before) << "the run moves the model";
    if (playing) {
      editor->StartPlaying();
      for (int i = 0; i < 10; ++i) scene.Update(0.1f);
      editor->StopPlaying();
    } else {
      ASSERT_EQ(editor->SaveSceneFile(file.c_str(), nullptr), 0);
      EXPECT_FALSE(gfx->moving);
    }
    EXPECT_EQ(scene.SaveSceneToText(), before);
    model = scene.FindNodeByName(name.c_str());
    ASSERT_NE(model, nullptr);
    gfx = static_cast<TrackGfx*>(editor->SelectedGfx());
    ASSERT_NE(gfx, nullptr);
  }
}

TEST_F(TrackModifierPanel, APointPickedInTheViewBecomesTheSelectedActionsKey) {
  Load("<TrackName val=\"Low\"/><Action><triger val=\"Bell\"/><index val=\"-1\"/></Action>");
  RenderDevice& device = services.device;
  // Looking down the path's middle point from 30 units away with a 90 degree square view.
  device.LookAt({10, 0, -30}, {10, 0, 0}, {0, 1, 0});
  device.SetProjection(Float4x4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -0.05f, 0}}});
  const int kLeft = 1;
  // No action selected: nothing is picked.
  gfx->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, kLeft);
  gfx->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, 0);
  EXPECT_EQ(gfx->actions[0].index, -1);
  gui.SetSelected("IDGFTR_CList", 0);
  Fire("IDGFTR_CList", kEventSelectionChanged);
  ASSERT_EQ(gfx->selectedAction, 0);
  struct Pick {
    float fx;
    int index;  // of the action afterwards
  };
  // Points at x 0, 10, 20 lie at 1/3, 1/2 and 2/3 of the view; the first point is no key.
  for (const Pick& p : {Pick{0.5f, 1}, Pick{2 / 3.f, 2}, Pick{1 / 3.f, -1}}) {
    SCOPED_TRACE(p.fx);
    gfx->actions[0].index = 7;
    gfx->HandleMouse(p.fx, 0.5f, 0, 0, 0, 0, kLeft);
    gfx->HandleMouse(p.fx, 0.5f, 0, 0, 0, 0, 0);
    EXPECT_EQ(gfx->actions[0].index, p.index);
  }
}

}  // namespace

namespace {

// A point light attached to one of two models, with a camera and a camera
// track as the other candidates.
class AttachPanel : public TypePanelsTest {
 protected:
  void SetUp() override {
    TypePanelsTest::SetUp();
    for (const char* type : {"Model", "Model", "StaticCamera", "CameraTrack"}) {
      SceneNode* node = editor->CreateNodeFromType(type);
      ASSERT_NE(node, nullptr);
      node->SetPosition(0, 0, 0);
    }
    ship = scene.FindNodeByName("Model_1");
    ASSERT_NE(ship, nullptr);
    ship->SetPosition(10, 0, 0);
    lamp = editor->CreateNodeFromType("PointLight");
    ASSERT_NE(lamp, nullptr);
    lamp->SetPosition(12, 3, 0);
    attach = static_cast<AttachGfx*>(editor->AddModifier("Attach"));
    ASSERT_NE(attach, nullptr);
    editor->CommitEdit();
  }
  SceneNode* ship = nullptr;
  SceneNode* lamp = nullptr;
  AttachGfx* attach = nullptr;
};

TEST_F(AttachPanel, ATargetChosenKeepsTheNodeInPlaceAndTheGizmoMovesTheOffset) {
  // Every model, camera track and camera is listed; the light itself is not.
  ASSERT_EQ(gui.GetItemCount("IDGFAttName"), 4);
  EXPECT_EQ(gui.GetSelected("IDGFAttName"), -1);
  EXPECT_FALSE(editor->Gizmo().enabled);  // no target, nothing to move
  EXPECT_EQ(gui.GetState("IDGFAttAttachSize"), 1);
  int shipRow = -1;
  for (int i = 0; i < gui.GetItemCount("IDGFAttName"); ++i)
    if (std::string(gui.GetItem("IDGFAttName", i)) == "Model_1") shipRow = i;
  ASSERT_GE(shipRow, 0);
  gui.SetSelected("IDGFAttName", shipRow);
  Fire("IDGFAttName", kEventDropDownChosen);
  EXPECT_STREQ(attach->attachName, "Model_1");
  ASSERT_EQ(attach->target, ship);
  EXPECT_FALSE(ship->IsUpdateEnabled());  // the target stands still while the panel is open
  attach->Update(0, 0);
  EXPECT_FLOAT_EQ(lamp->position[0], 12);
  EXPECT_FLOAT_EQ(lamp->position[1], 3);
  EXPECT_TRUE(editor->Gizmo().enabled);
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 12);

  // The gizmo moved: the offset follows, and so does the light on the ship.
  editor->Gizmo().position[2] = 5;
  attach->ApplyManipulator();
  ship->SetPosition(20, 0, 0);
  attach->Update(0, 0);
  EXPECT_FLOAT_EQ(lamp->position[0], 22);
  EXPECT_FLOAT_EQ(lamp->position[2], 5);

  // Reset offset: the light sits on the ship's own place.
  Click("IDGFAttResetOffset");
  attach->Update(0, 0);
  EXPECT_FLOAT_EQ(lamp->position[0], 20);
  EXPECT_FLOAT_EQ(lamp->position[1], 0);
  // Follow size toggles; undo takes it back.
  Click("IDGFAttAttachSize");
  EXPECT_FALSE(attach->attachSize);
  EXPECT_EQ(gui.GetState("IDGFAttAttachSize"), 0);
  Undo();
  auto* restored = static_cast<AttachGfx*>(editor->SelectedGfx());
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->attachSize);
  EXPECT_STREQ(restored->attachName, "Model_1");
  // Leaving the panel lets the target move again.
  editor->Select(nullptr, nullptr);
  SceneNode* target = scene.FindNodeByName("Model_1");
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsUpdateEnabled());
}

}  // namespace
