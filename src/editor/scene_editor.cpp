// The scene editor's state and operations: selection, node creation, copy,
// delete, modifiers, the node list and its folders, play mode, scene files
// and the undo history (the panel events, dialogs and keys have files of
// their own).
#include "editor/scene_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/fixed_text.h"
#include "editor/editor_history.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "gui/property_rollouts.h"
#include "editor/scene_file_dialog.h"
#include "log/log.h"
#include "scene/property_set.h"
#include "scene/type_registry.h"

namespace {
// The folder separator of scene files; the tree list also accepts "\".
std::string SlashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool SamePath(const std::string& a, const std::string& b) {
  return EqualsNoCase(SlashPath(a).c_str(), SlashPath(b).c_str());
}

void CopyName(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text != nullptr ? text : "");
}
}  // namespace

SceneEditor::SceneEditor(Scene& scene, GuiManager& gui)
    : scene_(scene), gui_(gui), gizmo_(std::make_unique<TransformGizmo>()),
      history_(std::make_unique<EditorHistory>()) {
  history_->Reset(scene_);
}

SceneEditor::~SceneEditor() = default;

// [SECTION] Set-up

void SceneEditor::Initialise(const EditorLayout& layout) {
  TypePanelsResult panels = LoadTypePanels(gui_, scene_.Registry(), layout.dataRoot, "IDNE_NodeED");
  for (const std::string& problem : panels.problems) TheLog().Write("%s", problem.c_str());
  BuildTypeButtons();
  Layout(layout);
  SetManipulatorMode(scene_.manipulatorMode);
  Select(nullptr, nullptr);
  RefreshNodeList();
  ResetHistory();
}

void SceneEditor::BuildTypeButtons() {
  typeButtons_.clear();
  const TypeRegistry& types = scene_.Registry();
  for (int t = 0; t < types.NodeTypeCount(); ++t) {
    const NodeTypeInfo* type = types.NodeTypeAt(t);
    // The tab sheet of the type's group, made when it is the group's first type.
    Widget* tabs = gui_.FindWidget("IDCP_TypePanel");
    std::string sheet;
    if (tabs != nullptr) {
      for (int i = 0; i < tabs->GetChildCount(); ++i) {
        Widget* child = tabs->ChildAt(i);
        if (std::strcmp(child->TypeName(), "TabSheet") == 0 && std::strcmp(child->GetText(), type->PanelGroup()) == 0)
          sheet = child->GetName();
      }
      if (sheet.empty()) {
        int sheets = 0;
        for (int i = 0; i < tabs->GetChildCount(); ++i)
          if (std::strcmp(tabs->ChildAt(i)->TypeName(), "TabSheet") == 0) ++sheets;
        char name[32];
        std::snprintf(name, sizeof(name), "NDPTabSheet%i", sheets);
        if (gui_.CreateTabSheet("IDCP_TypePanel", name, 0, 0, 0, 0) != nullptr) {
          gui_.SetText(name, type->PanelGroup());
          sheet = name;
        }
      }
    }
    EditorTypeButton button;
    std::snprintf(button.button, sizeof(button.button), "NDP_Button%i", int(typeButtons_.size()));
    CopyName(button.typeName, sizeof(button.typeName), type->TypeName());
    if (!sheet.empty()) {
      // Counted with the new button among the sheet's children: the first sits at 10.
      float x = float(gui_.GetChildCount(sheet.c_str())) * 80 + 10;
      if (gui_.CreateButton(sheet.c_str(), button.button, x, 4, 75, 26) != nullptr)
        gui_.SetText(button.button, type->ButtonCaption());
    }
    typeButtons_.push_back(button);
  }
}

void SceneEditor::Layout(const EditorLayout& layout) {
  float width = layout.panelWidth;
  gui_.SetWidth("IDD_ControlPanel", width);
  gui_.SetX("IDCP_Quit", width - 45 - gui_.GetWidth("IDCP_Quit"));
  // The node editor hangs at the right edge below the control panel.
  float editorWidth = gui_.GetWidth("IDD_NODEED");
  float top = gui_.GetY("IDD_NODEED");
  gui_.SetX("IDD_NODEED", width - editorWidth);
  gui_.SetHeight("IDD_NODEED", layout.screenHeight - top);
  for (const char* name : {"IDNE_Panel", "IDNE_RCL", "IDNE_NLIST"}) {
    Widget* w = gui_.FindWidget(name);
    if (w == nullptr || w->GetParent() == nullptr) continue;
    float parentHeight = w->GetParent()->GetHeight() - w->GetParent()->InsetTop() - w->GetParent()->InsetBottom();
    gui_.SetHeight(name, std::max(0.f, parentHeight - 35 - w->GetY()));
  }
  // Every type dialog fills the room over "IDNE_RCL" down to 35 above the panel's bottom.
  float rclY = gui_.GetY("IDNE_RCL"), rclW = gui_.GetWidth("IDNE_RCL");
  float panelBottom = gui_.GetHeight("IDNE_Panel");
  const TypeRegistry& types = scene_.Registry();
  auto place = [&](const char* dialog) {
    if (dialog == nullptr || dialog[0] == '\0') return;
    gui_.SetWidth(dialog, rclW);
    gui_.SetY(dialog, rclY);
    gui_.SetHeight(dialog, std::max(0.f, panelBottom - 35 - rclY));
  };
  for (int t = 0; t < types.NodeTypeCount(); ++t) place(types.NodeTypeAt(t)->DialogName());
  for (int t = 0; t < types.GfxTypeCount(); ++t) place(types.GfxTypeAt(t)->DialogName());
}

// [SECTION] Selection

void SceneEditor::ClearPickList() {
  scene_.pickCount = 0;
  scene_.pickCursor = -1;
}

void SceneEditor::FillModifierLists(GfxModifier* gfx) {
  SceneNode* node = scene_.selectedNode;
  const char* nodeType = node->GetTypeInfo().TypeName();
  const TypeRegistry& types = scene_.Registry();
  gui_.AddItem("IDNE_GFXSel", "Modificators");
  for (int t = 0; t < types.GfxTypeCount(); ++t)
    if (types.GfxAllowedOn(nodeType, types.GfxTypeAt(t)->TypeName()))
      gui_.AddItem("IDNE_GFXSel", types.GfxTypeAt(t)->TypeName());
  gui_.SetSelected("IDNE_GFXSel", 0);
  int count = int(node->modifiers.size());
  int chosen = count;  // the node's own entry
  for (int i = count - 1; i >= 0; --i) {
    gui_.AddItem("IDNE_GFXLIST", node->modifiers[size_t(i)]->GetTypeInfo().TypeName());
    if (node->modifiers[size_t(i)] == gfx) chosen = count - 1 - i;
  }
  gui_.AddItem("IDNE_GFXLIST", nodeType);
  gui_.SetSelected("IDNE_GFXLIST", chosen);
}

void SceneEditor::Select(SceneNode* node, GfxModifier* gfx) {
  TransformGizmo& gizmo = *gizmo_;
  if (SceneNode* old = scene_.selectedNode) {
    // A name typed but not confirmed is kept; an empty box never erases one.
    const char* typed = gui_.GetText("IDNE_NAME");
    if (typed != nullptr && typed[0] != '\0') old->SetName(typed);
    old->SetSelected(false);
    old->ShowPanel(false);
    old->SetManipulator(nullptr);
    gui_.Show(old->GetTypeInfo().DialogName(), false);
    gizmo.lockCount = 0;
  }
  if (GfxModifier* oldGfx = scene_.selectedGfx) {
    oldGfx->SetSelected(false);
    oldGfx->ShowPanel(false);
    oldGfx->SetManipulator(nullptr);
    gui_.Show(oldGfx->GetTypeInfo().DialogName(), false);
  }

  scene_.selectedNode = node;
  scene_.selectedGfx = node != nullptr ? gfx : nullptr;
  gfx = scene_.selectedGfx;
  gui_.ClearItems("IDNE_GFXSel");
  gui_.ClearItems("IDNE_GFXLIST");

  if (node != nullptr) {
    PropertySet* set = node->GetTypeInfo().PropertySetOf();
    if (set != nullptr) {
      set->Bind(node);
      set->BindAll();
    }
    FillModifierLists(gfx);
    gizmo.enabled = true;
    node->SetManipulator(&gizmo);
    if (gfx != nullptr) {
      gui_.Show(gfx->GetTypeInfo().DialogName(), true);
      gfx->ShowPanel(true);
      gfx->SetSelected(true);
      gfx->SetManipulator(&gizmo);
      gfx->PlaceManipulator();
    } else {
      gui_.Show(node->GetTypeInfo().DialogName(), true);
      node->ShowPanel(true);
      node->SetSelected(true);
      node->SetManipulator(&gizmo);
      if (node->movable)
        node->PlaceManipulator();
      else
        gizmo.enabled = false;
      if (set != nullptr) ShowValues(gui_, *set);
    }
  }

  gui_.SetText("IDNE_NAME", node != nullptr ? node->GetName() : "");
  gui_.SetState("IDNE_Active", node != nullptr && node->activeOnStartUp ? 1 : 0);
  gui_.SetState("IDNE_Show", node != nullptr && node->showOnStartUp ? 1 : 0);
  SelectListItem(node);
}

void SceneEditor::SelectListItem(SceneNode* node) {
  // The tree has no "select nothing": on deselection its highlight stays
  // where it was (a refresh clears it), which the folder commands read as
  // before.
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  if (tree != nullptr && node != nullptr) tree->SelectTreeItem(node->GetName(), node->GetTreePath());
}

// [SECTION] Nodes and modifiers

std::vector<SceneNode*> SceneEditor::ObjectList() const {
  std::vector<SceneNode*> list;
  for (int i = 0; i < scene_.ObjectCount(); ++i) list.push_back(scene_.ObjectAt(i));
  return list;
}

std::vector<SceneNode*> SceneEditor::ControllerList() const {
  std::vector<SceneNode*> list;
  for (int i = 0; i < scene_.ControllerCount(); ++i) list.push_back(scene_.ControllerAt(i));
  return list;
}

std::string SceneEditor::DistinctName(const std::vector<SceneNode*>& list, const char* base, int start) {
  char name[kNodeNameSize * 2];
  for (int n = start;; ++n) {
    std::snprintf(name, sizeof(name), "%s_%i", base, n);
    name[kNodeNameSize - 1] = '\0';  // what a node can hold
    bool taken = false;
    for (const SceneNode* node : list)
      if (std::strcmp(node->GetName(), name) == 0) taken = true;
    if (!taken) return name;
  }
}

SceneNode* SceneEditor::CreateNodeFromType(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  ClearPickList();
  SceneNode* node = scene_.CreateNode(typeName);
  if (node == nullptr) return nullptr;
  node->LoadResources();
  node->transformDirty = 2;
  const Viewpoint& view = scene_.View();
  float a = view.alpha * kDegreesToRadians, b = view.betta * kDegreesToRadians;
  node->SetPosition(view.xc + 7 * std::cos(b) * std::cos(a), view.yc + 7 * std::sin(b),
                    view.zc + 7 * std::cos(b) * std::sin(a));
  bool controller = node->GetTypeInfo().IsController();
  std::string name = DistinctName(controller ? ControllerList() : ObjectList(), typeName, scene_.ObjectCount());
  node->SetName(name.c_str());
  scene_.AddNode(node);
  Select(node, nullptr);
  RefreshNodeList();
  CommitEdit();
  return node;
}

SceneNode* SceneEditor::Copy(bool selectMove) {
  SceneNode* source = scene_.selectedNode;
  if (source == nullptr) return nullptr;
  std::vector<SceneNode*> objects = ObjectList();
  if (std::find(objects.begin(), objects.end(), source) == objects.end()) return nullptr;
  const NodeTypeInfo& type = source->GetTypeInfo();
  if (!type.CanCopy()) return nullptr;
  ClearPickList();
  // The name box may hold a name typed but not confirmed: the source keeps
  // it (as it would on deselection) before its name is copied.
  const char* typed = gui_.GetText("IDNE_NAME");
  if (typed != nullptr && typed[0] != '\0') source->SetName(typed);
  SceneNode* copy = type.Clone(*source);
  if (copy == nullptr) return nullptr;
  copy->LoadResources();
  std::string name = DistinctName(objects, source->GetName(), scene_.ObjectCount());
  copy->SetName(name.c_str());
  scene_.AddObject(copy);
  Select(copy, nullptr);
  if (selectMove) SetManipulatorMode(1);
  RefreshNodeList();
  if (selectMove) CommitEdit();
  return copy;
}

bool SceneEditor::DeleteSelected() {
  SceneNode* node = scene_.selectedNode;
  if (node == nullptr) return false;
  std::vector<SceneNode*> list = node->GetTypeInfo().IsController() ? ControllerList() : ObjectList();
  if (std::find(list.begin(), list.end(), node) == list.end()) return false;
  ClearPickList();
  // The name box belongs to the node going away: nothing to keep from it.
  gui_.SetText("IDNE_NAME", "");
  Select(nullptr, nullptr);
  scene_.DeleteNode(node);  // modifiers' Release, the node's Release, destruction
  RefreshNodeList();
  CommitEdit();
  return true;
}

bool SceneEditor::RenameSelected(const char* name) {
  SceneNode* node = scene_.selectedNode;
  if (node == nullptr) return false;
  node->SetName(name != nullptr ? name : "");
  RefreshNodeList();
  CommitEdit();
  return true;
}

GfxModifier* SceneEditor::AddModifier(const char* gfxTypeName) {
  SceneNode* node = scene_.selectedNode;
  if (node == nullptr || gfxTypeName == nullptr) return nullptr;
  const TypeRegistry& types = scene_.Registry();
  if (!types.GfxAllowedOn(node->GetTypeInfo().TypeName(), gfxTypeName)) return nullptr;
  const GfxTypeInfo* type = types.FindGfxType(gfxTypeName);
  if (!type->AllowsSeveral())
    for (const GfxModifier* gfx : node->modifiers)
      if (std::strcmp(gfx->GetTypeInfo().TypeName(), gfxTypeName) == 0) return nullptr;
  GfxModifier* gfx = types.CreateGfx(gfxTypeName);
  if (gfx == nullptr) return nullptr;
  gfx->Attach(*node);
  if (gfx->owner == nullptr) gfx->owner = node;
  node->modifiers.push_back(gfx);
  Select(node, gfx);
  CommitEdit();
  return gfx;
}

bool SceneEditor::DeleteSelectedModifier() {
  SceneNode* node = scene_.selectedNode;
  GfxModifier* gfx = scene_.selectedGfx;
  if (node == nullptr || gfx == nullptr) return false;
  gfx->ShowPanel(false);
  gfx->SetSelected(false);
  gfx->SetManipulator(nullptr);
  gui_.Show(gfx->GetTypeInfo().DialogName(), false);
  scene_.selectedGfx = nullptr;
  gfx->Release();
  scene_.Queue().UnregisterAll(gfx);
  std::erase(node->modifiers, gfx);
  delete gfx;
  Select(node, nullptr);
  CommitEdit();
  return true;
}

void SceneEditor::SetActiveOnStartUp(bool on) {
  if (SceneNode* node = scene_.selectedNode) {
    node->activeOnStartUp = on;
    CommitEdit();
  } else {
    gui_.SetState("IDNE_Active", 0);
  }
}

void SceneEditor::SetShowOnStartUp(bool on) {
  if (SceneNode* node = scene_.selectedNode) {
    node->showOnStartUp = on;
    CommitEdit();
  } else {
    gui_.SetState("IDNE_Show", 0);
  }
}

// [SECTION] Node list and folders

void SceneEditor::RefreshNodeList() {
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  listNodes_.clear();
  if (tree == nullptr) return;
  tree->ClearTree();
  for (const SceneFolder& folder : scene_.folders) {
    tree->AddFolder(folder.path);
    tree->SetFolderOpen(folder.path, folder.open != 0);
  }
  for (const std::vector<SceneNode*>& list : {ControllerList(), ObjectList()})
    for (SceneNode* node : list) {
      tree->AddTreeItem(node->GetTreePath(), node->GetName(), int(listNodes_.size()));
      listNodes_.push_back(node);
    }
  SelectListItem(scene_.selectedNode);
}

SceneNode* SceneEditor::NodeOfItem(int data) const {
  if (data < 0 || data >= int(listNodes_.size())) return nullptr;
  SceneNode* node = listNodes_[size_t(data)];
  // Only a node the scene still holds (the list may lag behind a deletion).
  for (int i = 0; i < scene_.ObjectCount(); ++i)
    if (scene_.ObjectAt(i) == node) return node;
  for (int i = 0; i < scene_.ControllerCount(); ++i)
    if (scene_.ControllerAt(i) == node) return node;
  return nullptr;
}

void SceneEditor::CollectFolders() {
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  if (tree == nullptr) return;
  // Every folder of the tree, depth first in the tree's order.
  std::vector<std::pair<std::string, int>> found;
  std::vector<const TreeListWidget::Folder*> stack;
  for (size_t i = tree->Root().folders.size(); i-- > 0;) stack.push_back(tree->Root().folders[i]);
  while (!stack.empty()) {
    const TreeListWidget::Folder* f = stack.back();
    stack.pop_back();
    found.emplace_back(SlashPath(tree->PathOf(f)), f->open ? 1 : 0);
    for (size_t i = f->folders.size(); i-- > 0;) stack.push_back(f->folders[i]);
  }
  // Folders the scene knew keep their place (a saved scene stays the same
  // when nothing moved); new ones follow in the tree's order.
  std::vector<SceneFolder> folders;
  auto add = [&](const std::string& path, int open) {
    for (const SceneFolder& f : folders)
      if (SamePath(f.path, path)) return;
    SceneFolder folder;
    CopyName(folder.path, sizeof(folder.path), path.c_str());
    folder.open = open;
    folders.push_back(folder);
  };
  for (const SceneFolder& old : scene_.folders)
    for (const auto& [path, open] : found)
      if (SamePath(old.path, path)) add(old.path, open);
  for (const auto& [path, open] : found) add(path, open);
  scene_.folders = folders;
  // Every node takes the folder its item stands in.
  tree->SetCurrentFolder("");
  std::string text, folder;
  int data = -1;
  while (tree->NextTreeItem(text, folder, data)) {
    SceneNode* node = NodeOfItem(data);
    if (node == nullptr) continue;
    std::string path = SlashPath(folder);
    // A node keeps its own spelling of a folder that did not move.
    if (!SamePath(node->GetTreePath(), path)) node->SetTreePath(path.c_str());
  }
}

std::string SceneEditor::NewFolder() {
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  char name[32];
  std::snprintf(name, sizeof(name), "folder%i", scene_.folderIndex);
  scene_.folderIndex += 1;
  std::string parent, text;
  int data = -1;
  if (tree != nullptr && tree->GetTreeSelection(text, parent, data) && data < 0)
    parent = SlashPath(parent);
  else
    parent.clear();  // nothing or a node item selected: at the top
  std::string path = parent.empty() ? name : parent + "/" + name;
  if (tree != nullptr) {
    tree->AddFolder(path.c_str());
    CollectFolders();
  } else {
    SceneFolder folder;
    CopyName(folder.path, sizeof(folder.path), path.c_str());
    scene_.folders.push_back(folder);
  }
  CommitEdit();
  return path;
}

bool SceneEditor::OpenRenameFolder() {
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  std::string text, folder;
  int data = -1;
  if (tree == nullptr || !tree->GetTreeSelection(text, folder, data) || data >= 0 || folder.empty()) return false;
  renamingFolder_ = folder;
  std::string path = SlashPath(folder);
  size_t slash = path.find_last_of('/');
  CopyName(folderNameBuffer_, sizeof(folderNameBuffer_),
           slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
  gui_.OpenEditBoxWindow("Rename Folder", folderNameBuffer_, sizeof(folderNameBuffer_), 0);
  return true;
}

bool SceneEditor::RenameSelectedFolder(const char* newName) {
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  if (tree == nullptr || newName == nullptr || newName[0] == '\0') return false;
  if (std::strpbrk(newName, "/\\") != nullptr) return false;  // a name, not a path
  std::string text, folder = renamingFolder_;
  int data = -1;
  if (folder.empty() || tree->FindFolder(folder.c_str()) == nullptr) {
    if (!tree->GetTreeSelection(text, folder, data) || data >= 0 || folder.empty()) return false;
  }
  renamingFolder_.clear();
  if (!tree->RenameFolder(folder.c_str(), newName)) return false;
  CollectFolders();
  CommitEdit();
  return true;
}

void SceneEditor::DeleteFolder() {
  TreeListWidget* tree = gui_.Tree("IDNE_NLIST");
  std::string text, folder;
  int data = -1;
  if (tree == nullptr || !tree->GetTreeSelection(text, folder, data)) return;
  // The nodes to delete: the selected item's, or every node in the folder
  // and the folders below it.
  std::vector<SceneNode*> doomed;
  if (data >= 0) {
    if (SceneNode* node = NodeOfItem(data)) doomed.push_back(node);
  } else {
    tree->SetCurrentFolder(folder.c_str());
    std::string itemText, itemFolder;
    int itemData = -1;
    while (tree->NextTreeItem(itemText, itemFolder, itemData))
      if (SceneNode* node = NodeOfItem(itemData)) doomed.push_back(node);
  }
  for (SceneNode* node : doomed) {
    gui_.SetText("IDNE_NAME", "");
    Select(node, nullptr);
    gui_.SetText("IDNE_NAME", "");
    Select(nullptr, nullptr);
    ClearPickList();
    scene_.DeleteNode(node);
  }
  if (data >= 0)
    tree->RemoveTreeItem(text.c_str(), folder.c_str());
  else if (!folder.empty())
    tree->RemoveFolder(folder.c_str());
  Select(nullptr, nullptr);
  // The tree's items still point at the deleted nodes' slots: they are
  // skipped by NodeOfItem, and the refresh below renumbers them.
  CollectFolders();
  RefreshNodeList();
  CommitEdit();
}

// [SECTION] Manipulator

void SceneEditor::SetManipulatorMode(int mode) {
  if (mode < 1 || mode > 3) return;
  scene_.manipulatorMode = mode;
  gui_.SetState("IDCP_Move", mode == 1 ? 1 : 0);
  gui_.SetState("IDCP_Rotate", mode == 2 ? 1 : 0);
  gui_.SetState("IDCP_Scale", mode == 3 ? 1 : 0);
  gizmo_->mode = mode - 1;
}

void SceneEditor::ApplyGizmoToSelection() {
  if (scene_.selectedGfx != nullptr)
    scene_.selectedGfx->ApplyManipulator();
  else if (scene_.selectedNode != nullptr)
    scene_.selectedNode->ApplyManipulator();
}

// [SECTION] Play mode

void SceneEditor::EndSelectionPreview() {
  if (scene_.selectedNode != nullptr) scene_.selectedNode->EndPreview();
  if (scene_.selectedGfx != nullptr) scene_.selectedGfx->EndPreview();
}

void SceneEditor::StartPlaying() {
  if (scene_.IsPlaying()) return;
  // A test run's moves are not edits: neither the play nor its revert keeps them.
  EndSelectionPreview();
  // A name typed but not confirmed would otherwise be lost to the play.
  if (SceneNode* node = scene_.selectedNode) {
    const char* typed = gui_.GetText("IDNE_NAME");
    if (typed != nullptr && typed[0] != '\0' && std::strcmp(typed, node->GetName()) != 0) {
      node->SetName(typed);
      RefreshNodeList();
    }
  }
  CommitEdit();
  playStartText_ = scene_.SaveSceneToText();
  scene_.StartPlaying();
}

void SceneEditor::StopPlaying() {
  if (!scene_.IsPlaying()) return;
  scene_.StopPlaying();
  // Playing moves, turns and fades nodes; the scene being edited is the one
  // from before the play, so a save after playing writes what was edited.
  // The view is restored by StopPlaying and kept by the revert.
  std::string played = scene_.SaveSceneToText();
  if (played != playStartText_) {
    EditorHistory::Snapshot selection = EditorHistory::Take(scene_);
    gui_.SetText("IDNE_NAME", "");
    Select(nullptr, nullptr);
    selection.text = std::move(playStartText_);
    EditorHistory::Restore(scene_, selection);
    ClearPickList();
    RefreshNodeList();
    SceneNode* node = nullptr;
    GfxModifier* gfx = nullptr;
    EditorHistory::FindSelection(scene_, selection, node, gfx);
    Select(node, gfx);
  } else {
    // The selection's panel shows its values afresh.
    Select(scene_.selectedNode, scene_.selectedGfx);
  }
  playStartText_.clear();
}

// [SECTION] Scene files

void SceneEditor::NewScene() {
  gui_.SetText("IDNE_NAME", "");
  Select(nullptr, nullptr);
  scene_.Clear();
  ClearPickList();
  scene_.folderIndex = 0;
  currentFile_.clear();
  RefreshNodeList();
  // Undoable: a scene cleared by mistake comes back with Ctrl+Z (and has no
  // file name, so Save asks where).
  CommitEdit();
}

int SceneEditor::LoadSceneFile(const char* path) {
  gui_.SetText("IDNE_NAME", "");
  Select(nullptr, nullptr);
  scene_.Clear();
  ClearPickList();
  scene_.folderIndex = 0;
  int result = scene_.LoadScene(path);
  currentFile_ = result == kSceneLoaded ? path : "";
  RefreshNodeList();
  // Another document: its history starts here.
  ResetHistory();
  return result;
}

int SceneEditor::SaveSceneFile(const char* path, std::string* error) {
  EndSelectionPreview();
  // A name typed but not confirmed is saved as the node's name, as on deselection.
  if (SceneNode* node = scene_.selectedNode) {
    const char* typed = gui_.GetText("IDNE_NAME");
    if (typed != nullptr && typed[0] != '\0' && std::strcmp(typed, node->GetName()) != 0) {
      node->SetName(typed);
      RefreshNodeList();
      CommitEdit();
    }
  }
  CollectFolders();
  int result = scene_.SaveScene(path, error);
  if (result == 0) currentFile_ = path;
  return result;
}

namespace {
bool DefaultChooseSceneFile(bool save, std::string& path) {
  return save ? ChooseSceneFileToSave(path) : ChooseSceneFileToLoad(path);
}

void ReportSaveFailure(const std::string& error) {
  TheLog().Write("Scene not saved: %s", error.c_str());
  std::fprintf(stderr, "Scene not saved: %s\n", error.c_str());
}
}  // namespace

bool SceneEditor::LoadWithDialog() {
  std::string path;
  bool chosen = chooseSceneFile ? chooseSceneFile(false, path) : DefaultChooseSceneFile(false, path);
  if (!chosen) return false;
  return LoadSceneFile(path.c_str()) == kSceneLoaded;
}

bool SceneEditor::Save() {
  if (currentFile_.empty()) return SaveAs();
  std::string error;
  if (SaveSceneFile(currentFile_.c_str(), &error) != 0) {
    ReportSaveFailure(error);
    return false;
  }
  return true;
}

bool SceneEditor::SaveAs() {
  std::string path;
  bool chosen = chooseSceneFile ? chooseSceneFile(true, path) : DefaultChooseSceneFile(true, path);
  if (!chosen) return false;
  if (path.size() < 4 || !EqualsNoCase(path.c_str() + path.size() - 4, ".xml")) path += ".xml";
  std::string error;
  if (SaveSceneFile(path.c_str(), &error) != 0) {
    ReportSaveFailure(error);
    return false;
  }
  return true;
}

// [SECTION] Undo and redo

void SceneEditor::ResetHistory() { history_->Reset(scene_); }

void SceneEditor::CommitEdit() {
  if (scene_.IsPlaying()) return;
  history_->Record(scene_);
}

bool SceneEditor::Undo() {
  if (scene_.IsPlaying() || !history_->CanUndo()) return false;
  // Whatever was typed but not confirmed would land in a node of the old scene.
  gui_.SetText("IDNE_NAME", "");
  Select(nullptr, nullptr);
  // What the undone edit worked on stays selected when it still exists (a
  // move undone keeps the moved node selected); else the older selection.
  EditorHistory::Snapshot leaving;
  const EditorHistory::Snapshot& current = *history_->Current();
  leaving.selectedName = current.selectedName;
  leaving.selectedPath = current.selectedPath;
  leaving.selectedGfx = current.selectedGfx;
  leaving.selectedController = current.selectedController;
  leaving.selectedIndex = current.selectedIndex;
  const EditorHistory::Snapshot* state = history_->Undo(scene_);
  if (state == nullptr) return false;
  ClearPickList();
  SceneNode* node = nullptr;
  GfxModifier* gfx = nullptr;
  EditorHistory::FindSelection(scene_, leaving, node, gfx);
  if (node == nullptr) EditorHistory::FindSelection(scene_, *state, node, gfx);
  RefreshNodeList();
  Select(node, gfx);
  return true;
}

bool SceneEditor::Redo() {
  if (scene_.IsPlaying() || !history_->CanRedo()) return false;
  gui_.SetText("IDNE_NAME", "");
  Select(nullptr, nullptr);
  const EditorHistory::Snapshot* state = history_->Redo(scene_);
  if (state == nullptr) return false;
  ClearPickList();
  SceneNode* node = nullptr;
  GfxModifier* gfx = nullptr;
  EditorHistory::FindSelection(scene_, *state, node, gfx);
  RefreshNodeList();
  Select(node, gfx);
  return true;
}
