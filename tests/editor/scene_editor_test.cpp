// The editor's operations driven in code on a scene of the program's types
// through a real GuiManager: names of new and copied nodes, modifiers and
// their lists, the name box, the type buttons, folders and the node list,
// the transform dialogs' arithmetic, shortcuts and play mode.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "editor/editor_export_hook.h"
#include "editor/editor_keys.h"
#include "editor/transform_dialogs.h"
#include "editor_fixture.h"
#include "scene/type_registry.h"

namespace {

// [SECTION] Creating and naming

TEST_F(EditorTest, NewNodesAreNamedByTypeAndObjectCountSkippingTakenNames) {
  // Each new node's suffix is the object count at the moment it is made, so three models in a row
  // get 0, 1 and 2.
  Create("Model");
  Create("Model");
  Create("Model");
  EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"Model_0", "Model_1", "Model_2"}));
  // Removing the middle model leaves Model_0 and Model_2, an object count of 2.
  editor->Select(scene.FindNodeByName("Model_1"), nullptr);
  ASSERT_TRUE(editor->DeleteSelected());
  // Two objects: Model_2 would come next, but it is taken.
  SceneNode* next = Create("Model");
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->GetName(), "Model_3");
  // The new node becomes the selection, and its name fills the name box IDNE_NAME.
  EXPECT_EQ(editor->SelectedNode(), next);
  EXPECT_STREQ(gui.GetText("IDNE_NAME"), "Model_3");
}

TEST_F(EditorTest, NamesCompareWithLetterCaseWhenMadeDistinct) {
  SceneNode* a = Create("Model");
  a->SetName("model_1");  // differs from Model_1 in case only: not taken
  // The name box is cleared of the selection before the next node is created.
  editor->Select(nullptr, nullptr);
  // The object count is 1, so the candidate is Model_1, and it is free because model_1 differs
  // from it in letter case.
  EXPECT_STREQ(Create("Model")->GetName(), "Model_1");
}

TEST_F(EditorTest, ControllersAreNamedByTheObjectCountAndGoToTheControllerList) {
  Create("Model");
  Create("Model");
  SceneNode* controller = Create("SaverController");
  ASSERT_NE(controller, nullptr);
  // The suffix 2 comes from the two models, not from the controllers. The controller goes into the
  // controller list and does not raise the object count.
  EXPECT_STREQ(controller->GetName(), "SaverController_2");
  EXPECT_EQ(scene.ControllerCount(), 1);
  EXPECT_EQ(scene.ObjectCount(), 2);
}

TEST_F(EditorTest, ANewNodeStandsSevenUnitsInFrontOfTheView) {
  // The eye is at (1, 2, 3) with alpha 90 and betta 0, which looks along +z.
  scene.View() = Viewpoint{1, 2, 3, 90, 0};
  SceneNode* node = Create("Model");
  EXPECT_NEAR(node->position[0], 1, 1e-4);
  EXPECT_NEAR(node->position[1], 2, 1e-4);
  // z = 3 + 7 = 10. Looking straight along +z, x and y stay at the eye's 1 and 2.
  EXPECT_NEAR(node->position[2], 10, 1e-4);
}

TEST_F(EditorTest, AnUnknownTypeCreatesNothing) {
  EXPECT_EQ(Create("Nonsense"), nullptr);
  EXPECT_EQ(scene.ObjectCount(), 0);
  // A failed creation records no undo state.
  EXPECT_FALSE(editor->History().CanUndo());
}

TEST_F(EditorTest, TypeButtonsFollowTheRegistryWithOneTabSheetPerGroup) {
  const TypeRegistry& types = ProgramTypes();
  const auto& buttons = editor->TypeButtons();
  // There is one button per registered node type, in registry order, named NDP_Button plus the
  // type's index, captioned with the type's button caption.
  ASSERT_EQ(int(buttons.size()), types.NodeTypeCount());
  for (int i = 0; i < types.NodeTypeCount(); ++i) {
    EXPECT_EQ(buttons[size_t(i)].button, "NDP_Button" + std::to_string(i));
    EXPECT_STREQ(buttons[size_t(i)].typeName, types.NodeTypeAt(i)->TypeName());
    EXPECT_STREQ(gui.GetText(buttons[size_t(i)].button), types.NodeTypeAt(i)->ButtonCaption());
  }
  // The first two types share "Geometry": their buttons sit side by side on one sheet.
  Widget* first = gui.FindWidget("NDP_Button0");
  Widget* second = gui.FindWidget("NDP_Button1");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Buttons of the same panel group share one tab sheet, and the sheet's text is the group's name.
  EXPECT_EQ(first->GetParent(), second->GetParent());
  EXPECT_STREQ(first->GetParent()->GetName(), "NDPTabSheet0");
  EXPECT_STREQ(first->GetParent()->GetText(), types.NodeTypeAt(0)->PanelGroup());
  EXPECT_FLOAT_EQ(first->GetX(), 10);
  // The second button sits at 90 = 10 + 75 (the width) + 5, so buttons on a sheet are 5 units
  // apart.
  EXPECT_FLOAT_EQ(second->GetX(), 90);
  EXPECT_FLOAT_EQ(first->GetY(), 4);
  EXPECT_FLOAT_EQ(first->GetWidth(), 75);
  EXPECT_FLOAT_EQ(first->GetHeight(), 26);
  // Clicking a type button creates a node of its type.
  Click("NDP_Button0");
  ASSERT_EQ(scene.ObjectCount(), 1);
  // The created node's type is the type at index 0, the one behind NDP_Button0.
  EXPECT_STREQ(scene.ObjectAt(0)->GetTypeInfo().TypeName(), types.NodeTypeAt(0)->TypeName());
}

// [SECTION] Copy and delete

TEST_F(EditorTest, ACopyIsNamedFromItsSourceAndTheObjectCount) {
  SceneNode* model = Create("Model");
  Create("Model");
  editor->Select(model, nullptr);
  // Mode 2 is rotate. The copy button switches to mode 1 (move), unlike the drag copy in the next
  // test.
  editor->SetManipulatorMode(2);
  Click("IDCP_CopyNode");
  ASSERT_EQ(scene.ObjectCount(), 3);
  // A copy's name is the source's name, an underscore and the object count before the copy:
  // Model_0 with 2 objects gives Model_0_2.
  EXPECT_STREQ(scene.ObjectAt(2)->GetName(), "Model_0_2");
  EXPECT_EQ(editor->SelectedNode(), scene.ObjectAt(2));
  EXPECT_EQ(scene.manipulatorMode, 1);  // the button switches to move
  // The gizmo's mode is the manipulator mode minus one, so move is gizmo mode 0.
  EXPECT_EQ(editor->Gizmo().mode, 0);
  // Copying the copy: Model_0_2_3.
  Click("IDCP_CopyNode");
  // The copy is still selected, and 3 objects exist when it is copied, so _3 is appended to
  // Model_0_2.
  EXPECT_STREQ(scene.ObjectAt(3)->GetName(), "Model_0_2_3");
}

TEST_F(EditorTest, TheDragCopyKeepsTheModeAndLeavesTheUndoStepToTheDrag) {
  SceneNode* model = Create("Model");
  // Mode 3 is scale. The drag copy must leave it as it is.
  editor->SetManipulatorMode(3);
  int states = editor->History().StateCount();
  editor->Select(model, nullptr);
  // Copy(false) is the drag path: it records no undo state and keeps the mode.
  ASSERT_NE(editor->Copy(false), nullptr);
  EXPECT_EQ(scene.manipulatorMode, 3);
  // Nothing is recorded until the drag ends.
  EXPECT_EQ(editor->History().StateCount(), states);
  editor->CommitEdit();  // the drag's end
  // Committing the drag adds exactly one state, which covers the copy and the drag together.
  EXPECT_EQ(editor->History().StateCount(), states + 1);
}

TEST_F(EditorTest, NodesThatCannotBeCopiedAndControllersAreNotCopied) {
  // An ambient light, a controller and an ocean: each is created and stays selected, and
  // Copy(true) refuses it. No list grows and the selection is unchanged.
  for (const char* type : {"AmbientLight", "SaverController", "Ocean"}) {
    SCOPED_TRACE(type);
    SceneNode* node = Create(type);
    ASSERT_NE(node, nullptr);
    // Both counts are taken inside the loop, because each pass adds one node.
    int objects = scene.ObjectCount(), controllers = scene.ControllerCount();
    EXPECT_EQ(editor->Copy(true), nullptr);
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(scene.ControllerCount(), controllers);
    EXPECT_EQ(editor->SelectedNode(), node);
  }
}

TEST_F(EditorTest, CommandsWithoutASelectionDoNothing) {
  Create("Model");
  editor->Select(nullptr, nullptr);
  // The scene is taken as text before the commands, so any change they make shows as a difference.
  std::string before = Text();
  // The boxes are ticked first, so the test can see the clicks clear them with no node selected.
  gui.SetState("IDNE_Active", 1);
  gui.SetState("IDNE_Show", 1);
  for (const char* control : {"IDCP_CopyNode", "IDCP_DelNode", "IDNE_GFXDel", "IDNE_Active", "IDNE_Show"}) {
    SCOPED_TRACE(control);
    Click(control);
  }
  // Enter types the name and confirms it. With no selection it renames nothing.
  Enter("IDNE_NAME", "Renamed");
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(gui.GetState("IDNE_Active"), 0);
  EXPECT_EQ(gui.GetState("IDNE_Show"), 0);
  // With no selected node, AddModifier returns nullptr.
  EXPECT_EQ(editor->AddModifier("Reflection"), nullptr);
}

TEST_F(EditorTest, DeleteRemovesTheSelectedNodeFromItsListAndDeselects) {
  Create("Model");
  // The controller, created last, is the selection when the delete button is clicked.
  Create("SaverController");
  Click("IDCP_DelNode");
  EXPECT_EQ(scene.ControllerCount(), 0);
  EXPECT_EQ(editor->SelectedNode(), nullptr);
  // With nothing selected the name box is emptied.
  EXPECT_STREQ(gui.GetText("IDNE_NAME"), "");
  editor->Select(scene.ObjectAt(0), nullptr);
  Keys({kKeyDelete});  // Delete alone is not enough
  EXPECT_EQ(scene.ObjectCount(), 1);
  // Delete with Right Shift held deletes the selected model.
  Keys({kKeyDelete}, {kKeyRightShift});
  EXPECT_EQ(scene.ObjectCount(), 0);
}

// [SECTION] Names and flags

TEST_F(EditorTest, TheNameBoxRenamesOnEnterAndAnEmptyBoxNeverRenamesOnDeselection) {
  SceneNode* model = Create("Model");
  // Deselecting with an empty box keeps the name.
  gui.SetText("IDNE_NAME", "");
  editor->Select(nullptr, nullptr);
  EXPECT_STREQ(model->GetName(), "Model_0");
  // A name typed but not confirmed is kept on deselection.
  editor->Select(model, nullptr);
  // The name is typed without Enter. The deselection that follows applies it.
  gui.SetText("IDNE_NAME", "Rock");
  editor->Select(nullptr, nullptr);
  EXPECT_STREQ(model->GetName(), "Rock");
  // Enter in an empty box gives the node an empty name.
  editor->Select(model, nullptr);
  Enter("IDNE_NAME", "");
  EXPECT_STREQ(model->GetName(), "");
  // The node list follows.
  Enter("IDNE_NAME", "Boulder");
  std::string text, folder;
  int data = -1;
  // GetTreeSelection fills the selected row's text, its folder and its data. The selected row is
  // the renamed node's row, and it shows the confirmed name.
  ASSERT_TRUE(gui.Tree("IDNE_NLIST")->GetTreeSelection(text, folder, data));
  EXPECT_EQ(text, "Boulder");
}

TEST_F(EditorTest, TheActiveAndShowBoxesSetTheStartUpFlags) {
  SceneNode* model = Create("Model");
  // A new node starts with both start-up boxes ticked.
  EXPECT_EQ(gui.GetState("IDNE_Active"), 1);
  gui.SetState("IDNE_Active", 0);
  // The click does not toggle anything. It reads the box's state that was just set and copies it
  // into the node's flag.
  Click("IDNE_Active");
  EXPECT_FALSE(model->activeOnStartUp);
  gui.SetState("IDNE_Show", 0);
  Click("IDNE_Show");
  EXPECT_FALSE(model->showOnStartUp);
  editor->Select(nullptr, nullptr);
  // Selecting the node again reloads both boxes from its flags, so they show 0.
  editor->Select(model, nullptr);
  EXPECT_EQ(gui.GetState("IDNE_Active"), 0);
  EXPECT_EQ(gui.GetState("IDNE_Show"), 0);
}

// [SECTION] Modifiers

TEST_F(EditorTest, TheModifierComboListsTheTypesAllowedOnTheNodeInRegistryOrder) {
  Create("Model");
  // The first entry, Modificators, chooses nothing. After it come the gfx types allowed on a
  // Model, in registry order.
  std::vector<std::string> expected{"Modificators"};
  const TypeRegistry& types = ProgramTypes();
  for (int i = 0; i < types.GfxTypeCount(); ++i)
    if (types.GfxAllowedOn("Model", types.GfxTypeAt(i)->TypeName())) expected.push_back(types.GfxTypeAt(i)->TypeName());
  EXPECT_EQ(Items("IDNE_GFXSel"), expected);
  // At least two types follow the first entry, so the order check covers more than one entry.
  EXPECT_GT(expected.size(), 2u);
  // The combo rests on its first entry.
  EXPECT_EQ(gui.GetSelected("IDNE_GFXSel"), 0);
}

TEST_F(EditorTest, TheModifierListReadsLastAttachedFirstThenTheNodeType) {
  Create("Model");
  ASSERT_NE(editor->AddModifier("Reflection"), nullptr);
  GfxModifier* track = editor->AddModifier("Track");
  ASSERT_NE(track, nullptr);
  // The newest modifier comes first and the node's own type comes last.
  EXPECT_EQ(Items("IDNE_GFXLIST"), (std::vector<std::string>{"Track", "Reflection", "Model"}));
  EXPECT_EQ(editor->SelectedGfx(), track);
  // The modifier just attached becomes the selection, and row 0 of the list shows it.
  EXPECT_EQ(gui.GetSelected("IDNE_GFXLIST"), 0);
  // Choosing rows selects the modifier or the node.
  gui.SetSelected("IDNE_GFXLIST", 1);
  // Row 1 is Reflection, so choosing it selects that modifier.
  Fire("IDNE_GFXLIST", kEventSelectionChanged);
  EXPECT_STREQ(editor->SelectedGfx()->GetTypeInfo().TypeName(), "Reflection");
  gui.SetSelected("IDNE_GFXLIST", 2);
  // The last row is the node itself: choosing it clears the modifier selection.
  Fire("IDNE_GFXLIST", kEventSelectionChanged);
  EXPECT_EQ(editor->SelectedGfx(), nullptr);
}

TEST_F(EditorTest, ASecondModifierOfAKindIsRefused) {
  struct Case {
    const char* node;
    const char* gfx;
  };
  // Each pair is attached once. A second attach of the same kind returns nullptr and leaves the
  // node's list at one entry and the scene text unchanged.
  for (const Case& c : {Case{"Terrain", "Decals"}, Case{"Model", "Reflection"}, Case{"Model", "Attach"}}) {
    SCOPED_TRACE(std::string(c.node) + " " + c.gfx);
    SceneNode* node = Create(c.node);
    ASSERT_NE(editor->AddModifier(c.gfx), nullptr);
    // Before the second attempt the node is selected on its own, with no modifier.
    editor->Select(node, nullptr);
    std::string before = Text();
    EXPECT_EQ(editor->AddModifier(c.gfx), nullptr);
    EXPECT_EQ(node->modifiers.size(), 1u);
    EXPECT_EQ(Text(), before);
  }
}

TEST_F(EditorTest, AModifierNotAllowedOnTheTypeIsRefused) {
  SceneNode* model = Create("Model");
  // Decals is allowed on a Terrain but not on a Model, and an unknown type name is refused as
  // well.
  EXPECT_EQ(editor->AddModifier("Decals"), nullptr);
  EXPECT_EQ(editor->AddModifier("Nonsense"), nullptr);
  EXPECT_TRUE(model->modifiers.empty());
}

TEST_F(EditorTest, TheComboAddsOnAChoiceAndGoesBackToItsFirstEntryOnABareSelection) {
  SceneNode* model = Create("Model");
  std::vector<std::string> items = Items("IDNE_GFXSel");
  // This is Reflection's index among the combo's entries.
  int reflection = int(std::find(items.begin(), items.end(), "Reflection") - items.begin());
  gui.SetSelected("IDNE_GFXSel", reflection);
  // A change of selection alone adds nothing, and the combo goes back to entry 0.
  Fire("IDNE_GFXSel", kEventSelectionChanged);
  EXPECT_TRUE(model->modifiers.empty());
  EXPECT_EQ(gui.GetSelected("IDNE_GFXSel"), 0);
  gui.SetSelected("IDNE_GFXSel", reflection);
  // The drop-down choice is what attaches. The new modifier's owner is the node.
  Fire("IDNE_GFXSel", kEventDropDownChosen);
  ASSERT_EQ(model->modifiers.size(), 1u);
  EXPECT_EQ(model->modifiers[0]->owner, model);
  EXPECT_EQ(gui.GetSelected("IDNE_GFXSel"), 0);
  // The first entry chooses nothing.
  gui.SetSelected("IDNE_GFXSel", 0);
  // Choosing entry 0, Modificators, attaches nothing.
  Fire("IDNE_GFXSel", kEventDropDownChosen);
  EXPECT_EQ(model->modifiers.size(), 1u);
  // Delete the selected modifier: the node is selected again.
  Click("IDNE_GFXDel");
  EXPECT_TRUE(model->modifiers.empty());
  EXPECT_EQ(editor->SelectedNode(), model);
  EXPECT_EQ(editor->SelectedGfx(), nullptr);
  // Only the node's own row is left in the list.
  EXPECT_EQ(Items("IDNE_GFXLIST"), (std::vector<std::string>{"Model"}));
}

// [SECTION] Folders and the node list

TEST_F(EditorTest, NewFoldersGoUnderTheSelectedFolderOrAtTheTop) {
  // With nothing selected, the folder is named folder plus scene.folderIndex (0), and the index
  // then moves to 1.
  Click("IDNE_NewFolder");
  EXPECT_EQ(scene.folderIndex, 1);
  ASSERT_EQ(scene.folders.size(), 1u);
  EXPECT_STREQ(scene.folders[0].path, "folder0");
  // With a folder row selected, the new folder is its child: the parent's path, a slash and
  // folder1.
  ASSERT_TRUE(ClickTreeRow("folder0"));
  Click("IDNE_NewFolder");
  ASSERT_EQ(scene.folders.size(), 2u);
  EXPECT_STREQ(scene.folders[1].path, "folder0/folder1");
  // With a node item selected the folder goes to the top.
  Create("Model");
  // An empty folder and a node name pick the top-level row of Model_0.
  ASSERT_TRUE(ClickTreeRow("", "Model_0"));
  Click("IDNE_NewFolder");
  ASSERT_EQ(scene.folders.size(), 3u);
  // A node row is selected, so the folder goes to the top, and the index, now 2, names it folder2.
  EXPECT_STREQ(scene.folders[2].path, "folder2");
}

TEST_F(EditorTest, TheNodeListHoldsFoldersAndNodesAndSelectsByItem) {
  scene.folders.push_back(SceneFolder{"Rocks", 1});
  SceneNode* rock = Create("Model");
  // The node is placed in Rocks by path before the list is shown.
  rock->SetTreePath("Rocks");
  SceneNode* tree = Create("Model");
  Click("IDCP_NodeList");
  ASSERT_TRUE(ClickTreeRow("Rocks", "Model_0"));
  EXPECT_EQ(editor->SelectedNode(), rock);
  // An empty folder picks the top-level row of Model_1.
  ASSERT_TRUE(ClickTreeRow("", "Model_1"));
  EXPECT_EQ(editor->SelectedNode(), tree);
  // Folders keep their place and spelling when nothing moved.
  EXPECT_EQ(scene.folders.size(), 1u);
  EXPECT_STREQ(rock->GetTreePath(), "Rocks");
}

TEST_F(EditorTest, AnItemDraggedIntoAFolderTakesItsPath) {
  scene.folders.push_back(SceneFolder{"Scenery", 1});
  scene.folders.push_back(SceneFolder{"Scenery/Rocks", 0});
  SceneNode* model = Create("Model");
  TreeListWidget* tree = gui.Tree("IDNE_NLIST");
  // The tree's own drag: Shift held on the item, released over the folder.
  InputState shift;
  shift.held[kKeyLeftShift] = true;
  // The GUI reads held keys through Gui().input. It is reset to nullptr at the end so nothing
  // later reads this local state.
  Gui().input = &shift;
  const auto& rows = tree->Rows();
  float ax, ay;
  tree->GetAbsolutePosition(ax, ay);
  // The y of row r is the tree's top, plus its top inset, plus r row heights, plus one pixel to
  // land inside the row.
  auto rowY = [&](size_t r) { return ay + tree->InsetTop() + float(r) * tree->RowHeight() + 1; };
  size_t itemRow = 0, folderRow = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].item >= 0) itemRow = r;
    // The tree writes paths with backslashes, while the scene stores them with slashes.
    if (rows[r].item < 0 && tree->PathOf(rows[r].folder) == "Scenery\\Rocks") folderRow = r;
  }
  // Both rows lie below the first row, so a value of 0 left here also means not found.
  ASSERT_GT(itemRow, 0u);
  ASSERT_GT(folderRow, 0u);
  // The press lands on the item row, 30 pixels in from the tree's left edge.
  tree->OnLeftDown(ax + 30, rowY(itemRow));
  InputState none;
  // One frame, 40 ms later, passes between the press and the release.
  gui.Update(none, true, timeMs += 40);
  tree->OnLeftUp(ax + 30, rowY(folderRow));
  // The drop reaches the scene only when the editor handles the panel events.
  editor->HandlePanelEvents();
  Gui().input = nullptr;
  EXPECT_STREQ(model->GetTreePath(), "Scenery/Rocks");
  // The drop moves only the node. The folder list keeps its count and its order.
  ASSERT_EQ(scene.folders.size(), 2u);
  EXPECT_STREQ(scene.folders[0].path, "Scenery");
  EXPECT_STREQ(scene.folders[1].path, "Scenery/Rocks");
}

TEST_F(EditorTest, RenamingAFolderAsksForItsLastNameAndMovesItsNodes) {
  scene.folders.push_back(SceneFolder{"Scenery", 1});
  scene.folders.push_back(SceneFolder{"Scenery/Rocks", 1});
  SceneNode* model = Create("Model");
  model->SetTreePath("Scenery/Rocks");
  // The list is rebuilt so that the path set directly on the node shows in the tree.
  editor->RefreshNodeList();
  EXPECT_FALSE(editor->OpenRenameFolder());  // nothing selected
  ASSERT_TRUE(ClickTreeRow("Scenery/Rocks"));
  Click("IDNE_RenameFolder");
  EXPECT_TRUE(gui.IsVisible("IDD_EditBoxWin"));
  // The edit box offers only the last part of the folder's path, Rocks.
  EXPECT_STREQ(gui.GetText("IDD_EBW_EDITBOX"), "Rocks");
  // The window's OK: the typed text, and the event (IDD_EditBoxWin, 12).
  gui.SetText("IDD_EBW_EDITBOX", "Stones");
  MouseClick("IDD_EBW_OK");
  // Only the last part is replaced: Scenery/Rocks becomes Scenery/Stones, both for the folder and
  // for the node inside it.
  EXPECT_STREQ(model->GetTreePath(), "Scenery/Stones");
  ASSERT_EQ(scene.folders.size(), 2u);
  EXPECT_STREQ(scene.folders[1].path, "Scenery/Stones");
}

TEST_F(EditorTest, DeleteFolderDeletesItsNodesOrTheSelectedItem) {
  scene.folders.push_back(SceneFolder{"Scenery", 1});
  scene.folders.push_back(SceneFolder{"Scenery/Rocks", 1});
  scene.folders.push_back(SceneFolder{"Lights", 1});
  // One model per folder and one at the top: Model_0 in Scenery, Model_1 in Scenery/Rocks, Model_2
  // in Lights and Model_3 at the top.
  for (const char* path : {"Scenery", "Scenery/Rocks", "Lights", ""}) Create("Model")->SetTreePath(path);
  // The list is rebuilt so that the paths just set show.
  editor->RefreshNodeList();
  ASSERT_TRUE(ClickTreeRow("Scenery"));
  Click("IDNE_DeleteFolder");
  // The folder, the folder below it and their nodes are gone.
  EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"Model_2", "Model_3"}));
  ASSERT_EQ(scene.folders.size(), 1u);
  EXPECT_STREQ(scene.folders[0].path, "Lights");
  // Deleting a folder leaves no node selected.
  EXPECT_EQ(editor->SelectedNode(), nullptr);
  // An item selected: only that node goes; the folder stays.
  ASSERT_TRUE(ClickTreeRow("Lights", "Model_2"));
  Click("IDNE_DeleteFolder");
  EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"Model_3"}));
  ASSERT_EQ(scene.folders.size(), 1u);
}

// [SECTION] Transform dialogs

TEST_F(EditorTest, TheMoveDialogAddsOffsetsAndCancelRestores) {
  Create("Model");
  TransformGizmo& gizmo = editor->Gizmo();
  // The gizmo starts at (1, 2, -3.5).
  gizmo.position[0] = 1, gizmo.position[1] = 2, gizmo.position[2] = -3.5f;
  editor->OpenMoveDialog();
  EXPECT_TRUE(gui.IsVisible("IDD_NODEMOVE"));
  EXPECT_STREQ(gui.GetText("IDNDM_pX"), "1.00");
  // The position boxes show two decimals, and the offset boxes start at 0.
  EXPECT_STREQ(gui.GetText("IDNDM_pZ"), "-3.50");
  EXPECT_STREQ(gui.GetText("IDNDM_oY"), "0");
  EXPECT_EQ(gui.GetStyle("IDNDM_oY"), 2);
  gui.SetText("IDNDM_oX", "0.5");
  gui.SetText("IDNDM_oZ", "abc");  // not a number: 0
  // Enter in one offset box applies all three: 1 + 0.5, 2 + (-2) and -3.5 + 0 give (1.5, 0, -3.5).
  Enter("IDNDM_oY", "-2");
  EXPECT_FLOAT_EQ(gizmo.position[0], 1.5f);
  EXPECT_FLOAT_EQ(gizmo.position[1], 0);
  EXPECT_FLOAT_EQ(gizmo.position[2], -3.5f);
  EXPECT_STREQ(gui.GetText("IDNDM_pX"), "1.50");
  // After they are applied, the offsets go back to 0 and the position boxes show the new position.
  EXPECT_STREQ(gui.GetText("IDNDM_oX"), "0");
  Click("IDNDM_Cancel");
  EXPECT_FALSE(gui.IsVisible("IDD_NODEMOVE"));
  // Cancel restores the position the gizmo had when the dialog opened, (1, 2, -3.5).
  EXPECT_FLOAT_EQ(gizmo.position[0], 1);
  EXPECT_FLOAT_EQ(gizmo.position[1], 2);
}

TEST_F(EditorTest, TheScaleDialogFollowsTheLockCount) {
  Create("Model");
  TransformGizmo& gizmo = editor->Gizmo();
  struct Case {
    int lock;
    float offsets[3];
    float expected[3];
    bool editable[3];
  };
  // With lock 0 only X is editable, and its offset scales all three axes: 1 + 0.5 = 1.5 each,
  // while 7 and 9 are ignored. With lock 1, X and Y count and Z follows X. With lock 2 each axis
  // counts. In the last row, 1 - 5 and 1 - 0.995 = 0.005 are raised to 0.01.
  const Case cases[] = {
      {0, {0.5f, 7, 9}, {1.5f, 1.5f, 1.5f}, {true, false, false}},
      {1, {0.5f, 1, 9}, {1.5f, 2, 1.5f}, {true, true, false}},
      {2, {0.5f, 1, 2}, {1.5f, 2, 3}, {true, true, true}},
      {2, {-5, 0, -0.995f}, {0.01f, 1, 0.01f}, {true, true, true}},  // never below 0.01
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    // Each case starts from a scale of 1 on every axis.
    gizmo.scale[0] = gizmo.scale[1] = gizmo.scale[2] = 1;
    gizmo.lockCount = c.lock;
    editor->SetManipulatorMode(3);
    Keys({kEditorKeyF11});  // F11 in scale mode opens the scale dialog
    ASSERT_TRUE(gui.IsVisible("IDD_NODESCALE"));
    const char* p[3] = {"IDNDS_pX", "IDNDS_pY", "IDNDS_pZ"};
    const char* o[3] = {"IDNDS_oX", "IDNDS_oY", "IDNDS_oZ"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(gui.IsEnabled(p[i]), c.editable[i]) << i;
      EXPECT_EQ(gui.IsEnabled(o[i]), c.editable[i]) << i;
      // std::to_string writes six decimals, for example 0.500000.
      gui.SetText(o[i], std::to_string(c.offsets[i]).c_str());
    }
    // Enter on oX applies all three offset boxes.
    Fire("IDNDS_oX", kEventEnter);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(gizmo.scale[i], c.expected[i], 1e-5) << i;
    // OK closes the dialog and keeps the new scale.
    Click("IDNDS_Ok");
    EXPECT_FALSE(gui.IsVisible("IDD_NODESCALE"));
  }
}

TEST_F(EditorTest, TheRotateDialogShowsAnglesItCanRebuildAndTurnsByOffsets) {
  Create("Model");
  TransformGizmo& gizmo = editor->Gizmo();
  editor->SetManipulatorMode(2);
  Fire("IDCP_Rotate", kEventRightUp);  // a right click on the button of the mode that is on
  // A right click on the active mode's button opens the rotate dialog.
  ASSERT_TRUE(gui.IsVisible("IDD_NODEROTATE"));
  struct Case {
    float angles[3];
  };
  for (const Case& c : {Case{{30, 0, 0}}, Case{{0, -45, 0}}, Case{{10, 20, 30}}, Case{{-120, 60, 170}}}) {
    SCOPED_TRACE(c.angles[0]);
    gui.SetText("IDNDR_pX", std::to_string(c.angles[0]).c_str());
    gui.SetText("IDNDR_pY", std::to_string(c.angles[1]).c_str());
    // The position boxes take absolute angles, and Enter in pZ applies all three.
    Enter("IDNDR_pZ", std::to_string(c.angles[2]).c_str());
    // The expected matrix is Rx(-x) × Ry(-y) × Rz(-z). Degrees become radians through 0.017453292
    // (pi/180), and each angle goes in negated.
    Matrix4 expected = Multiply(Multiply(MatrixRotationX(-c.angles[0] * 0.017453292f),
                                         MatrixRotationY(-c.angles[1] * 0.017453292f)),
                                MatrixRotationZ(-c.angles[2] * 0.017453292f));
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(gizmo.rotation.m[r][k], expected.m[r][k], 1e-5);
    float shown[3];
    RotationAngles(gizmo.rotation, shown);
    // The angles read back from the matrix must equal the typed ones, which holds while y stays
    // inside ±90.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], c.angles[i], 1e-3);
    char text[32];
    // The box shows the read-back angle as %4.2f, for example 30.00.
    std::snprintf(text, sizeof(text), "%4.2f", shown[0]);
    EXPECT_STREQ(gui.GetText("IDNDR_pX"), text);
  }
  // An offset turns the current rotation further: rotation x Rx(-ox).
  Enter("IDNDR_pX", "0");
  gui.SetText("IDNDR_pY", "0");
  Enter("IDNDR_pZ", "0");
  Enter("IDNDR_oX", "90");
  EXPECT_NEAR(gizmo.rotation.m[1][2], -1, 1e-5);  // Rx(-90): row 1 = (0, 0, -1)
  Click("IDNDR_Cancel");
  // Cancel restores the rotation the gizmo had when the dialog opened: the identity, since the
  // node was new.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(gizmo.rotation.m[r][k], r == k ? 1 : 0, 1e-6);
}

TEST_F(EditorTest, RotationAnglesAtThePolesKeepTheMatrix) {
  for (float y : {90.f, -90.f}) {
    // At y = ±90 the X and Z turns act about the same axis, so the angles read back may differ
    // from 25 and 0. The test only asks that they rebuild the same matrix.
    Matrix4 r = Multiply(Multiply(MatrixRotationX(-25 * 0.017453292f), MatrixRotationY(-y * 0.017453292f)),
                         MatrixRotationZ(0));
    float a[3];
    RotationAngles(r, a);
    Matrix4 back = Multiply(Multiply(MatrixRotationX(-a[0] * 0.017453292f), MatrixRotationY(-a[1] * 0.017453292f)),
                            MatrixRotationZ(-a[2] * 0.017453292f));
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.m[i][k], r.m[i][k], 1e-4) << y;
  }
}

TEST_F(EditorTest, DialogsDoNotOpenWhileTheGizmoIsOff) {
  Create("Model");
  // With the gizmo off, none of the three dialogs opens.
  editor->Gizmo().enabled = false;
  editor->OpenMoveDialog();
  editor->OpenRotateDialog();
  editor->OpenScaleDialog();
  EXPECT_FALSE(gui.IsVisible("IDD_NODEMOVE"));
  EXPECT_FALSE(gui.IsVisible("IDD_NODEROTATE"));
  EXPECT_FALSE(gui.IsVisible("IDD_NODESCALE"));
}

// [SECTION] Keys, panels and play

TEST_F(EditorTest, ModeKeysAndButtonsSetTheModeAndTheButtonStates) {
  struct Case {
    int key;
    int mode;
  };
  // W gives mode 2 (rotate), E gives 3 (scale) and Q gives 1 (move).
  for (const Case& c : {Case{kEditorKeyW, 2}, Case{kEditorKeyE, 3}, Case{kEditorKeyQ, 1}}) {
    Keys({uint8_t(c.key)});
    EXPECT_EQ(scene.manipulatorMode, c.mode);
    EXPECT_EQ(editor->Gizmo().mode, c.mode - 1);
    // Exactly one of the three mode buttons is down, the one for the current mode.
    EXPECT_EQ(gui.GetState("IDCP_Move"), c.mode == 1 ? 1 : 0);
    EXPECT_EQ(gui.GetState("IDCP_Rotate"), c.mode == 2 ? 1 : 0);
    EXPECT_EQ(gui.GetState("IDCP_Scale"), c.mode == 3 ? 1 : 0);
  }
  Click("IDCP_Scale");
  EXPECT_EQ(scene.manipulatorMode, 3);
  // Letters typed into an edit box are text.
  gui.SetFocus("IDNE_NAME", true);
  Keys({kEditorKeyQ});
  // The focused name box takes the Q, so the mode stays at scale.
  EXPECT_EQ(scene.manipulatorMode, 3);
}

TEST_F(EditorTest, OnlyTheLeftCtrlKeyMakesShortcuts) {
  bool helpers = scene.showAllHelpers;
  Keys({kEditorKeyO}, {kKeyRightCtrl});
  // Ctrl+O made with Right Ctrl changes nothing.
  EXPECT_EQ(scene.showAllHelpers, helpers);
  Keys({kEditorKeyO}, {kKeyLeftCtrl});
  EXPECT_EQ(scene.showAllHelpers, !helpers);
  Click("IDCP_Additional");
  // The IDCP_Additional button toggles the same flag back.
  EXPECT_EQ(scene.showAllHelpers, helpers);
  bool shown = gui.IsVisible("IDD_NODEED");
  // Ctrl+P toggles the IDD_NODEED panel, and IDCP_HidePanel toggles it back.
  Keys({kEditorKeyP}, {kKeyLeftCtrl});
  EXPECT_EQ(gui.IsVisible("IDD_NODEED"), !shown);
  Click("IDCP_HidePanel");
  EXPECT_EQ(gui.IsVisible("IDD_NODEED"), shown);
}

TEST_F(EditorTest, PlayStartsWithF1AndEscStopsItWithThePanelsIdleMeanwhile) {
  SceneNode* model = Create("Model");
  // A model hidden at start-up is hidden while playing and shown again once play stops.
  model->showOnStartUp = false;
  // This view is the one that Esc brings back.
  scene.View() = Viewpoint{1, 2, 3, 4, 5};
  Keys({kEditorKeyF1});
  ASSERT_TRUE(scene.IsPlaying());
  EXPECT_FALSE(model->IsVisible());
  // Nothing on the panels acts while playing.
  Click("IDCP_CopyNode");
  EXPECT_EQ(scene.ObjectCount(), 1);
  // Keys pressed with Left Ctrl held during play change nothing either.
  Keys({kEditorKeyQ, kEditorKeyZ}, {kKeyLeftCtrl});
  EXPECT_EQ(scene.ObjectCount(), 1);
  // The view is cleared during play, so the restore is visible.
  scene.View() = Viewpoint{};
  Keys({kEditorKeyEscape});
  EXPECT_FALSE(scene.IsPlaying());
  EXPECT_TRUE(model->IsVisible());
  // Stopping restores the view held when play began, betta 5 included.
  EXPECT_FLOAT_EQ(scene.View().betta, 5);
  // The start button starts play as F1 does.
  Click("IDCP_Start");
  EXPECT_TRUE(scene.IsPlaying());
}

TEST_F(EditorTest, TheExportButtonsRefuseASceneNeverSaved) {
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
  std::string error;
  // A scene never saved has no file: both exports return false, and each error mentions "no scene
  // file".
  EXPECT_FALSE(EditorExportData(scene, &error));
  EXPECT_NE(error.find("no scene file"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(EditorExportSaver(scene, "SaverData/Saver.ini", &error));
  EXPECT_NE(error.find("no scene file"), std::string::npos) << error;
  Click("IDCP_ExportData");  // reports, changes nothing
  // The export button changes nothing in the scene.
  EXPECT_EQ(scene.ObjectCount(), 0);
}

}  // namespace
