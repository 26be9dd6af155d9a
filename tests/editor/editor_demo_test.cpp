// The editor on the demo scene: selecting a node and handing it the gizmo's
// values back (what every mouse event does) changes nothing, a copy of any
// node (one of each type) undoes to the exact bytes, and ten seconds of play leave the scene
// as it was once play stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>

#include "editor/editor_history.h"
#include "editor/scene_editor.h"
#include "gui/gui_manager.h"
#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

class EditorDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo's meshes and textures are read from its folder.
    ASSERT_EQ(chdir(KETRA_CONTENT_DIR), 0);
    scene.Initialise();
    editor = std::make_unique<SceneEditor>(scene, gui);
    ASSERT_EQ(editor->LoadSceneFile("Data/Scene.xml"), kSceneLoaded);
    ASSERT_GT(scene.ObjectCount(), 10);
  }

  DevicelessServices services;
  Scene scene{ProgramTypes(), services};
  GuiManager gui{nullptr, nullptr};
  std::unique_ptr<SceneEditor> editor;
};

TEST_F(EditorDemoTest, SelectingAndTheGizmoHandingBackChangeNothing) {
  const std::string original = scene.SaveSceneToText();
  const int count = scene.ObjectCount() + scene.ControllerCount();
  for (int i = 0; i < count; ++i) {
    SceneNode* node = i < scene.ObjectCount() ? scene.ObjectAt(i) : scene.ControllerAt(i - scene.ObjectCount());
    const std::string name = node->GetName();
    editor->Select(node, nullptr);
    node->ApplyManipulator();  // as on every mouse event while it is selected
    for (GfxModifier* gfx : node->modifiers) {
      editor->Select(node, gfx);
      gfx->ApplyManipulator();
    }
    editor->Select(nullptr, nullptr);
    const std::string now = scene.SaveSceneToText();
    if (now == original) continue;
    // Where the text first differs, and the scene back as it was for the next node.
    size_t at = 0;
    while (at < now.size() && at < original.size() && now[at] == original[at]) ++at;
    size_t from = at > 60 ? at - 60 : 0;
    ADD_FAILURE() << name << " changed:\n" << original.substr(from, 160) << "\n--- became ---\n" << now.substr(from, 160);
    ASSERT_EQ(editor->LoadSceneFile("Data/Scene.xml"), kSceneLoaded);
  }
  EXPECT_FALSE(editor->History().CanUndo());
}

TEST_F(EditorDemoTest, ACopyOfAnyNodeUndoesToTheExactBytes) {
  const std::string original = scene.SaveSceneToText();
  const int objects = scene.ObjectCount();
  int copied = 0;
  // One node of each type (each copy costs a scene rebuild per undo and redo).
  std::set<std::string> types;
  for (int i = 0; i < objects; ++i) {
    SceneNode* node = scene.ObjectAt(i);
    if (!types.insert(node->GetTypeInfo().TypeName()).second) continue;
    SCOPED_TRACE(node->GetName());
    editor->Select(node, nullptr);
    if (editor->Copy(true) == nullptr) continue;
    ++copied;
    ASSERT_EQ(scene.ObjectCount(), objects + 1);
    const std::string withCopy = scene.SaveSceneToText();
    ASSERT_TRUE(editor->Undo());
    ASSERT_TRUE(scene.SaveSceneToText() == original);
    ASSERT_TRUE(editor->Redo());
    ASSERT_TRUE(scene.SaveSceneToText() == withCopy);
    ASSERT_TRUE(editor->Undo());
  }
  EXPECT_GT(copied, 3);
}

TEST_F(EditorDemoTest, PlayingAndStoppingLeavesTheSceneAsItWas) {
  const std::string original = scene.SaveSceneToText();
  editor->StartPlaying();
  for (int frame = 0; frame < 300; ++frame) scene.Update(1.0f / 30);
  editor->StopPlaying();
  const std::string now = scene.SaveSceneToText();
  size_t at = 0;
  while (at < now.size() && at < original.size() && now[at] == original[at]) ++at;
  EXPECT_TRUE(now == original) << original.substr(at > 200 ? at - 200 : 0, 300) << "\n--- became ---\n"
                               << now.substr(at > 200 ? at - 200 : 0, 300);
}
}  // namespace
