// Undo and redo: every kind of edit made through the editor goes back to the
// scene's exact bytes with Ctrl+Z and forward again with Ctrl+Y; the step
// limit; play mode in between; scene files saved and loaded through the
// editor.
#include <fstream>
#include <functional>
#include <sstream>

#include "editor/editor_keys.h"
#include "editor_fixture.h"
#include "gui/property_rollouts.h"
#include "scene/property_set.h"
#include "scene/type_registry.h"
#include "../support/temp_folder.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HistoryTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The point light's rollouts, as the type panels would build them.
    gui.CreateRolloutCollector("IDNE_NodeED", "IDD_PointLight", 0, 0, 240, 400);
    PropertySet* set = ProgramTypes().FindNodeType("PointLight")->PropertySetOf();
    ASSERT_NE(set, nullptr);
    ASSERT_GT(BuildRollouts(gui, *set, "IDD_PointLight"), 0);
    // A small scene made through the editor: two folders, a model with a
    // modifier in one, a light at the top.
    scene.folders.push_back(SceneFolder{"Scenery", 1});
    scene.folders.push_back(SceneFolder{"Scenery/Rocks", 0});
    Create("Model")->SetTreePath("Scenery");
    editor->AddModifier("Reflection");
    Create("PointLight");
    Create("Model");
    editor->Select(nullptr, nullptr);
    editor->RefreshNodeList();
    editor->History().Reset(scene);
  }

  void Undo() { Keys({kEditorKeyZ}, {kKeyLeftCtrl}); }
  void Redo() { Keys({kEditorKeyY}, {kKeyLeftCtrl}); }
  void SelectName(const char* name) { editor->Select(scene.FindNodeByName(name), nullptr); }

  // The value widget of the set's first entry of a kind.
  std::string WidgetOf(const char* type, int kind) {
    PropertySet* set = ProgramTypes().FindNodeType(type)->PropertySetOf();
    for (int i = 0; i < set->Count(); ++i)
      if (set->Entry(i).kind == kind) return set->Entry(i).widgetName;
    return "";
  }

  struct Edit {
    const char* what;
    std::function<void()> edit;
  };
  // Each edit from the base scene: a change, one step, undone to the exact
  // bytes, redone to the edited bytes, and undone again for the next.
  void CheckUndoAndRedo(const std::vector<Edit>& edits) {
    for (const Edit& c : edits) {
      SCOPED_TRACE(c.what);
      editor->History().Reset(scene);
      const std::string before = Text();
      c.edit();
      const std::string after = Text();
      if (after == before) {
        ADD_FAILURE() << "the edit changed nothing";
        continue;
      }
      EXPECT_EQ(editor->History().StateCount(), 2) << "one edit, one step";
      Undo();
      EXPECT_TRUE(Text() == before) << "undo";
      Redo();
      EXPECT_TRUE(Text() == after) << "redo";
      Undo();
      ASSERT_TRUE(Text() == before);
    }
  }

  void DragItemIntoFolder(const char* item, const std::string& folderPath) {
    TreeListWidget* tree = gui.Tree("IDNE_NLIST");
    const auto& rows = tree->Rows();
    float ax, ay;
    tree->GetAbsolutePosition(ax, ay);
    auto rowY = [&](size_t r) { return ay + tree->InsetTop() + float(r) * tree->RowHeight() + 1; };
    size_t from = rows.size(), to = rows.size();
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].item >= 0 && rows[r].folder->items[size_t(rows[r].item)].text == item) from = r;
      if (rows[r].item < 0 && tree->PathOf(rows[r].folder) == folderPath) to = r;
    }
    ASSERT_LT(from, rows.size());
    ASSERT_LT(to, rows.size());
    InputState shift;
    shift.held[kKeyLeftShift] = true;
    Gui().input = &shift;
    tree->OnLeftDown(ax + 30, rowY(from));
    InputState none;
    gui.Update(none, true, timeMs += 40);
    tree->OnLeftUp(ax + 30, rowY(to));
    Gui().input = nullptr;
    editor->HandlePanelEvents();
  }
};

TEST_F(HistoryTest, EveryEditUndoesToTheExactBytesAndRedoesForward) {
  CheckUndoAndRedo({
      {"create from a type button", [&] { Click("NDP_Button0"); }},
      {"copy", [&] { SelectName("Model_0"); Click("IDCP_CopyNode"); }},
      {"delete", [&] { SelectName("Model_0"); Click("IDCP_DelNode"); }},
      {"rename", [&] { SelectName("Model_2"); Enter("IDNE_NAME", "Boulder"); }},
      {"add a modifier", [&] { SelectName("Model_2"); editor->AddModifier("Track"); }},
      {"delete a modifier",
       [&] {
         editor->Select(scene.FindNodeByName("Model_0"), scene.FindNodeByName("Model_0")->modifiers[0]);
         Click("IDNE_GFXDel");
       }},
      {"start-up flags", [&] { SelectName("Model_2"); gui.SetState("IDNE_Show", 0); Click("IDNE_Show"); }},
      {"property edit in a rollout",
       [&] {
         SelectName("PointLight_1");
         std::string w = WidgetOf("PointLight", kPropertyFloat);
         ASSERT_FALSE(w.empty());
         Enter(w.c_str(), "3.25");
       }},
      {"new folder", [&] { Click("IDNE_NewFolder"); }},
      {"folder move", [&] { DragItemIntoFolder("Model_2", "Scenery\\Rocks"); }},
      {"delete folder", [&] { ASSERT_TRUE(ClickTreeRow("Scenery")); Click("IDNE_DeleteFolder"); }},
      {"new scene", [&] { Click("IDCP_New"); }},
  });
}

// The dialogs move the gizmo; the node takes the values through its type's
// ApplyManipulator. A dialog's session is one step, whatever its Enters.
TEST_F(HistoryTest, TransformDialogEditsUndoToTheExactBytes) {
  CheckUndoAndRedo({
      {"move dialog", [&] { SelectName("Model_2"); editor->OpenMoveDialog(); Enter("IDNDM_oX", "2.5"); Click("IDNDM_Ok"); }},
      {"rotate dialog",
       [&] { SelectName("Model_2"); editor->OpenRotateDialog(); Enter("IDNDR_oY", "30"); Click("IDNDR_Ok"); }},
      {"scale dialog", [&] { SelectName("Model_2"); editor->OpenScaleDialog(); Enter("IDNDS_oX", "1"); Click("IDNDS_Ok"); }},
      {"move dialog cancelled back", [&] {
         SelectName("Model_2");
         editor->OpenMoveDialog();
         Enter("IDNDM_oX", "2.5");
         Click("IDNDM_Cancel");
         Click("NDP_Button0");  // so that something changed: only the creation is the step
       }},
  });
}

TEST_F(HistoryTest, EveryTypeIsMadeFromItsButtonSavedLoadedAndUndone) {
  TempFolder folder;
  const std::string path = folder.path + "/every_type.xml";
  const std::string original = Text();
  const TypeRegistry& types = ProgramTypes();
  for (const EditorTypeButton& button : editor->TypeButtons()) {
    SCOPED_TRACE(button.typeName);
    int nodes = scene.ObjectCount() + scene.ControllerCount();
    Click(button.button);
    ASSERT_EQ(scene.ObjectCount() + scene.ControllerCount(), nodes + 1);
    ASSERT_NE(editor->SelectedNode(), nullptr);
    EXPECT_STREQ(editor->SelectedNode()->GetTypeInfo().TypeName(), button.typeName);
    // A copy of each type that may be copied, as the copy button makes it.
    if (types.FindNodeType(button.typeName)->CanCopy() && !types.FindNodeType(button.typeName)->IsController()) {
      Click("IDCP_CopyNode");
      EXPECT_EQ(scene.ObjectCount() + scene.ControllerCount(), nodes + 2);
    }
  }
  const std::string full = Text();
  // Every creation and copy undone: the original bytes; and all redone.
  int steps = 0;
  while (editor->Undo()) ++steps;
  EXPECT_GE(steps, types.NodeTypeCount());
  EXPECT_TRUE(Text() == original);
  while (editor->Redo()) {
  }
  EXPECT_TRUE(Text() == full);
  // Saved, loaded back: the same scene.
  ASSERT_EQ(editor->SaveSceneFile(path.c_str()), 0);
  EXPECT_TRUE(ReadFile(path) == full);
  ASSERT_EQ(editor->LoadSceneFile(path.c_str()), kSceneLoaded);
  EXPECT_TRUE(Text() == full);
}

TEST_F(HistoryTest, UndoSelectsWhatTheUndoneEditWorkedOn) {
  SceneNode* model = scene.FindNodeByName("Model_2");
  editor->Select(model, nullptr);
  Enter("IDNE_NAME", "Boulder");
  editor->Select(scene.FindNodeByName("Model_0"), nullptr);
  Undo();
  ASSERT_NE(editor->SelectedNode(), nullptr);
  // The node is rebuilt, so it is found by name again (the old name now).
  EXPECT_STREQ(editor->SelectedNode()->GetName(), "Model_2");
  EXPECT_STREQ(gui.GetText("IDNE_NAME"), "Model_2");
  // Undoing a creation selects what was selected before it.
  Click("NDP_Button0");
  Undo();
  EXPECT_EQ(scene.FindNodeByName("Model_3"), nullptr);
}

TEST_F(HistoryTest, AHundredAndTwentyStepsUndoAndRedoInOrder) {
  const std::string original = Text();
  std::vector<std::string> states{original};
  SceneNode* model = scene.FindNodeByName("Model_2");
  for (int i = 0; i < 120; ++i) {
    editor->Select(scene.FindNodeByName(i == 0 ? "Model_2" : ("Name" + std::to_string(i - 1)).c_str()), nullptr);
    Enter("IDNE_NAME", ("Name" + std::to_string(i)).c_str());
    states.push_back(Text());
  }
  (void)model;
  for (int i = 120; i > 0; --i) {
    Undo();
    ASSERT_EQ(Text(), states[size_t(i - 1)]) << i;
  }
  EXPECT_FALSE(editor->Undo());
  EXPECT_EQ(Text(), original);
  for (int i = 1; i <= 120; ++i) {
    Redo();
    ASSERT_EQ(Text(), states[size_t(i)]) << i;
  }
  EXPECT_FALSE(editor->Redo());
}

TEST_F(HistoryTest, ANewEditDropsTheStepsThatCouldBeRedone) {
  Click("NDP_Button0");
  Undo();
  const std::string before = Text();
  SelectName("Model_2");
  Enter("IDNE_NAME", "Boulder");
  EXPECT_FALSE(editor->Redo());
  Undo();
  EXPECT_EQ(Text(), before);
}

TEST_F(HistoryTest, TheOldestStepsGoPastTheLimit) {
  EditorHistory history(5);
  history.Reset(scene);
  const std::string first = Text();
  SceneNode* model = scene.FindNodeByName("Model_2");
  for (int i = 0; i < 8; ++i) {
    model->position[0] = float(i + 1);
    ASSERT_TRUE(history.Record(scene));
  }
  EXPECT_EQ(history.StateCount(), 6);
  int undone = 0;
  while (history.Undo(scene) != nullptr) ++undone;
  EXPECT_EQ(undone, 5);
  EXPECT_NE(Text(), first);  // the three oldest steps are gone
  EXPECT_FLOAT_EQ(scene.FindNodeByName("Model_2")->position[0], 3);
}

TEST_F(HistoryTest, AnUnchangedSceneRecordsNoStep) {
  EXPECT_FALSE(editor->History().Record(scene));
  SelectName("Model_2");
  Click("IDCP_Move");  // a click that changes nothing of the scene
  EXPECT_EQ(editor->History().StateCount(), 1);
  EXPECT_FALSE(editor->History().CanUndo());
}

TEST_F(HistoryTest, EditsBeforePlayUndoAfterItAndNothingUndoesWhilePlaying) {
  const std::string before = Text();
  SelectName("Model_2");
  Enter("IDNE_NAME", "Boulder");
  const std::string after = Text();
  Keys({kEditorKeyF1});
  ASSERT_TRUE(scene.IsPlaying());
  Undo();
  EXPECT_TRUE(scene.IsPlaying());
  EXPECT_NE(scene.FindNodeByName("Boulder"), nullptr);
  Keys({kEditorKeyEscape});
  ASSERT_FALSE(scene.IsPlaying());
  EXPECT_EQ(Text(), after);
  EXPECT_EQ(editor->History().StateCount(), 2);  // playing added no step
  Undo();
  EXPECT_EQ(Text(), before);
  Redo();
  EXPECT_EQ(Text(), after);
}

TEST_F(HistoryTest, NothingUndoesUnderAnOpenDialogOrADrag) {
  SelectName("Model_2");
  Enter("IDNE_NAME", "Boulder");
  const std::string after = Text();
  editor->OpenMoveDialog();
  Undo();
  EXPECT_EQ(Text(), after);
  Click("IDNDM_Ok");
  editor->Gizmo().dragging = true;
  Undo();
  EXPECT_EQ(Text(), after);
  editor->Gizmo().dragging = false;
  Undo();
  EXPECT_NE(Text(), after);
}

TEST_F(HistoryTest, WhatPlayingMovesIsPutBackWhenPlayStops) {
  SelectName("Model_2");
  const std::string before = Text();
  Click("IDCP_Start");
  ASSERT_TRUE(scene.IsPlaying());
  // A node turned and moved by the play, as tracks and animations do.
  scene.FindNodeByName("Model_2")->position[1] = 42;
  scene.FindNodeByName("PointLight_1")->rotation.m[0][0] = -1;
  Keys({kEditorKeyEscape});
  ASSERT_FALSE(scene.IsPlaying());
  EXPECT_TRUE(Text() == before);
  ASSERT_NE(editor->SelectedNode(), nullptr);
  EXPECT_STREQ(editor->SelectedNode()->GetName(), "Model_2");
  EXPECT_EQ(editor->History().StateCount(), 1);
}

TEST_F(HistoryTest, F10BringsTheNodeToTheEyeAsOneStep) {
  SelectName("Model_2");
  editor->SetManipulatorMode(1);
  scene.View() = Viewpoint{3, 4, 5, 0, 0};
  const std::string before = Text();
  Keys({kEditorKeyF10});
  SceneNode* model = scene.FindNodeByName("Model_2");
  EXPECT_FLOAT_EQ(model->position[0], 3);
  EXPECT_FLOAT_EQ(model->position[2], 5);
  EXPECT_EQ(editor->History().StateCount(), 2);
  Undo();
  EXPECT_TRUE(Text() == before);
}

TEST_F(HistoryTest, UndoKeepsTheViewWhereTheUserHasIt) {
  Click("NDP_Button0");
  scene.View() = Viewpoint{10, 20, 30, 40, 50};
  Undo();
  EXPECT_FLOAT_EQ(scene.View().xc, 10);
  EXPECT_FLOAT_EQ(scene.View().betta, 50);
}

// [SECTION] Scene files

TEST_F(HistoryTest, SavedFilesMatchTheSceneAndUndoingEveryStepSavesTheOriginalBytes) {
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string original = folder.path + "/original.xml", edited = folder.path + "/edited.xml";
  ASSERT_EQ(editor->SaveSceneFile(original.c_str()), 0);
  EXPECT_EQ(editor->CurrentFile(), original);
  EXPECT_EQ(ReadFile(original), Text());
  // A few edits, saved with Ctrl+S to the current file.
  Click("NDP_Button0");
  SelectName("Model_0");
  Click("IDCP_CopyNode");
  Click("IDNE_NewFolder");
  DragItemIntoFolder("Model_2", "folder0");
  Keys({kEditorKeyS}, {kKeyLeftCtrl});
  const std::string saved = ReadFile(original);
  EXPECT_EQ(saved, Text());
  EXPECT_NE(saved.find("folder0"), std::string::npos);
  // Loading it back gives the same bytes; its history starts afresh.
  ASSERT_EQ(editor->SaveSceneFile(edited.c_str()), 0);
  ASSERT_EQ(editor->LoadSceneFile(edited.c_str()), kSceneLoaded);
  EXPECT_EQ(Text(), saved);
  EXPECT_FALSE(editor->History().CanUndo());
  ASSERT_EQ(editor->LoadSceneFile(original.c_str()), kSceneLoaded);
  // Every step undone there: the original bytes again.
  editor->History().Reset(scene);
  Click("NDP_Button0");
  SelectName("Model_0");
  Click("IDCP_DelNode");
  while (editor->Undo()) {
  }
  ASSERT_EQ(editor->SaveSceneFile(edited.c_str()), 0);
  EXPECT_EQ(ReadFile(edited), saved);
}

TEST_F(HistoryTest, SaveWithoutAFileAsksAndACancelledDialogChangesNothing) {
  TempFolder folder;
  int asked = 0;
  bool answer = false;
  std::string chosen = folder.path + "/picked";
  editor->chooseSceneFile = [&](bool save, std::string& path) {
    ++asked;
    EXPECT_TRUE(save);
    path = chosen;
    return answer;
  };
  EXPECT_FALSE(editor->Save());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(editor->CurrentFile().empty());
  answer = true;
  Click("IDCP_Save");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(editor->CurrentFile(), chosen + ".xml");  // the extension is added
  EXPECT_EQ(ReadFile(chosen + ".xml"), Text());
  // With a file, Save writes there without asking.
  Click("NDP_Button0");
  Click("IDCP_Save");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadFile(chosen + ".xml"), Text());
}

TEST_F(HistoryTest, ACancelledLoadKeepsTheSceneAndAFailedLoadLeavesItEmpty) {
  const std::string before = Text();
  editor->chooseSceneFile = [](bool, std::string&) { return false; };
  Click("IDCP_Load");
  EXPECT_EQ(Text(), before);
  TempFolder folder;
  const std::string broken = folder.path + "/broken.xml";
  std::ofstream(broken) << "<Scene><SceneObjects>";
  editor->chooseSceneFile = [&](bool, std::string& path) {
    path = broken;
    return true;
  };
  Keys({kEditorKeyL});
  EXPECT_EQ(scene.ObjectCount(), 0);
  EXPECT_EQ(editor->SelectedNode(), nullptr);
  EXPECT_TRUE(editor->CurrentFile().empty());
}

TEST_F(HistoryTest, ASaveThatFailsKeepsThePreviousFile) {
  TempFolder folder;
  const std::string path = folder.path + "/scene.xml";
  ASSERT_EQ(editor->SaveSceneFile(path.c_str()), 0);
  const std::string first = ReadFile(path);
  Click("NDP_Button0");
  std::string error;
  // A folder that does not exist makes the write fail.
  EXPECT_NE(editor->SaveSceneFile((folder.path + "/missing/scene.xml").c_str(), &error), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(editor->CurrentFile(), path);
  EXPECT_EQ(ReadFile(path), first);
}

}  // namespace
