// The triggers' editor panels on their real GUI files: the delay, the random
// switch and the command list (Triger), the send-both toggle and the target
// list (DualTriger) filled from the node, and entries added, edited, selected
// and deleted through the controls as the editor's frame delivers events.
#include <gtest/gtest.h>

#include <string>

#include "base/fixed_text.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "gui/gui_panel_controls.h"
#include "gui_driver.h"
#include "nodes/all_types.h"
#include "nodes/logic/dual_triger.h"
#include "nodes/logic/triger.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

class TrigerPanel : public ::testing::Test {
 protected:
  TrigerPanel() {
    gui.Init("", "");
    gui.CreateWindow("IDW_Host", 0, 0, 300, 600);
    GuiDescriptionResult loaded = LoadRolloutCollectorFile(
        gui, GuiDataPath(KETRA_EDITOR_DATA_DIR, "Data\\Editor\\Node GUI\\Triger_GUI.txt"), "IDW_Host");
    EXPECT_TRUE(loaded.ok) << loaded.error;
    loaded = LoadRolloutCollectorFile(
        gui, GuiDataPath(KETRA_EDITOR_DATA_DIR, "Data\\Editor\\Node GUI\\DualTriger_GUI.txt"), "IDW_Host");
    EXPECT_TRUE(loaded.ok) << loaded.error;
    offline.services.panels = &controls;
    scene.Initialise();
    triger = static_cast<Triger*>(scene.CreateNode("Triger"));
    scene.AddNode(triger);
    triger->commands.resize(1);
    CopyText(triger->commands[0].target, "Lamp");
    CopyText(triger->commands[0].command, "Show");
    triger->timeToSend = 2.5f;
  }
  // The frame's event on a control, then the node's panel reading.
  void Event(const char* name, int code, SceneNode* node = nullptr) {
    drive.Frame();
    gui.Notify(gui.FindWidget(name), code);
    (node != nullptr ? node : triger)->ReadPanel();
  }

  GuiManager gui{nullptr, nullptr};
  GuiDriver drive{gui};
  GuiPanelControls controls{gui};
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  Triger* triger = nullptr;
};

TEST_F(TrigerPanel, ShowsTheNodeAndTakesCommandsAddedEditedSelectedAndDeleted) {
  triger->ShowPanel(true);
  EXPECT_STREQ(gui.GetText("IDTRG_Delay"), "2.500");
  EXPECT_EQ(gui.GetStyle("IDTRG_Delay"), 4);
  EXPECT_EQ(gui.GetState("IDTRG_RND"), 0);
  ASSERT_EQ(gui.GetItemCount("IDTRG_CList"), 1);
  EXPECT_STREQ(gui.GetItem("IDTRG_CList", 0), "Lamp");
  EXPECT_STREQ(gui.GetText("IDTRG_Node"), "");  // nothing selected

  // Add: an empty command, selected, listed as "Not set".
  Event("IDTRG_Add", kEventLeftUp);
  ASSERT_EQ(triger->commands.size(), 2u);
  EXPECT_EQ(triger->selectedCommand, 1);
  EXPECT_STREQ(gui.GetItem("IDTRG_CList", 1), "Not set");
  EXPECT_EQ(gui.GetSelected("IDTRG_CList"), 1);

  // Typed into the boxes, applied with Enter.
  gui.SetText("IDTRG_Node", "Bird");
  gui.SetText("IDTRG_Cmd", "appear");
  gui.SetText("IDTRG_P1", "0.5");
  Event("IDTRG_P1", kEventEnter);
  EXPECT_STREQ(triger->commands[1].target, "Bird");
  EXPECT_STREQ(triger->commands[1].command, "appear");
  EXPECT_STREQ(triger->commands[1].params.p[0], "0.5");
  EXPECT_STREQ(gui.GetItem("IDTRG_CList", 1), "Bird");

  // The delay: a number, or 0 when the text is none.
  gui.SetText("IDTRG_Delay", "1.25");
  Event("IDTRG_Delay", kEventEnter);
  EXPECT_EQ(triger->timeToSend, 1.25f);
  gui.SetText("IDTRG_Delay", "soon");
  Event("IDTRG_Delay", kEventEnter);
  EXPECT_EQ(triger->timeToSend, 0);

  // The random box toggles itself; the node follows.
  gui.SetState("IDTRG_RND", 1);
  Event("IDTRG_RND", kEventLeftUp);
  EXPECT_TRUE(triger->isRandom);

  // Selecting the first command shows it; what was typed for the second is kept.
  gui.SetText("IDTRG_P2", "2");
  gui.SetSelected("IDTRG_CList", 0);
  Event("IDTRG_CList", kEventSelectionChanged);
  EXPECT_EQ(triger->selectedCommand, 0);
  EXPECT_STREQ(gui.GetText("IDTRG_Node"), "Lamp");
  EXPECT_STREQ(gui.GetText("IDTRG_Cmd"), "Show");
  EXPECT_STREQ(triger->commands[1].params.p[1], "2");

  // Delete: the selected command goes, nothing is selected.
  Event("IDTRG_Del", kEventEnter);
  ASSERT_EQ(triger->commands.size(), 1u);
  EXPECT_STREQ(triger->commands[0].target, "Bird");
  EXPECT_EQ(triger->selectedCommand, -1);
  EXPECT_STREQ(gui.GetText("IDTRG_Node"), "");
  // Delete with nothing selected does nothing.
  Event("IDTRG_Del", kEventLeftUp);
  EXPECT_EQ(triger->commands.size(), 1u);
}

TEST_F(TrigerPanel, WithoutPanelsThePanelOperationsDoNothing) {
  offline.services.panels = nullptr;
  triger->ShowPanel(true);
  EXPECT_STREQ(gui.GetText("IDTRG_Delay"), "");
  gui.SetText("IDTRG_Delay", "9");
  Event("IDTRG_Add", kEventLeftUp);
  triger->CommitPanel();
  EXPECT_EQ(triger->commands.size(), 1u);
  EXPECT_EQ(triger->timeToSend, 2.5f);
}

TEST_F(TrigerPanel, TheDualTriggerTakesTargetsAndItsSendBothToggle) {
  auto* dual = static_cast<DualTriger*>(scene.CreateNode("DualTriger"));
  ASSERT_NE(dual, nullptr);
  scene.AddNode(dual);
  dual->targets.resize(1);
  CopyText(dual->targets[0].name, "Rock1");
  dual->sendBoth = false;
  dual->ShowPanel(true);
  EXPECT_EQ(gui.GetStyle("IDDTRG_SendBoth"), 2);
  EXPECT_EQ(gui.GetState("IDDTRG_SendBoth"), 0);
  ASSERT_EQ(gui.GetItemCount("IDDTRG_CList"), 1);
  EXPECT_STREQ(gui.GetItem("IDDTRG_CList", 0), "Rock1");

  Event("IDDTRG_Add", kEventLeftUp, dual);
  ASSERT_EQ(dual->targets.size(), 2u);
  EXPECT_STREQ(gui.GetItem("IDDTRG_CList", 1), "Not set");
  gui.SetText("IDDTRG_Node", "Rock2");
  Event("IDDTRG_Node", kEventEnter, dual);
  EXPECT_STREQ(dual->targets[1].name, "Rock2");
  EXPECT_STREQ(gui.GetItem("IDDTRG_CList", 1), "Rock2");

  gui.SetState("IDDTRG_SendBoth", 1);  // the toggle switched itself
  Event("IDDTRG_SendBoth", kEventLeftUp, dual);
  EXPECT_TRUE(dual->sendBoth);

  gui.SetSelected("IDDTRG_CList", 0);
  Event("IDDTRG_CList", kEventSelectionChanged, dual);
  EXPECT_STREQ(gui.GetText("IDDTRG_Node"), "Rock1");
  Event("IDdTRG_Del", kEventLeftUp, dual);
  ASSERT_EQ(dual->targets.size(), 1u);
  EXPECT_STREQ(dual->targets[0].name, "Rock2");
  EXPECT_EQ(dual->selectedTarget, -1);
}

}  // namespace
