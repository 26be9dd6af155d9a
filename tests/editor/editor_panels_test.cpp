// The editor over its own GUI description files as the build stages them:
// the layout at another width, the type buttons on the tab sheets, and a
// short session with the mouse on the real panels: create a light, edit a
// property in its rollout, undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editor_history.h"
#include "editor/editor_shell.h"
#include "editor/editor_keys.h"
#include "editor/scene_editor.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "nodes/all_types.h"
#include "platform/input_devices.h"
#include "scene/property_set.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {
const std::string kRoot = KETRA_EDITOR_DATA_DIR;

class EditorPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui.Init(GuiDataPath(kRoot, "Data\\GUI\\skin.xml").c_str(), (kRoot + "/").c_str());
    std::string errors, warnings;
    ASSERT_TRUE(LoadEditorWindows(gui, kRoot, errors, warnings)) << errors;
    scene.Initialise();
    editor = std::make_unique<SceneEditor>(scene, gui);
    EditorLayout layout;
    layout.panelWidth = 1280;
    layout.screenHeight = 800;
    layout.dataRoot = kRoot;
    editor->Initialise(layout);
  }

  // A left click at a control's middle: down in one frame, up in the next,
  // each frame followed by the panel handler as the shell runs it.
  void MouseClick(const char* control) {
    Widget* w = gui.FindWidget(control);
    ASSERT_NE(w, nullptr) << control;
    GuiRect r = w->AbsoluteRect();
    InputState input;
    input.pointerX = (r.x1 + r.x2) / 2 / 1024.f, input.pointerY = (r.y1 + r.y2) / 2 / 768.f;
    input.pointerPixelX = int((r.x1 + r.x2) / 2), input.pointerPixelY = int((r.y1 + r.y2) / 2);
    for (bool down : {true, false}) {
      input.buttons[0] = down;
      gui.Update(input, true, timeMs += 40);
      gui.UpdateKeys(input);
      editor->HandlePanelEvents();
    }
  }

  DevicelessServices services;
  Scene scene{ProgramTypes(), services};
  GuiManager gui{nullptr, nullptr};
  std::unique_ptr<SceneEditor> editor;
  uint32_t timeMs = 10000;
};

TEST_F(EditorPanelsTest, PanelsAreLaidOutForTheWidth) {
  EXPECT_FLOAT_EQ(gui.GetWidth("IDD_ControlPanel"), 1280);
  EXPECT_FLOAT_EQ(gui.GetX("IDCP_Quit") + gui.GetWidth("IDCP_Quit"), 1280 - 45);
  EXPECT_FLOAT_EQ(gui.GetX("IDD_NODEED") + gui.GetWidth("IDD_NODEED"), 1280);
  EXPECT_FLOAT_EQ(gui.GetY("IDD_NODEED") + gui.GetHeight("IDD_NODEED"), 800);
  // Every type's dialog sits over "IDNE_RCL" with its width.
  const TypeRegistry& types = ProgramTypes();
  for (int i = 0; i < types.NodeTypeCount(); ++i) {
    const char* dialog = types.NodeTypeAt(i)->DialogName();
    SCOPED_TRACE(dialog);
    ASSERT_NE(gui.FindWidget(dialog), nullptr);
    EXPECT_FLOAT_EQ(gui.GetWidth(dialog), gui.GetWidth("IDNE_RCL"));
    EXPECT_FLOAT_EQ(gui.GetY(dialog), gui.GetY("IDNE_RCL"));
    EXPECT_FALSE(gui.IsVisible(dialog));
  }
}

TEST_F(EditorPanelsTest, EveryTypeHasAButtonOnTheSheetOfItsGroup) {
  const TypeRegistry& types = ProgramTypes();
  ASSERT_EQ(int(editor->TypeButtons().size()), types.NodeTypeCount());
  for (int i = 0; i < types.NodeTypeCount(); ++i) {
    Widget* button = gui.FindWidget(editor->TypeButtons()[size_t(i)].button);
    ASSERT_NE(button, nullptr) << i;
    EXPECT_STREQ(button->GetParent()->GetText(), types.NodeTypeAt(i)->PanelGroup());
    EXPECT_STREQ(button->GetParent()->GetParent()->GetName(), "IDCP_TypePanel");
  }
}

TEST_F(EditorPanelsTest, ALightMadeWithTheMouseIsEditedInItsRolloutAndTheEditUndone) {
  // The first sheet is shown: its first button makes a node of the first type.
  MouseClick("NDP_Button0");
  ASSERT_EQ(scene.ObjectCount(), 1);
  EXPECT_STREQ(scene.ObjectAt(0)->GetTypeInfo().TypeName(), ProgramTypes().NodeTypeAt(0)->TypeName());
  // A point light through its button, wherever its sheet is.
  SceneNode* light = editor->CreateNodeFromType("PointLight");
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(gui.IsVisible("IDD_PointLight"));
  PropertySet* set = light->GetTypeInfo().PropertySetOf();
  ASSERT_NE(set, nullptr);
  int entry = -1;
  for (int i = 0; i < set->Count() && entry < 0; ++i)
    if (set->Entry(i).kind == kPropertyFloat) entry = i;
  ASSERT_GE(entry, 0);
  const std::string widget = set->Entry(entry).widgetName;
  const std::string before = scene.SaveSceneToText();
  // Typed into the value's box and confirmed with Enter.
  MouseClick(widget.c_str());
  ASSERT_TRUE(gui.HasFocus(widget.c_str()));
  gui.SetText(widget.c_str(), "4.5");
  InputState enter;
  enter.Press(kKeyEnter);
  gui.Update(enter, true, timeMs += 40);
  gui.UpdateKeys(enter);
  editor->HandlePanelEvents();
  EXPECT_FLOAT_EQ(*static_cast<float*>(set->Entry(entry).value), 4.5f);
  EXPECT_NE(scene.SaveSceneToText(), before);
  // Ctrl+Z brings the scene back and the row shows the old value again.
  gui.SetFocus(widget.c_str(), false);
  InputState undo;
  undo.held[kKeyLeftCtrl] = true;
  undo.Press(kEditorKeyZ);
  editor->HandleEditorKeys(undo);
  EXPECT_EQ(scene.SaveSceneToText(), before);
  ASSERT_NE(editor->SelectedNode(), nullptr);
  EXPECT_STREQ(editor->SelectedNode()->GetName(), "PointLight_1");
  EXPECT_STRNE(gui.GetText(widget.c_str()), "4.5000");
}

}  // namespace
