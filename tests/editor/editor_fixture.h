// A scene editor over the program's types, a deviceless scene and a real
// GuiManager holding the panels' controls by their names (built here with
// the builders, so the operations are tested apart from the panel files),
// with helpers that raise a control's event and run the panel handler as a
// frame would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_history.h"
#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "nodes/all_types.h"
#include "platform/input_devices.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui.Init((std::string(KETRA_TEST_DATA) + "/gui/test_skin.xml").c_str(), KETRA_TEST_DATA "/gui/");
    BuildPanels();
    scene.Initialise();
    editor = std::make_unique<SceneEditor>(scene, gui);
    editor->BuildTypeButtons();
    editor->RefreshNodeList();
    editor->History().Reset(scene);
  }

  void BuildPanels() {
    gui.CreateWindow("IDD_ControlPanel", 0, 0, 1024, 80);
    gui.CreateTabControl("IDD_ControlPanel", "IDCP_TypePanel", 0, 0, 700, 60);
    for (const char* b : {"IDCP_CopyNode", "IDCP_DelNode", "IDCP_Move", "IDCP_Rotate", "IDCP_Scale",
                          "IDCP_HidePanel", "IDCP_Additional", "IDCP_New", "IDCP_Load", "IDCP_Save", "IDCP_SaveAs",
                          "IDCP_NodeList", "IDCP_Start", "IDCP_Export", "IDCP_ExportData", "IDCP_Quit"})
      gui.CreateButton("IDD_ControlPanel", b, 0, 0, 40, 20);
    gui.CreateWindow("IDD_NODEED", 760, 80, 264, 688);
    gui.CreatePanel("IDD_NODEED", "IDNE_Panel", 0, 0, 250, 600);
    gui.CreatePanel("IDNE_Panel", "IDNE_RCL", 0, 300, 250, 200);
    gui.CreatePanel("IDNE_RCL", "IDNE_NodeED", 0, 0, 250, 200);
    gui.CreateTreeList("IDNE_Panel", "IDNE_NLIST", 0, 0, 250, 150);
    gui.CreateEditBox("IDNE_Panel", "IDNE_NAME", 0, 160, 200, 20);
    gui.CreateCheckBox("IDNE_Panel", "IDNE_Active", 0, 185, 20, 20);
    gui.CreateCheckBox("IDNE_Panel", "IDNE_Show", 30, 185, 20, 20);
    gui.CreateComboBox("IDNE_Panel", "IDNE_GFXSel", 0, 210, 200, 20);
    gui.CreateListBox("IDNE_Panel", "IDNE_GFXLIST", 0, 235, 200, 60);
    for (const char* b : {"IDNE_GFXDel", "IDNE_NewFolder", "IDNE_RenameFolder", "IDNE_DeleteFolder"})
      gui.CreateButton("IDNE_Panel", b, 0, 0, 40, 20);
    struct Dialog {
      const char* window;
      const char* prefix;
    };
    for (const Dialog& d : {Dialog{"IDD_NODEMOVE", "IDNDM_"}, Dialog{"IDD_NODEROTATE", "IDNDR_"},
                            Dialog{"IDD_NODESCALE", "IDNDS_"}}) {
      gui.CreateWindow(d.window, 300, 300, 300, 120);
      gui.Show(d.window, false);
      for (const char* f : {"pX", "pY", "pZ", "oX", "oY", "oZ"})
        gui.CreateEditBox(d.window, (std::string(d.prefix) + f).c_str(), 0, 0, 60, 20);
      for (const char* b : {"Ok", "Cancel"}) gui.CreateButton(d.window, (std::string(d.prefix) + b).c_str(), 0, 0, 40, 20);
    }
  }

  // The next frame's event is the control's event: the GUI's frame (no
  // input), then the event, then the panel handler.
  void Fire(const char* control, int code) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    Widget* w = gui.FindWidget(control);
    ASSERT_NE(w, nullptr) << control;
    gui.Notify(w, code);
    editor->HandlePanelEvents();
  }
  void Click(const char* control) { Fire(control, kEventLeftUp); }
  // A real left click in the middle of a control: a frame with the button
  // down, a frame with it up, then the panel handler.
  void MouseClick(const char* control) {
    Widget* w = gui.FindWidget(control);
    ASSERT_NE(w, nullptr) << control;
    GuiRect r = w->AbsoluteRect();
    InputState input;
    input.pointerX = (r.x1 + r.x2) / 2 / 1024.f, input.pointerY = (r.y1 + r.y2) / 2 / 768.f;
    input.pointerPixelX = int((r.x1 + r.x2) / 2), input.pointerPixelY = int((r.y1 + r.y2) / 2);
    input.buttons[0] = true;
    gui.Update(input, true, timeMs += 40);
    input.buttons[0] = false;
    gui.Update(input, true, timeMs += 40);
    editor->HandlePanelEvents();
  }
  // Types text into an edit box and presses Enter in it.
  void Enter(const char* control, const char* text) {
    gui.SetText(control, text);
    Fire(control, kEventEnter);
  }
  // One frame of keys: each scan code pressed, with the keys in held down.
  void Keys(std::initializer_list<uint8_t> presses, std::initializer_list<int> held = {}) {
    InputState input;
    for (int h : held) input.held[h] = true;
    for (uint8_t p : presses) input.Press(p);
    editor->HandleEditorKeys(input);
  }

  std::vector<std::string> ObjectNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < scene.ObjectCount(); ++i) names.push_back(scene.ObjectAt(i)->GetName());
    return names;
  }
  std::vector<std::string> Items(const char* list) {
    std::vector<std::string> items;
    for (int i = 0; i < gui.GetItemCount(list); ++i) items.push_back(gui.GetItem(list, i));
    return items;
  }
  // Clicks the tree's row of a folder (path, "\\" or "/" between names) or,
  // with item, of that item in the folder, as a person would; the panel
  // handler then sees the tree's event. False when the row is not shown.
  bool ClickTreeRow(const std::string& path, const char* item = nullptr) {
    TreeListWidget* tree = gui.Tree("IDNE_NLIST");
    TreeListWidget::Folder* folder = tree->FindFolder(path.c_str());
    if (folder == nullptr && !path.empty()) return false;
    const auto& rows = tree->Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      const TreeListWidget::Row& row = rows[r];
      bool match = item == nullptr ? (row.item < 0 && row.folder == folder)
                                   : (row.item >= 0 && (folder == nullptr ? row.folder == &tree->Root() : row.folder == folder) &&
                                      row.folder->items[size_t(row.item)].text == item);
      if (!match) continue;
      float ax, ay;
      tree->GetAbsolutePosition(ax, ay);
      float y = ay + tree->InsetTop() + float(r) * tree->RowHeight() + 1;
      float x = ax + tree->InsetLeft() + float(row.folder->depth) * 12 + 20;
      InputState none;
      gui.Update(none, true, timeMs += 40);
      tree->OnLeftDown(x, y);
      editor->HandlePanelEvents();
      return true;
    }
    return false;
  }
  SceneNode* Create(const char* type) { return editor->CreateNodeFromType(type); }
  std::string Text() { return scene.SaveSceneToText(); }

  DevicelessServices services;
  Scene scene{ProgramTypes(), services};
  GuiManager gui{nullptr, nullptr};
  std::unique_ptr<SceneEditor> editor;
  uint32_t timeMs = 10000;
};
