// The editor's panel handler: once per frame, after the widget system has
// produced the frame's event, the selection's panel reads its controls and
// the control panel's and node editor's controls act, in a fixed order.
// Every completed GUI action that changed the scene becomes one undo step.
#include <cstdio>
#include <cstring>

#include "editor/editor_export_hook.h"
#include "editor/scene_editor.h"
#include "gui/dialogs.h"
#include "gui/gui_manager.h"
#include "gui/property_rollouts.h"
#include "scene/property_set.h"
#include "scene/type_registry.h"

namespace {
// A button's action: a left-button release or Enter on it.
bool Clicked(GuiManager& gui, const char* name) {
  return gui.IsEvent(name, kEventLeftUp) || gui.IsEvent(name, kEventEnter);
}

// Events that end a person's action (a press, an arrow step or a value
// still being dragged do not).
bool EndsAnAction(int code) {
  return code == kEventLeftUp || code == kEventRightUp || code == kEventEnter || code == kEventSelectionChanged ||
         code == kEventDropDownChosen || code == kEventDoubleClick || code == kEventTextConfirmed ||
         code == kEventDragEnded;
}
}  // namespace

void SceneEditor::HandlePanelEvents() {
  if (scene_.IsPlaying()) return;
  GuiManager& gui = gui_;
  bool edited = false;
  if (scene_.selectedGfx != nullptr) {
    scene_.selectedGfx->ReadPanel();
  } else if (SceneNode* node = scene_.selectedNode) {
    node->ReadPanel();
    if (PropertySet* set = node->GetTypeInfo().PropertySetOf(); set != nullptr && set->Owner() == node) {
      RolloutEdit edit = ReadWidgets(gui, *set);
      edited = edit.changed;
      // Values the gizmo, a command or an undo changed reach the rollouts.
      SyncValues(gui, *set);
    }
  }

  HandleTypeButtons();
  if (Clicked(gui, "IDCP_CopyNode")) Copy(true);
  if (Clicked(gui, "IDCP_DelNode")) DeleteSelected();
  struct ModeButton {
    const char* name;
    int mode;
  };
  for (const ModeButton& b : {ModeButton{"IDCP_Move", 1}, ModeButton{"IDCP_Rotate", 2}, ModeButton{"IDCP_Scale", 3}}) {
    if (Clicked(gui, b.name)) SetManipulatorMode(b.mode);
    // A right click on the button of the mode that is on opens its dialog.
    if (gui.IsEvent(b.name, kEventRightUp) && scene_.manipulatorMode == b.mode) OpenModeDialog();
    if (b.mode == 1) HandleMoveDialogEvents();
    if (b.mode == 2) HandleRotateDialogEvents();
    if (b.mode == 3) HandleScaleDialogEvents();
  }
  if (Clicked(gui, "IDCP_HidePanel")) gui.Show("IDD_NODEED", !gui.IsVisible("IDD_NODEED"));
  if (Clicked(gui, "IDCP_Additional")) scene_.showAllHelpers = !scene_.showAllHelpers;
  HandleNodeEditorEvents();
  HandleFileEvents();

  if (Clicked(gui, "IDNE_Active")) SetActiveOnStartUp(gui.GetState("IDNE_Active") != 0);
  if (Clicked(gui, "IDNE_Show")) SetShowOnStartUp(gui.GetState("IDNE_Show") != 0);

  // A transform dialog's or the colour picker's session is one step,
  // recorded by its Ok or Cancel (the picker changes its colour every frame).
  bool dialogOpen = gui.IsVisible("IDD_NODEMOVE") || gui.IsVisible("IDD_NODEROTATE") ||
                    gui.IsVisible("IDD_NODESCALE") || gui.ModalState() == 1;
  if (!dialogOpen && (edited || (gui.EventCode() != kEventNone && EndsAnAction(gui.EventCode())))) CommitEdit();
}

void SceneEditor::HandleTypeButtons() {
  if (gui_.EventCode() == kEventNone) return;
  for (const EditorTypeButton& button : typeButtons_)
    if (Clicked(gui_, button.button)) {
      CreateNodeFromType(button.typeName);
      return;
    }
}

void SceneEditor::HandleNodeEditorEvents() {
  GuiManager& gui = gui_;
  if (gui.IsEvent("IDNE_NAME", kEventEnter)) RenameSelected(gui.GetText("IDNE_NAME"));

  // The modifier combo: a choice from its list adds that modifier; a bare
  // selection change goes back to the first entry.
  if (gui.IsEvent("IDNE_GFXSel", kEventDropDownChosen)) {
    int chosen = gui.GetSelected("IDNE_GFXSel");
    if (chosen > 0) {
      std::string type = gui.GetItem("IDNE_GFXSel", chosen);
      if (AddModifier(type.c_str()) == nullptr) gui.SetSelected("IDNE_GFXSel", 0);
    }
  } else if (gui.IsEvent("IDNE_GFXSel", kEventSelectionChanged)) {
    gui.SetSelected("IDNE_GFXSel", 0);
  }
  if (Clicked(gui, "IDNE_GFXDel")) DeleteSelectedModifier();
  if (gui.IsEvent("IDNE_GFXLIST", kEventSelectionChanged) || gui.IsEvent("IDNE_GFXLIST", kEventLeftUp)) {
    SceneNode* node = scene_.selectedNode;
    int row = gui.GetSelected("IDNE_GFXLIST");
    if (node != nullptr && row >= 0) {
      int count = int(node->modifiers.size());
      GfxModifier* gfx = row < count ? node->modifiers[size_t(count - 1 - row)] : nullptr;
      if (gfx != scene_.selectedGfx) Select(node, gfx);
    }
  }
}

void SceneEditor::HandleFileEvents() {
  GuiManager& gui = gui_;
  if (Clicked(gui, "IDCP_New")) NewScene();
  if (Clicked(gui, "IDCP_Load")) LoadWithDialog();
  if (Clicked(gui, "IDCP_Save")) Save();
  if (Clicked(gui, "IDCP_SaveAs")) SaveAs();
  if (Clicked(gui, "IDCP_NodeList")) RefreshNodeList();

  // The tree: a node item chosen selects its node; moves and selections
  // bring the folders and the nodes' folder paths up to date.
  if (gui.IsEvent("IDNE_NLIST", kEventSelectionChanged) || gui.IsEvent("IDNE_NLIST", kEventDragEnded)) {
    CollectFolders();
    if (TreeListWidget* tree = gui.Tree("IDNE_NLIST"); tree != nullptr && gui.IsEvent("IDNE_NLIST", kEventSelectionChanged)) {
      std::string text, folder;
      int data = -1;
      if (tree->GetTreeSelection(text, folder, data) && data >= 0)
        if (SceneNode* node = NodeOfItem(data); node != nullptr && node != scene_.selectedNode) Select(node, nullptr);
    }
  }
  if (Clicked(gui, "IDNE_NewFolder")) NewFolder();
  if (Clicked(gui, "IDNE_RenameFolder") || gui.IsEvent("IDNE_NLIST", kEventDoubleClick)) OpenRenameFolder();
  if (gui.IsEvent("IDD_EditBoxWin", kEventTextConfirmed)) RenameSelectedFolder(folderNameBuffer_);
  if (Clicked(gui, "IDNE_DeleteFolder")) DeleteFolder();

  if (Clicked(gui, "IDCP_Start")) StartPlaying();
  if (Clicked(gui, "IDCP_Export")) {
    std::string name, folder;
    if (ChooseFile(name, folder, "SaverData\\", "*.ini")) EditorExportSaver(scene_, folder + name, nullptr);
  }
  if (Clicked(gui, "IDCP_ExportData")) EditorExportData(scene_, nullptr);
}
