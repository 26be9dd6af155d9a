// The Track modifier's panel on its staged GUI file: the track combo of the
// scene's Track nodes, the end trigger, the turn slider's mapping both ways,
// the action list with its trigger, points picked in the view for the
// selected action, and undo.
#include <string>

#include "nodes/camera/track.h"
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
