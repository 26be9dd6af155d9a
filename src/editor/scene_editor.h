// The scene editor's state and operations over a Scene and its GUI: the
// selection, node creation from the type buttons, copy, delete, modifiers,
// folders and the node list, the exact transform dialogs, play mode, scene
// files, undo and redo, and the three per-frame entry points the shell calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene.h"

class GuiManager;
class TransformGizmo;  // editor/transform_gizmo.h
class EditorHistory;   // editor/editor_history.h
struct InputState;

// One type button of the control panel: its control name and the node type
// it creates, in registry order.
struct EditorTypeButton {
  char button[32] = {};
  char typeName[64] = {};
};

// How the panels are laid out and where the type panels' GUI files are read.
struct EditorLayout {
  float panelWidth = 1024;   // the control panel's width (the device width in full screen)
  float screenHeight = 768;  // the node editor stretches to this
  std::string dataRoot;      // holds "Data/Editor/Node GUI/..."; "" for the working folder
};

class SceneEditor {
 public:
  // Both outlive the editor. The editor takes the scene's editor state
  // (selection, folders, manipulator mode, pick list) as its own.
  SceneEditor(Scene& scene, GuiManager& gui);
  ~SceneEditor();
  SceneEditor(const SceneEditor&) = delete;
  SceneEditor& operator=(const SceneEditor&) = delete;

  // [SECTION] Set-up
  // Loads every node and modifier type's GUI file into "IDNE_NodeED", builds
  // the PropertySets' rollouts, makes the type buttons and lays out the
  // panels. The control panel, node editor and dialog windows must already
  // be loaded (the shell loads their description files). Starts the undo
  // history from the scene as it is.
  void Initialise(const EditorLayout& layout);
  // Only the type buttons (Initialise calls it); tests without panel files use it.
  void BuildTypeButtons();
  void Layout(const EditorLayout& layout);
  const std::vector<EditorTypeButton>& TypeButtons() const { return typeButtons_; }

  Scene& GetScene() { return scene_; }
  GuiManager& Gui() { return gui_; }
  TransformGizmo& Gizmo() { return *gizmo_; }
  EditorHistory& History() { return *history_; }

  // [SECTION] Selection
  // Also used with nulls to deselect. Stores a non-empty name box into the
  // node being left.
  void Select(SceneNode* node, GfxModifier* gfx);
  SceneNode* SelectedNode() const { return scene_.selectedNode; }
  GfxModifier* SelectedGfx() const { return scene_.selectedGfx; }
  void ClearPickList();

  // [SECTION] Nodes and modifiers (each records one undo step when it changed the scene)
  // A node of the type, 7 units in front of the view, named "<type>_<n>",
  // appended and selected; null for an unknown type.
  SceneNode* CreateNodeFromType(const char* typeName);
  // Copies the selected node (objects only, types that CanCopy); with
  // selectMove (the button) the manipulator switches to move and the copy is
  // an undo step; without (the drag copy) the drag's end records copy and
  // move as one step. Null when nothing was copied.
  SceneNode* Copy(bool selectMove);
  // Deletes the selected node; false when there was none in a list.
  bool DeleteSelected();
  // The name box's Enter: the selected node takes the text, even an empty one.
  bool RenameSelected(const char* name);
  // Adds a modifier of the type to the selected node and selects it; null
  // when not allowed, or when a second of a type that allows one only.
  GfxModifier* AddModifier(const char* gfxTypeName);
  bool DeleteSelectedModifier();
  // The "IDNE_Active" and "IDNE_Show" boxes.
  void SetActiveOnStartUp(bool on);
  void SetShowOnStartUp(bool on);

  // [SECTION] Node list and folders
  void RefreshNodeList();
  // Reads the tree back: every folder into the scene's folders, every node's
  // treePath from the folder that holds its item.
  void CollectFolders();
  // "folder<n>" under the selected folder (or at the top); its path.
  std::string NewFolder();
  // Opens the edit-box window for the selected folder; false when none.
  bool OpenRenameFolder();
  // Renames the selected folder's last component and collects folders.
  bool RenameSelectedFolder(const char* newName);
  // Deletes the selected folder with its nodes, or the selected node item.
  void DeleteFolder();
  // The node an item of "IDNE_NLIST" stands for (its item data); null when stale.
  SceneNode* NodeOfItem(int data) const;

  // [SECTION] Manipulator and the exact transform dialogs
  // 1 move, 2 rotate, 3 scale: the mode buttons' states and the gizmo's mode.
  void SetManipulatorMode(int mode);
  void OpenMoveDialog();
  void OpenRotateDialog();
  void OpenScaleDialog();
  // The dialog matching the current mode (F11, right click on its button).
  void OpenModeDialog();

  // [SECTION] Play mode
  // Ends the selection's test run or flight first.
  void StartPlaying();
  // Back to editing, with the scene as it was when playing started (play
  // moves and turns nodes; none of that is an edit).
  void StopPlaying();

  // [SECTION] Scene files
  // "IDCP_New": an empty scene.
  void NewScene();
  // Deselects, clears and loads; the result of Scene::LoadScene. The file
  // becomes the current scene file; the history starts again from it.
  int LoadSceneFile(const char* path);
  // Writes atomically; 0 on success, else non-zero with error set.
  int SaveSceneFile(const char* path, std::string* error = nullptr);
  // The file the scene was last loaded from or saved to ("" when none).
  const std::string& CurrentFile() const { return currentFile_; }
  // The dialogs of "IDCP_Load", "IDCP_Save" and "IDCP_SaveAs"; false when
  // cancelled or failed.
  bool LoadWithDialog();
  bool Save();
  bool SaveAs();

  // [SECTION] Undo and redo
  // Records one undo step when the scene differs from the last recorded
  // state; the operations above call it, the mouse calls it when a drag or a
  // type's own mouse edit ends. Nothing while playing.
  void CommitEdit();
  bool Undo();
  bool Redo();

  // [SECTION] Per-frame entry points (the shell calls them)
  // Every mouse event: gizmo, manipulators, picking, drag copy (editor_mouse.cpp).
  // relX, relY: the relative motion the mouse reported for this event.
  void HandleEditorMouse(const InputState& input, int relX, int relY);
  // Every frame: shortcuts, play mode keys, the selection's own keys.
  void HandleEditorKeys(const InputState& input);
  // Every frame after the GUI's Update: the frame's widget event.
  void HandlePanelEvents();

  // [SECTION] State the view shares (picking, drag copy)
  bool dragCopy = false;
  float lastPickX = -1, lastPickY = -1;  // fractions of the view; -1 before the first pick
  bool leftWasDown = false;  // the left button at the previous mouse event
  bool pressInView = false;  // the left button went down over the view, not a panel
  // Set by the shell's "IDCP_Quit"; the editor never quits itself.
  bool quitRequested = false;
  // Asks for a scene file to load (save false) or to save to (save true);
  // false when cancelled. Defaults to the platform's dialogs; tests replace it.
  std::function<bool(bool save, std::string& path)> chooseSceneFile;
  // Left Ctrl + J: the shell's cube map capture from the view ("cubemap.dds");
  // without one the key is logged as not available.
  std::function<void()> captureCubeMap;

 private:
  // Ends a test run or flight of the selected node or modifier, putting back
  // what it moved, before the scene is saved or played.
  void EndSelectionPreview();
  // The undo values of the three dialogs, for Cancel.
  struct DialogBackup {
    float position[3] = {0, 0, 0};
    Matrix4 rotation = kIdentityMatrix;
    float scale[3] = {1, 1, 1};
  };

  // The selected modifier's or node's own keys, one undo step when they
  // changed the scene (editor_keys.cpp).
  void HandleSelectionKeys(const InputState& input);
  // Panel events, by group (panel_events.cpp).
  void HandleTypeButtons();
  void HandleNodeEditorEvents();
  void HandleFileEvents();
  void HandleMoveDialogEvents();
  void HandleRotateDialogEvents();
  void HandleScaleDialogEvents();
  void WriteMoveFields();
  void WriteRotateFields();
  void WriteScaleFields();
  void ApplyGizmoToSelection();
  // A name "<base>_<n>" not used in list (case counts), n counting up from start.
  static std::string DistinctName(const std::vector<SceneNode*>& list, const char* base, int start);
  std::vector<SceneNode*> ObjectList() const;
  std::vector<SceneNode*> ControllerList() const;
  void FillModifierLists(GfxModifier* gfx);
  void SelectListItem(SceneNode* node);
  void ResetHistory();

  Scene& scene_;
  GuiManager& gui_;
  std::unique_ptr<TransformGizmo> gizmo_;
  std::unique_ptr<EditorHistory> history_;
  std::vector<EditorTypeButton> typeButtons_;
  std::vector<SceneNode*> listNodes_;  // item data - 1 of "IDNE_NLIST"
  DialogBackup backup_;
  std::string currentFile_;
  std::string playStartText_;  // the scene as it was when playing started
  char folderNameBuffer_[256] = {};  // the edit-box window's answer
  std::string renamingFolder_;       // the folder the edit-box window renames
};
