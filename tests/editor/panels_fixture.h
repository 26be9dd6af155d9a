// The editor over its staged panel files with the type panels' controls
// handed to the scene, as the shell hands them: for the tests of the type
// panels of cameras, models, lights and the other view and logic types.
// Events are raised on a control and the editor's panel handler runs as a
// frame would, so every edit also reaches the undo history.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "editor/editor_history.h"
#include "editor/editor_shell.h"
#include "editor/editor_keys.h"
#include "editor/scene_editor.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "gui/gui_panel_controls.h"
#include "nodes/all_types.h"
#include "platform/input_devices.h"
#include "scene/property_set.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

class TypePanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = KETRA_EDITOR_DATA_DIR;
    gui.Init(GuiDataPath(root, "Data\\GUI\\skin.xml").c_str(), (root + "/").c_str());
    std::string errors, warnings;
    ASSERT_TRUE(LoadEditorWindows(gui, root, errors, warnings)) << errors;
    services.services.panels = &controls;
    scene.Initialise();
    editor = std::make_unique<SceneEditor>(scene, gui);
    EditorLayout layout;
    layout.dataRoot = root;
    editor->Initialise(layout);
  }

  // A node of the type made with its button, its properties then read from
  // the text of a "Properties" element as a scene file gives them, and
  // selected again so its panel shows what was loaded.
  SceneNode* Make(const char* type, const char* properties = nullptr) {
    SceneNode* node = editor->CreateNodeFromType(type);
    EXPECT_NE(node, nullptr) << type;
    if (node == nullptr) return nullptr;
    if (properties != nullptr) {
      TiXmlDocument doc;
      doc.Parse((std::string("<Properties>") + properties + "</Properties>").c_str());
      EXPECT_NE(doc.RootElement(), nullptr) << properties;
      if (const TiXmlElement* element = doc.RootElement()) {
        // As the scene file loader reads a node: the declared values, then the type's own.
        if (PropertySet* set = node->GetTypeInfo().PropertySetOf()) {
          set->DeclareOnce();
          set->Bind(node);
          set->BindAll();
          set->LoadValues(*element);
        }
        node->LoadProperties(*element);
      }
      editor->Select(nullptr, nullptr);
      editor->Select(node, nullptr);
      editor->CommitEdit();
    }
    return node;
  }

  // The next frame's event is the control's; then the panel handler.
  void Fire(const char* control, int code) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    Widget* w = gui.FindWidget(control);
    ASSERT_NE(w, nullptr) << control;
    gui.Notify(w, code);
    editor->HandlePanelEvents();
  }
  void Click(const char* control) { Fire(control, kEventLeftUp); }
  // Typed into a box and confirmed with Enter.
  void Type(const char* box, const char* text) {
    gui.SetText(box, text);
    Fire(box, kEventEnter);
  }
  void Undo() {
    InputState undo;
    undo.held[kKeyLeftCtrl] = true;
    undo.Press(kEditorKeyZ);
    editor->HandleEditorKeys(undo);
  }

  DevicelessServices services;
  Scene scene{ProgramTypes(), services};
  GuiManager gui{nullptr, nullptr};
  GuiPanelControls controls{gui};
  std::unique_ptr<SceneEditor> editor;
  uint32_t timeMs = 10000;
};
