// The editor panels of the particle, billboard, flare, sky and water types
// on their real GUI files: the node's values shown when it is selected,
// controls moved as the editor's frame delivers their events reaching the
// node with the panel's conversions, and the edits undone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "editor/editor_history.h"
#include "editor/scene_editor.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "gui/gui_panel_controls.h"
#include "nodes/all_types.h"
#include "nodes/particles/particale_model_box_emmiter.h"
#include "nodes/particles/particale_model_emmiter.h"
#include "platform/input_devices.h"
#include "scene/node_index.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {
const std::string kRoot = KETRA_EDITOR_DATA_DIR;

class EffectsPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    gui.Init(GuiDataPath(kRoot, "Data\\GUI\\skin.xml").c_str(), (kRoot + "/").c_str());
    for (const char* file : {"ControlPanel.txt", "NodeEditor.txt", "NodeMove.txt", "NodeRotate.txt", "NodeScale.txt"}) {
      GuiDescriptionResult result = LoadWindowFile(gui, GuiDataPath(kRoot, (std::string("Data\\Editor\\") + file).c_str()));
      ASSERT_TRUE(result.ok) << result.error;
    }
    gui.Show("IDD_ControlPanel", true);
    gui.Show("IDD_NODEED", true);
    offline.services.panels = &controls;
    scene.Initialise();
    editor = std::make_unique<SceneEditor>(scene, gui);
    EditorLayout layout;
    layout.dataRoot = kRoot;
    editor->Initialise(layout);
  }

  // The next frame's event is the control's event, then the panel handler.
  void Fire(const char* control, int code) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    Widget* w = gui.FindWidget(control);
    ASSERT_NE(w, nullptr) << control;
    gui.Notify(w, code);
    editor->HandlePanelEvents();
  }
  // A slider dragged to value: its value changes and it says so.
  void Slide(const char* slider, int value) {
    gui.SetValue(slider, value);
    Fire(slider, kEventValueChanged);
  }
  std::vector<std::string> Items(const char* list) {
    std::vector<std::string> items;
    for (int i = 0; i < gui.GetItemCount(list); ++i) items.push_back(gui.GetItem(list, i));
    return items;
  }
  template <class Node>
  Node* Create(const char* type) {
    return static_cast<Node*>(editor->CreateNodeFromType(type));
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  GuiManager gui{nullptr, nullptr};
  GuiPanelControls controls{gui};
  std::unique_ptr<SceneEditor> editor;
  uint32_t timeMs = 10000;
};

// [SECTION] Model emitters

TEST_F(EffectsPanels, ModelEmitterSlidersShowTheFieldsAndSetThemWithTheirScales) {
  for (bool box : {false, true}) {
    SCOPED_TRACE(box ? "box" : "point");
    auto* e = Create<ParticaleModelEmmiter>(box ? "ParticaleModelBoxEmmiter" : "ParticaleModelEmmiter");
    ASSERT_NE(e, nullptr);
    editor->Select(nullptr, nullptr);
    e->TimeToSpawn = 1.13f;
    e->NumPerSpawn = 12;
    e->SpawnMinConus = 30.7f;
    e->SpawnMaxConus = 150.f;
    e->InitSize = 1.2f;
    e->FinalSize = 2.2f;
    e->MinSpeed = 0.95f;
    e->MaxSpeed = 4.5f;
    e->MinTimeLife = 0.55f;
    e->MaxTimeLife = 2.15f;
    e->Gravity = 1.3f;
    editor->Select(e, nullptr);
    auto name = [&](int i) { return ParticaleModelEmmiter::SliderName(i, box); };
    // The count and cone sliders get their ranges; every value truncates.
    EXPECT_EQ(gui.GetRange(name(1)), 40);
    EXPECT_EQ(gui.GetRange(name(2)), 180);
    EXPECT_EQ(gui.GetRange(name(3)), 180);
    const int shown[ParticaleModelEmmiter::kSliderCount] = {20, 11, 30, 150, 4, 8, 5, 29, 4, 20, 6};
    for (int i = 0; i < ParticaleModelEmmiter::kSliderCount; ++i) EXPECT_EQ(gui.GetValue(name(i)), shown[i]) << name(i);

    struct Case {
      int slider, value;
      float ParticaleModelEmmiter::*field;
      float expected;
    };
    const Case cases[] = {
        {0, 0, &ParticaleModelEmmiter::TimeToSpawn, 0.1f},  // never below 0.1
        {0, 38, &ParticaleModelEmmiter::TimeToSpawn, 2.0f},
        {2, 40, &ParticaleModelEmmiter::SpawnMinConus, 40},
        {3, 90, &ParticaleModelEmmiter::SpawnMaxConus, 90},
        {4, 7, &ParticaleModelEmmiter::InitSize, 1.85f},
        {5, 0, &ParticaleModelEmmiter::FinalSize, 0.1f},
        {6, 10, &ParticaleModelEmmiter::MinSpeed, 1.6f},
        {7, 20, &ParticaleModelEmmiter::MaxSpeed, 3.1f},
        {8, 9, &ParticaleModelEmmiter::MinTimeLife, 1.0f},
        {9, 30, &ParticaleModelEmmiter::MaxTimeLife, 3.1f},
        {10, 15, &ParticaleModelEmmiter::Gravity, 3.0f},
    };
    for (const Case& c : cases) {
      Slide(name(c.slider), c.value);
      EXPECT_FLOAT_EQ(e->*c.field, c.expected) << name(c.slider) << " at " << c.value;
    }
    Slide(name(1), 39);
    EXPECT_EQ(e->NumPerSpawn, 40);
    Slide(name(1), 0);
    EXPECT_EQ(e->NumPerSpawn, 1);
    // A slider that did not move leaves its field alone.
    e->Gravity = 7.7f;
    Slide(name(0), 2);
    EXPECT_FLOAT_EQ(e->Gravity, 7.7f);
  }
}

TEST_F(EffectsPanels, ModelEmitterMinAndMaxSlidersCannotCross) {
  auto* e = Create<ParticaleModelEmmiter>("ParticaleModelEmmiter");
  ASSERT_NE(e, nullptr);
  auto name = [](int i) { return ParticaleModelEmmiter::SliderName(i, false); };
  // Cone: the minimum stops at the maximum and the slider shows where.
  Slide(name(3), 60);
  Slide(name(2), 100);
  EXPECT_FLOAT_EQ(e->SpawnMinConus, 60);
  EXPECT_EQ(gui.GetValue(name(2)), 60);
  Slide(name(3), 20);
  EXPECT_FLOAT_EQ(e->SpawnMaxConus, 60);
  EXPECT_EQ(gui.GetValue(name(3)), 60);
  // Life: the same in both directions.
  Slide(name(9), 10);  // 1.1 s
  Slide(name(8), 50);
  EXPECT_FLOAT_EQ(e->MinTimeLife, 1.1f);
  Slide(name(8), 5);  // 0.6 s
  Slide(name(9), 0);
  EXPECT_FLOAT_EQ(e->MaxTimeLife, 0.6f);
  EXPECT_LE(e->MinTimeLife, e->MaxTimeLife);
}

TEST_F(EffectsPanels, ModelEmitterComboListsTheModelsAndChoosingOneIsAnUndoStep) {
  SceneNode* rock = editor->CreateNodeFromType("Model");
  ASSERT_NE(rock, nullptr);
  gui.SetText("IDNE_NAME", "Rock");
  Fire("IDNE_NAME", kEventEnter);
  auto* e = Create<ParticaleModelBoxEmmiter>("ParticaleModelBoxEmmiter");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Items("IDPRMDB_MDName"), std::vector<std::string>{"Rock"});
  EXPECT_EQ(gui.GetSelected("IDPRMDB_MDName"), -1);  // ModelName is empty

  // A model added later is in the combo when the emitter is selected again.
  editor->CreateNodeFromType("Model");
  gui.SetText("IDNE_NAME", "Leaf");
  Fire("IDNE_NAME", kEventEnter);
  editor->Select(e, nullptr);
  ASSERT_EQ(Items("IDPRMDB_MDName"), (std::vector<std::string>{"Rock", "Leaf"}));

  gui.SetSelected("IDPRMDB_MDName", 1);
  Fire("IDPRMDB_MDName", kEventDropDownChosen);
  EXPECT_STREQ(e->ModelName, "Leaf");
  editor->Select(nullptr, nullptr);
  editor->Select(e, nullptr);
  EXPECT_EQ(gui.GetSelected("IDPRMDB_MDName"), 1);

  ASSERT_TRUE(editor->Undo());
  auto* back = static_cast<ParticaleModelEmmiter*>(scene.Index().Find("ParticaleEmmiter")->front());
  EXPECT_STREQ(back->ModelName, "");
  ASSERT_TRUE(editor->Redo());
  back = static_cast<ParticaleModelEmmiter*>(scene.Index().Find("ParticaleEmmiter")->front());
  EXPECT_STREQ(back->ModelName, "Leaf");

  // Nothing selected in the combo: no model.
  editor->Select(back, nullptr);
  gui.SetSelected("IDPRMDB_MDName", -1);
  Fire("IDPRMDB_MDName", kEventSelectionChanged);
  EXPECT_STREQ(back->ModelName, "");
}

}  // namespace
