// The editor panels of the particle, billboard, flare, sky and water types
// on their real GUI files: the node's values shown when it is selected,
// controls moved as the editor's frame delivers their events reaching the
// node with the panel's conversions, and the edits undone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "base/quaternion.h"
#include "editor/editor_history.h"
#include "editor/editor_shell.h"
#include "editor/scene_editor.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "fake_panel_dialogs.h"
#include "panels_fixture.h"
#include "gui/gui_panel_controls.h"
#include "nodes/all_types.h"
#include "nodes/billboards/billboards.h"
#include "nodes/billboards/ptl_flare.h"
#include "nodes/particles/particale_emmiter.h"
#include "nodes/particles/particale_model_box_emmiter.h"
#include "nodes/particles/particale_model_emmiter.h"
#include "nodes/water/ocean.h"
#include "nodes/water/proj_texture.h"
#include "nodes/water/sky_box.h"
#include "platform/input_devices.h"
#include "scene/node_index.h"
#include "scene/property_set.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"

namespace {

// The editor over the staged panel files (see panels_fixture.h), with the
// effects family's helpers.
class EffectsPanels : public TypePanelsTest {
 protected:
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

// [SECTION] BillBoards

class BillBoardsPanel : public EffectsPanels {
 protected:
  void SetUp() override {
    EffectsPanels::SetUp();
    node = Create<BillBoards>("BillBoards");
    ASSERT_NE(node, nullptr);
  }
  BillBoards* node = nullptr;
};

TEST_F(BillBoardsPanel, ShowsTheNodeWhenSelected) {
  editor->Select(nullptr, nullptr);
  CopyText(node->TexName, "star.png");
  node->bLockYAxis = true;
  node->init_overall_power = 0.255f;  // the slider truncates: 25
  node->list = {BillBoard{}, BillBoard{}};
  node->list[1].size = 2.5f, node->list[1].power = 0.125f;
  node->selectedIndex = 1;
  editor->Select(node, nullptr);
  EXPECT_STREQ(gui.GetText("IDBBS_Load"), "star.png");
  EXPECT_EQ(gui.GetState("IDBBS_YLocked"), 1);
  EXPECT_EQ(gui.GetState("IDBBS_UseAlpha"), 0);
  EXPECT_EQ(gui.GetStyle("IDBBS_UseAlpha"), 2);
  EXPECT_EQ(gui.GetStyle("IDBBS_Sz"), 4);
  EXPECT_EQ(gui.GetValue("IDBBS_Alpha"), 25);
  EXPECT_STREQ(gui.GetText("IDBBS_Sz"), "2.500");
  EXPECT_STREQ(gui.GetText("IDBBS_Power"), "0.125");
  // The gizmo sits on the selected billboard, upright.
  node->list[1].x = 3;
  node->position[0] = 1;
  editor->Select(nullptr, nullptr);
  editor->Select(node, nullptr);
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 4);
}

TEST_F(BillBoardsPanel, ButtonsAddStepDeleteToggleAndApply) {
  // Add: 7 units in front of the view, in the node's frame, selected.
  scene.View() = Viewpoint{0, 1, 0, 90, 0};
  node->SetPosition(0, 1, 2);
  Fire("IDBBS_Add", kEventLeftUp);
  ASSERT_EQ(node->list.size(), 1u);
  EXPECT_NEAR(node->list[0].z, 5, 1e-4);
  EXPECT_NEAR(node->list[0].x, 0, 1e-4);
  EXPECT_EQ(node->selectedIndex, 0);
  EXPECT_STREQ(gui.GetText("IDBBS_Sz"), "1.000");
  EXPECT_NEAR(editor->Gizmo().position[2], 7, 1e-4);
  Fire("IDBBS_Add", kEventEnter);
  Fire("IDBBS_Add", kEventLeftUp);
  ASSERT_EQ(node->list.size(), 3u);
  EXPECT_EQ(node->selectedIndex, 2);

  // Size and power typed and confirmed; a box without a number keeps the value.
  struct Typed {
    const char* size;
    const char* power;
    float wantSize, wantPower;
  };
  for (const Typed& t : {Typed{"2.5", "0.5", 2.5f, 0.5f}, Typed{"big", "", 2.5f, 0.5f}, Typed{"0.75", "3", 0.75f, 3}}) {
    gui.SetText("IDBBS_Sz", t.size);
    gui.SetText("IDBBS_Power", t.power);
    Fire("IDBBS_Power", kEventEnter);
    EXPECT_FLOAT_EQ(node->list[2].size, t.wantSize) << t.size;
    EXPECT_FLOAT_EQ(node->list[2].power, t.wantPower) << t.power;
  }
  // Apply takes what the boxes show, even unconfirmed, to every billboard.
  gui.SetText("IDBBS_Sz", "1.5");
  Fire("IDBBS_Apply", kEventLeftUp);
  for (const BillBoard& b : node->list) {
    EXPECT_FLOAT_EQ(b.size, 1.5f);
    EXPECT_FLOAT_EQ(b.power, 3);
  }

  // Prev and Next wrap around.
  struct Step {
    const char* button;
    int want;
  };
  for (const Step& s : {Step{"IDBBS_Next", 0}, Step{"IDBBS_Next", 1}, Step{"IDBBS_Prev", 0}, Step{"IDBBS_Prev", 2}}) {
    Fire(s.button, kEventLeftUp);
    EXPECT_EQ(node->selectedIndex, s.want) << s.button;
  }
  node->list[0].size = 4;
  Fire("IDBBS_Next", kEventLeftUp);
  EXPECT_STREQ(gui.GetText("IDBBS_Sz"), "4.000");

  // Del: the selected goes, nothing selected, the gizmo back on the node.
  Fire("IDBBS_Del", kEventLeftUp);
  ASSERT_EQ(node->list.size(), 2u);
  EXPECT_FLOAT_EQ(node->list[0].size, 1.5f);
  EXPECT_EQ(node->selectedIndex, -1);
  EXPECT_STREQ(gui.GetText("IDBBS_Sz"), "");
  EXPECT_FLOAT_EQ(editor->Gizmo().position[2], 2);
  Fire("IDBBS_Del", kEventLeftUp);  // nothing selected: nothing deleted
  EXPECT_EQ(node->list.size(), 2u);

  // The toggles and the power slider.
  Fire("IDBBS_UseAlpha", kEventLeftUp);
  EXPECT_TRUE(node->bUseAlpha);
  Fire("IDBBS_YLocked", kEventLeftUp);
  Fire("IDBBS_YLocked", kEventLeftUp);
  EXPECT_FALSE(node->bLockYAxis);
  EXPECT_EQ(gui.GetState("IDBBS_YLocked"), 0);
  Slide("IDBBS_Alpha", 40);
  EXPECT_FLOAT_EQ(node->init_overall_power, 0.4f);
}

TEST_F(BillBoardsPanel, PanelEditsAreUndoSteps) {
  Fire("IDBBS_Add", kEventLeftUp);
  Fire("IDBBS_Add", kEventLeftUp);
  gui.SetText("IDBBS_Sz", "2");
  Fire("IDBBS_Sz", kEventEnter);
  const std::string name = node->GetName();
  auto current = [&] { return static_cast<BillBoards*>(scene.FindNodeByName(name.c_str())); };
  ASSERT_TRUE(editor->Undo());
  ASSERT_NE(current(), nullptr);
  ASSERT_EQ(current()->list.size(), 2u);
  EXPECT_FLOAT_EQ(current()->list[1].size, 1);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(current()->list.size(), 1u);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(current()->list.size(), 2u);
}

TEST_F(BillBoardsPanel, TheGizmoMovesTheSelectedBillboardInTheNodesFrame) {
  // The node turned a quarter about y: a move along world x is one along
  // its local z.
  node->SetPosition(10, 0, 0);
  node->rotation = MatrixRotationY(1.5707964f);
  node->list = {BillBoard{}};
  node->selectedIndex = 0;
  TransformGizmo& gizmo = editor->Gizmo();
  node->PlaceManipulator();
  EXPECT_FLOAT_EQ(gizmo.position[0], 10);
  gizmo.position[0] = 12;  // two units along world x
  node->ApplyManipulator();
  // Back to world through the node's turn gives the gizmo's point.
  node->PlaceManipulator();
  EXPECT_NEAR(gizmo.position[0], 12, 1e-5);
  EXPECT_NEAR(gizmo.position[2], 0, 1e-5);
  EXPECT_NEAR(std::abs(node->list[0].z), 2, 1e-5);
  EXPECT_FLOAT_EQ(node->position[0], 10);  // the node stays
  // With none selected the gizmo moves the node.
  node->selectedIndex = -1;
  node->PlaceManipulator();
  gizmo.position[1] = 3;
  node->ApplyManipulator();
  EXPECT_FLOAT_EQ(node->position[1], 3);
}

TEST_F(BillBoardsPanel, APressInTheViewPicksTheNearestBillboardUnderThePointer) {
  // A camera at the origin looking down +z: w is the depth, x/w and y/w the screen.
  Float4x4 projection = kIdentity4x4;
  projection.m[2][3] = 1, projection.m[3][3] = 0;
  services.device.SetWorld(kIdentity4x4);
  services.device.SetView(kIdentity4x4);
  services.device.SetProjection(projection);
  node->SetPosition(0, 0, 0);
  node->list = {BillBoard{0, 0, 10}, BillBoard{0, 0, 5}, BillBoard{3, 0, 10}};
  node->list[1].power = 0.5f;
  struct Case {
    float x, y;
    int want;  // the selection after the press
  };
  const Case cases[] = {
      {0.5f, 0.5f, 1},    // both near ones hold it: the nearer wins
      {0.68f, 0.5f, 2},   // only the far one on the right
      {0.42f, 0.5f, 1},   // inside the near one's square only
      {0.9f, 0.1f, 1},    // nothing there: the selection stays
  };
  for (const Case& c : cases) {
    node->HandleMouse(c.x, c.y, 0, 0, 0, 0, 0);  // the button up first
    node->HandleMouse(c.x, c.y, 0, 0, 0, 0, 1);
    EXPECT_EQ(node->selectedIndex, c.want) << c.x << ", " << c.y;
  }
  EXPECT_STREQ(gui.GetText("IDBBS_Power"), "0.500");  // the picked one's
  EXPECT_TRUE(node->inputCaptured);
  node->selectedIndex = 0;
  node->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, 1);  // held, no new press: no pick
  EXPECT_EQ(node->selectedIndex, 0);
}

TEST_F(BillBoardsPanel, AShiftDragDuplicatesTheSelectedBillboardOncePerDrag) {
  node->list = {BillBoard{1, 2, 3}};
  TransformGizmo& gizmo = editor->Gizmo();
  EXPECT_TRUE(node->CanDragCopy());  // no billboard selected: the node is copied
  node->selectedIndex = 0;
  gizmo.dragging = true;
  for (int event = 0; event < 3; ++event) {
    EXPECT_FALSE(node->CanDragCopy());
    node->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, 1);
  }
  ASSERT_EQ(node->list.size(), 2u);
  EXPECT_EQ(node->selectedIndex, 1);
  EXPECT_FLOAT_EQ(node->list[1].z, 3);
  // Released: the next drag makes a copy again.
  gizmo.dragging = false;
  node->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, 0);
  gizmo.dragging = true;
  EXPECT_FALSE(node->CanDragCopy());
  node->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, 1);
  EXPECT_EQ(node->list.size(), 3u);
}

TEST_F(BillBoardsPanel, TheEditorsShiftDragCopiesTheSelectedBillboardNotTheNode) {
  node->list = {BillBoard{1, 2, 3}};
  node->selectedIndex = 0;
  editor->Select(nullptr, nullptr);
  editor->Select(node, nullptr);
  const int objects = scene.ObjectCount();
  // A drag of the gizmo under way in the view, Shift held.
  InputState input;
  input.pointerX = 0.3f, input.pointerY = 0.5f, input.pointerPixelX = 300, input.pointerPixelY = 384;
  input.buttons[0] = true;
  input.held[kKeyLeftShift] = true;
  gui.Update(input, true, timeMs += 40);
  ASSERT_FALSE(gui.IsPointOverGui(gui.PointerX(), gui.PointerY()));
  TransformGizmo& gizmo = editor->Gizmo();
  gizmo.dragging = true, gizmo.leftWasDown = true;
  for (int event = 0; event < 3; ++event) editor->HandleEditorMouse(input, 1, 0);
  EXPECT_EQ(scene.ObjectCount(), objects);
  EXPECT_EQ(node->list.size(), 2u);
  EXPECT_EQ(node->selectedIndex, 1);
}

// [SECTION] PtL Flare, SkyBox, ProjTexture

TEST_F(EffectsPanels, FlareSizeSliderShowsAndSetsTheSize) {
  ASSERT_NE(editor->CreateNodeFromType("PointLight"), nullptr);
  auto* flare = static_cast<PtLFlare*>(editor->AddModifier("PtL Flare"));
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(gui.GetValue("IDPLF_Size"), 20);  // the default 3.0
  EXPECT_STREQ(gui.GetText("IDPLF_Load"), "particle.jpg");
  EXPECT_FALSE(editor->Gizmo().enabled);  // nothing for it to move
  struct Case {
    int slider;
    float size;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0.15f}, Case{40, 6}, Case{100, 15}}) {
    Slide("IDPLF_Size", c.slider);
    EXPECT_FLOAT_EQ(flare->Size, c.size) << c.slider;
    // Shown again, the slider stands where it was left.
    flare->ShowPanel(true);
    EXPECT_EQ(gui.GetValue("IDPLF_Size"), c.slider);
  }
  // The slider's edits are recorded with the next action that ends (a
  // click); undone, the light's flare has its size from before.
  Fire("IDPLF_Load", kEventLeftUp);
  ASSERT_TRUE(editor->Undo());
  SceneNode* light = scene.selectedNode;
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(light->modifiers.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<PtLFlare*>(light->modifiers[0])->Size, 3);
}

TEST_F(EffectsPanels, SkyBoxSideComboChoosesTheSideTheLoadButtonShows) {
  auto* sky = Create<SkyBox>("SkyBox");
  ASSERT_NE(sky, nullptr);
  editor->Select(nullptr, nullptr);
  CopyText(sky->sideFiles[0], "front.jpg");
  CopyText(sky->sideFiles[4], "up.jpg");
  sky->currentSide = 4;
  editor->Select(sky, nullptr);
  ASSERT_EQ(Items("IDSB_Sides"), (std::vector<std::string>{"Front Side", "Back Side", "Right Side", "Left Side",
                                                          "Up Side", "Down Side"}));
  EXPECT_EQ(gui.GetSelected("IDSB_Sides"), 4);
  EXPECT_STREQ(gui.GetText("IDSB_Load"), "up.jpg");
  struct Case {
    int chosen, side;
    const char* caption;
  };
  for (const Case& c : {Case{0, 0, "front.jpg"}, Case{5, 5, "Not Loaded"}, Case{-1, 5, "Not Loaded"}}) {
    gui.SetSelected("IDSB_Sides", c.chosen);
    Fire("IDSB_Sides", kEventSelectionChanged);
    EXPECT_EQ(sky->currentSide, c.side) << c.chosen;
    EXPECT_STREQ(gui.GetText("IDSB_Load"), c.caption) << c.chosen;
  }
}

TEST_F(EffectsPanels, ProjectedTextureSwitchAndTiling) {
  ASSERT_NE(editor->CreateNodeFromType("Ocean"), nullptr);
  auto* proj = static_cast<ProjTexture*>(editor->AddModifier("ProjTexture"));
  ASSERT_NE(proj, nullptr);
  EXPECT_STREQ(gui.GetText("IDD_OcPrjTex"), "cannon_plat.tga");
  EXPECT_STREQ(gui.GetText("IDD_OcPrjTex2"), "water.ifl");
  EXPECT_EQ(gui.GetState("IDD_OcPrjU2"), 0);
  EXPECT_STREQ(gui.GetText("IDD_OcPrjTile"), "1.00");
  Fire("IDD_OcPrjU2", kEventLeftUp);
  EXPECT_TRUE(proj->use_secondLayer);
  EXPECT_EQ(gui.GetState("IDD_OcPrjU2"), 1);
  struct Case {
    const char* typed;
    float tile;
  };
  for (const Case& c : {Case{"2.5", 2.5f}, Case{"x", 1}, Case{"0.25", 0.25f}}) {
    gui.SetText("IDD_OcPrjTile", c.typed);
    Fire("IDD_OcPrjTile", kEventEnter);
    EXPECT_FLOAT_EQ(proj->sec_layer_tile, c.tile) << c.typed;
  }
  // Each was an undo step: back to the tiling before the last.
  ASSERT_TRUE(editor->Undo());
  SceneNode* ocean = scene.selectedNode;
  ASSERT_NE(ocean, nullptr);
  ASSERT_EQ(ocean->modifiers.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<ProjTexture*>(ocean->modifiers[0])->sec_layer_tile, 1);
}

TEST_F(EffectsPanels, TheGizmoMovesSizesAndTurnsTheProjectedTexture) {
  auto* ocean = static_cast<Ocean*>(editor->CreateNodeFromType("Ocean"));
  ASSERT_NE(ocean, nullptr);
  ocean->OffsetY = 2;
  auto* proj = static_cast<ProjTexture*>(editor->AddModifier("ProjTexture"));
  ASSERT_NE(proj, nullptr);
  TransformGizmo& gizmo = editor->Gizmo();
  proj->x = 3, proj->z = -4, proj->size = 6, proj->angle = 1;
  proj->PlaceManipulator();
  EXPECT_TRUE(gizmo.enabled);
  EXPECT_FLOAT_EQ(gizmo.position[0], 3);
  EXPECT_FLOAT_EQ(gizmo.position[1], 2.5f);
  EXPECT_FLOAT_EQ(gizmo.position[2], -4);
  EXPECT_FLOAT_EQ(gizmo.scale[1], 6);
  // Untouched, the gizmo gives every value back exactly.
  proj->ApplyManipulator();
  EXPECT_EQ(proj->angle, 1);
  EXPECT_EQ(proj->size, 6);
  // Turned, the angle follows in every quadrant, always 0 to 2 pi.
  for (float turn : {0.5f, 2.0f, 4.0f, 5.5f}) {
    gizmo.rotation = MatrixRotationY(-turn);
    gizmo.position[0] = 7, gizmo.scale[0] = 2;
    proj->ApplyManipulator();
    EXPECT_NEAR(proj->angle, turn, 1e-5) << turn;
    EXPECT_FLOAT_EQ(proj->x, 7);
    EXPECT_FLOAT_EQ(proj->size, 2);
  }
}

// [SECTION] After a load

// The rollout row of a quad emitter's property.
const char* RowOf(SceneNode& node, const char* property) {
  PropertySet* set = node.GetTypeInfo().PropertySetOf();
  if (set == nullptr) return "";
  for (int i = 0; i < set->Count(); ++i)
    if (std::string(set->Entry(i).name) == property) return set->Entry(i).widgetName;
  return "";
}

TEST_F(EffectsPanels, QuadEmittersAreEditedInTheirRolloutsAndUndone) {
  for (const char* type : {"ParticaleEmmiter", "ParticaleBoxEmmiter"}) {
    SCOPED_TRACE(type);
    auto* e = Create<ParticaleEmmiter>(type);
    ASSERT_NE(e, nullptr);
    struct Case {
      const char* property;
      const char* typed;
      float ParticaleEmmiter::*field;
      float want;
    };
    for (const Case& c : {Case{"Gravity", "1.5", &ParticaleEmmiter::Gravity, 1.5f},
                          Case{"SpawnMaxConus", "45", &ParticaleEmmiter::SpawnMaxConus, 45},
                          Case{"MaxTimeLife", "2", &ParticaleEmmiter::MaxTimeLife, 2}}) {
      const char* row = RowOf(*e, c.property);
      ASSERT_STRNE(row, "") << c.property;
      gui.SetText(row, c.typed);
      Fire(row, kEventEnter);
      EXPECT_FLOAT_EQ(e->*c.field, c.want) << c.property;
    }
    const std::string name = e->GetName();
    ASSERT_TRUE(editor->Undo());
    auto* back = static_cast<ParticaleEmmiter*>(scene.FindNodeByName(name.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->MaxTimeLife, 1.25f);
    EXPECT_FLOAT_EQ(back->SpawnMaxConus, 45);
  }
}

TEST_F(EffectsPanels, AfterALoadEachPanelShowsTheSavedValues) {
  SceneNode* rock = editor->CreateNodeFromType("Model");
  ASSERT_NE(rock, nullptr);
  editor->Select(nullptr, nullptr);  // the name box goes to the node it leaves
  rock->SetName("Rock");
  auto* emitter = Create<ParticaleModelEmmiter>("ParticaleModelEmmiter");
  emitter->NumPerSpawn = 12;
  emitter->SpawnMinConus = 30;
  CopyText(emitter->ModelName, "Rock");
  auto* boards = Create<BillBoards>("BillBoards");
  boards->bUseAlpha = true;
  boards->init_overall_power = 0.5f;
  CopyText(boards->TexName, "lamp.png");
  auto* sky = Create<SkyBox>("SkyBox");
  CopyText(sky->sideFiles[0], "front.jpg");
  auto* quad = Create<ParticaleEmmiter>("ParticaleEmmiter");
  quad->Gravity = 2.5f;
  editor->Select(nullptr, nullptr);
  const std::string names[] = {emitter->GetName(), boards->GetName(), sky->GetName(), quad->GetName()};
  const std::string path = ::testing::TempDir() + "/effects_panels_scene.xml";
  ASSERT_EQ(editor->SaveSceneFile(path.c_str()), 0);
  editor->NewScene();
  ASSERT_EQ(editor->LoadSceneFile(path.c_str()), 0);
  std::remove(path.c_str());

  editor->Select(scene.FindNodeByName(names[0].c_str()), nullptr);
  EXPECT_EQ(gui.GetValue("IDPRMD_SPNM_SL"), 11);
  EXPECT_EQ(gui.GetValue("IDPRMD_MINCONE_SL"), 30);
  EXPECT_EQ(gui.GetValue("IDPRMD_MAXCONE_SL"), 180);
  ASSERT_EQ(Items("IDPRMD_MDName"), std::vector<std::string>{"Rock"});
  EXPECT_EQ(gui.GetSelected("IDPRMD_MDName"), 0);

  editor->Select(scene.FindNodeByName(names[1].c_str()), nullptr);
  EXPECT_STREQ(gui.GetText("IDBBS_Load"), "lamp.png");
  EXPECT_EQ(gui.GetState("IDBBS_UseAlpha"), 1);
  EXPECT_EQ(gui.GetValue("IDBBS_Alpha"), 50);

  editor->Select(scene.FindNodeByName(names[2].c_str()), nullptr);
  EXPECT_STREQ(gui.GetText("IDSB_Load"), "front.jpg");

  SceneNode* loadedQuad = scene.FindNodeByName(names[3].c_str());
  editor->Select(loadedQuad, nullptr);
  float shown = 0;
  ASSERT_EQ(std::sscanf(gui.GetText(RowOf(*loadedQuad, "Gravity")), "%f", &shown), 1);
  EXPECT_FLOAT_EQ(shown, 2.5f);
}

// [SECTION] Texture buttons

// The chooser the editor would open, answering with a file or cancelled
// (name empty), and what it was asked.
class TextureButtons : public EffectsPanels {
 protected:
  void SetUp() override {
    EffectsPanels::SetUp();
    controls.SetDialogs(dialogs);
  }
  FakePanelDialogs dialogs;
  std::string& answer = dialogs.answer;
  std::string& answerFolder = dialogs.answerFolder;
  std::vector<std::string>& asked = dialogs.asked;
};

TEST_F(TextureButtons, EachLoadButtonTakesTheChosenFileOrKeepsItsOwnWhenCancelled) {
  auto* boards = Create<BillBoards>("BillBoards");
  answer = "lamp.png";
  Fire("IDBBS_Load", kEventLeftUp);
  EXPECT_STREQ(boards->TexName, "lamp.png");
  EXPECT_STREQ(gui.GetText("IDBBS_Load"), "lamp.png");
  answer = "";  // cancelled
  Fire("IDBBS_Load", kEventLeftUp);
  EXPECT_STREQ(boards->TexName, "lamp.png");

  auto* sky = Create<SkyBox>("SkyBox");
  gui.SetSelected("IDSB_Sides", 3);
  Fire("IDSB_Sides", kEventSelectionChanged);
  answer = "left.jpg";
  Fire("IDSB_Load", kEventEnter);
  EXPECT_STREQ(sky->sideFiles[3], "left.jpg");
  EXPECT_STREQ(sky->sideFiles[0], "");
  EXPECT_STREQ(gui.GetText("IDSB_Load"), "left.jpg");

  editor->CreateNodeFromType("PointLight");
  auto* flare = static_cast<PtLFlare*>(editor->AddModifier("PtL Flare"));
  ASSERT_NE(flare, nullptr);
  answer = "glow.png";
  Fire("IDPLF_Load", kEventLeftUp);
  EXPECT_STREQ(flare->TexName, "glow.png");

  editor->CreateNodeFromType("Ocean");
  auto* proj = static_cast<ProjTexture*>(editor->AddModifier("ProjTexture"));
  ASSERT_NE(proj, nullptr);
  answer = "foam.tga", answerFolder = "Data/Textures/Water/";
  Fire("IDD_OcPrjTex2", kEventLeftUp);
  EXPECT_STREQ(proj->second_layer_name, "foam.tga");
  EXPECT_STREQ(proj->second_layer_path, "Data/Textures/Water/");
  EXPECT_STREQ(proj->first_layer_name, "cannon_plat.tga");
  EXPECT_STREQ(gui.GetText("IDD_OcPrjTex2"), "foam.tga");

  EXPECT_EQ(asked, (std::vector<std::string>{"Data/Textures|SelectTexture", "Data/Textures|SelectTexture",
                                             "Data/Textures/SkyBox|Select Texture", "Data/Textures|SelectTexture",
                                             "Data|Open File"}));
  // Each choice is an undo step: the layer's file goes back.
  ASSERT_TRUE(editor->Undo());
  ASSERT_EQ(scene.selectedNode->modifiers.size(), 1u);
  EXPECT_STREQ(static_cast<ProjTexture*>(scene.selectedNode->modifiers[0])->second_layer_name, "water.ifl");
}

}  // namespace
