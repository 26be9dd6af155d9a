// The Scene's runtime: lists, play start and stop, the per-frame Update and
// Render walks, and command delivery. Scene files are in scene_file.cpp.
#include "scene/scene.h"

#include <algorithm>

#include "base/fixed_text.h"
#include "scene/property_set.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

Scene::Scene(const TypeRegistry& registry, SceneServices& services) : registry_(&registry), services_(&services) {
  // The queue calls RunPostStage with this scene as its context. That stays valid because the
  // scene owns the queue and cannot be copied.
  queue_.SetPostProcessStage(&Scene::RunPostStage, this);
}

// Nodes release themselves from their own scene, this one, while it is whole.
Scene::~Scene() { Clear(); }

// [SECTION] Lifecycle

void Scene::Initialise() {
  // The scene file reader reads PropertySet values through the declarations,
  // so they exist in every program that loads scenes, editor or not.
  for (int i = 0; i < registry_->NodeTypeCount(); ++i)
    if (PropertySet* set = registry_->NodeTypeAt(i)->PropertySetOf()) set->DeclareOnce();
  // Clearing comes before the editor defaults are set. CreateNode gives null when the registry has
  // no "Loader" type, and every use of loadProgressHook checks for null.
  Clear();
  manipulatorMode = 1;
  loadProgressHook = CreateNode("Loader");
  showAllHelpers = true;
  gridHalfSize = 7;
}

void Scene::Clear() {
  selectedNode = nullptr;
  selectedGfx = nullptr;
  std::vector<SceneNode*> doomed;
  // The swap empties controllers_ and objects are appended after the controllers, so controllers
  // are released first. Both lists are already empty when the first node is released.
  doomed.swap(controllers_);
  doomed.insert(doomed.end(), objects_.begin(), objects_.end());
  objects_.clear();
  for (SceneNode* node : doomed) ReleaseAndDeleteNode(node);
  pickCount = 0;
  // Only the counters reset; the picks array keeps its old entries, which lie beyond pickCount.
  pickCursor = 0;
  folders.clear();
}

// [SECTION] Play and frames

void Scene::StartPlaying() {
  // StopPlaying restores this view.
  savedViewpoint = view_;
  playing_ = true;
  // Indexing with a re-read size lets a callback append nodes without invalidating the walk, and
  // the appended nodes are visited too.
  for (std::vector<SceneNode*>* list : {&controllers_, &objects_})
    for (size_t i = 0; i < list->size(); ++i) {
      SceneNode* node = (*list)[i];
      node->OnPlayStart();
      // The start-up flags are applied after OnPlayStart, so they override anything it set.
      node->SetVisible(node->showOnStartUp);
      node->SetActive(node->activeOnStartUp);
      for (GfxModifier* gfx : node->modifiers) gfx->OnPlayStart();
    }
}

void Scene::StopPlaying() {
  playing_ = false;
  for (std::vector<SceneNode*>* list : {&controllers_, &objects_})
    for (size_t i = 0; i < list->size(); ++i) {
      SceneNode* node = (*list)[i];
      // Every node ends visible and inactive before its own OnPlayStop runs. The viewpoint is
      // restored only after all nodes stop.
      node->SetVisible(true);
      node->SetActive(false);
      node->OnPlayStop();
      for (GfxModifier* gfx : node->modifiers) gfx->OnPlayStop();
    }
  view_ = savedViewpoint;
}

void Scene::Update(float seconds) {
  for (std::vector<SceneNode*>* list : {&controllers_, &objects_})
    for (size_t i = 0; i < list->size(); ++i) {
      SceneNode* node = (*list)[i];
      // A node whose update is disabled skips its own Update, though its modifiers below still
      // run.
      if (node->IsUpdateEnabled()) node->Update(seconds, kSceneUpdateTag);
      // Modifiers run even while their node is paused (an attached node
      // follows its target whatever the target does).
      for (size_t g = 0; g < node->modifiers.size(); ++g) node->modifiers[g]->Update(seconds, kSceneUpdateTag);
    }
}

void Scene::Render(bool drawEditorAids) {
  // Aids draw only when asked for, outside play, and with a hook set.
  bool aids = drawEditorAids && !playing_ && editorAids_ != nullptr;
  if (aids) editorAids_(editorAidsContext_, false);
  queue_.DrawAll(playing_);
  if (aids) editorAids_(editorAidsContext_, true);
}

void Scene::RunPostStage(void* scene) {
  auto* self = static_cast<Scene*>(scene);
  // The service chain gets DrawDepthMaskLayer with this scene, so the depth-mask layer draws only
  // if the chain calls it back.
  self->services_->post.RunStage(&Scene::DrawDepthMaskLayer, self);
}

void Scene::DrawDepthMaskLayer(void* scene) {
  auto* self = static_cast<Scene*>(scene);
  self->queue_.DrawDepthMask(self->playing_);
}

void Scene::RenderNodeNow(SceneNode* node, bool withModifiers) {
  queue_.RenderNodeNow(node, withModifiers, playing_);
}

// [SECTION] Nodes and commands

SceneNode* Scene::CreateNode(const char* typeName) { return registry_->CreateNode(*this, typeName); }

void Scene::AddNode(SceneNode* node) {
  if (node == nullptr) return;
  // The type's controller flag picks the list. Nodes read from a file instead join the list of
  // their section.
  if (node->GetTypeInfo().IsController())
    AddController(node);
  else
    AddObject(node);
}

void Scene::AddObject(SceneNode* node) {
  if (node != nullptr) objects_.push_back(node);
}

void Scene::AddController(SceneNode* node) {
  if (node != nullptr) controllers_.push_back(node);
}

void Scene::DeleteNode(SceneNode* node) {
  if (node == nullptr) return;
  // The node is erased from both lists because a loaded node may sit in the list its class does
  // not name.
  std::erase(controllers_, node);
  std::erase(objects_, node);
  if (selectedNode == node) {
    selectedNode = nullptr;
    selectedGfx = nullptr;
  }
  for (int i = 0; i < pickCount; ++i)
    if (picks[i].node == node) picks[i].node = nullptr;
  ReleaseAndDeleteNode(node);
}

SceneNode* Scene::FindNodeByName(const char* name) const {
  if (name == nullptr) return nullptr;
  // Objects are searched before controllers and the first case-insensitive match wins, so a later
  // node with the same name is never found.
  for (const std::vector<SceneNode*>* list : {&objects_, &controllers_})
    for (SceneNode* node : *list)
      if (EqualsNoCase(node->GetName(), name)) return node;
  return nullptr;
}

bool Scene::CommandTargetExists(const char* target) const {
  if (target == nullptr) return false;
  // Names are checked across both lists before any tree path is.
  if (FindNodeByName(target) != nullptr) return true;
  for (const std::vector<SceneNode*>* list : {&objects_, &controllers_})
    for (SceneNode* node : *list)
      if (EqualsNoCase(node->GetTreePath(), target)) return true;
  return false;
}

void Scene::SendCommand(const char* target, const char* command, const CommandParams& params) {
  if (target == nullptr || command == nullptr) return;
  // A name match stops delivery. For example, if a node is named "Door" and a folder path is also
  // "Door", only that node receives the command.
  if (SceneNode* node = FindNodeByName(target)) {
    node->HandleCommand(command, kCommandParamCount, params);
    return;
  }
  // No node bears the name: a folder broadcast, objects first.
  for (std::vector<SceneNode*>* list : {&objects_, &controllers_})
    for (size_t i = 0; i < list->size(); ++i) {
      SceneNode* node = (*list)[i];
      if (EqualsNoCase(node->GetTreePath(), target)) node->HandleCommand(command, kCommandParamCount, params);
    }
}

void Scene::ActivateNodeByName(const char* name) {
  // An empty name is rejected before any search.
  if (name == nullptr || name[0] == '\0') return;
  if (SceneNode* node = FindNodeByName(name)) node->SetActive(true);
}
