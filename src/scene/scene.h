// The Scene: the document and runtime of the program. It owns the nodes in
// two lists (controllers and objects), the editor's folders, the
// RenderQueue, the NodeIndex and the Viewpoint; it loads and saves scene
// files and drives play, the per-frame Update and Render walks and commands.
// Depends on the scene core only; drawing happens inside the nodes' entries,
// with the services (scene_services.h) the program hands the scene.
#pragma once

#include <string>
#include <vector>

#include "scene/node_index.h"
#include "scene/render_queue.h"
#include "scene/scene_node.h"
#include "scene/viewpoint.h"

class TypeRegistry;
class TiXmlElement;
class SceneServices;  // scene/scene_services.h

constexpr int kFolderPathSize = 512;
constexpr int kMaxPicks = 100;

struct SceneFolder {
  char path[kFolderPathSize] = {};
  int open = 0;  // 1 when shown open in the editor's node list
};

// LoadScene's results.
enum SceneLoadResult : int {
  kSceneLoaded = 0,
  kSceneCannotOpen = 1,  // the file cannot be read
  kSceneParseError = 2,  // not well-formed XML (or nested absurdly deep)
  kSceneNoRoot = 3,      // the root element is not "Scene"
};

// What a load skipped, for scene authors' tools; the loader itself is silent.
struct SceneLoadIssue {
  enum Kind { kUnknownNodeType, kUnknownGfxType, kGfxNotAllowed, kNodeWithoutProperties, kGfxWithoutProperties };
  Kind kind;
  int line;              // in the file, 0 when unknown
  std::string typeName;  // the type named by the skipped element
  std::string nodeName;  // the node it belongs to
  std::string nodeType;
};

struct SceneLoadReport {
  int result = kSceneLoaded;
  std::string error;  // why the file could not be loaded
  std::vector<SceneLoadIssue> issues;
  int nodesRead = 0;
  int gfxRead = 0;
};

class Scene {
 public:
  // The registry by which the scene creates nodes (the program's,
  // ProgramTypes(), or a test's own types) and the services its nodes draw
  // and load with; both outlive the scene. Several scenes may live at once:
  // each node registers with the scene it was created for.
  Scene(const TypeRegistry& registry, SceneServices& services);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // [SECTION] Lifecycle
  // Declares every node type's PropertySet (the scene file reader needs the
  // declarations), empties the lists, resets the editor state.
  void Initialise();
  // Releases and destroys every node (controllers first), empties the lists,
  // the pick list and the folders.
  void Clear();

  // [SECTION] Scene files
  // Adds the file's nodes to the lists; kSceneLoaded or a failure code, with
  // the scene unchanged on failure. Ends with one Update(0) over both lists.
  int LoadScene(const char* path, SceneLoadReport* report = nullptr);
  int LoadSceneFromText(const char* text, size_t size, SceneLoadReport* report = nullptr);
  // Writes the scene; the previous file stays intact unless the whole new
  // text was written. 0 on success, else non-zero with error set.
  int SaveScene(const char* path, std::string* error = nullptr);
  std::string SaveSceneToText();

  // [SECTION] Play and frames
  void StartPlaying();
  void StopPlaying();
  bool IsPlaying() const { return playing_; }
  void Update(float seconds);
  void Render(bool drawEditorAids);
  // Draws one node's entries now (the water types' reflections).
  void RenderNodeNow(SceneNode* node, bool withModifiers);
  // The editor's aids (grid, selected box, gizmo), which Render(true) draws
  // while not playing: before the nodes (afterNodes false) and after them.
  // The editor sets it; the saver has none.
  using EditorAidsHook = void (*)(void* context, bool afterNodes);
  void SetEditorAids(EditorAidsHook hook, void* context) { editorAids_ = hook, editorAidsContext_ = context; }

  // [SECTION] Nodes and commands
  // A new node of this scene by exact type name (Init run, so registered
  // here), not yet in a list; null for an unknown type.
  SceneNode* CreateNode(const char* typeName);
  // Appends a node to the list its type's ClassName names.
  void AddNode(SceneNode* node);
  void AddObject(SceneNode* node);
  void AddController(SceneNode* node);
  // Removes a node from its list, releases and destroys it.
  void DeleteNode(SceneNode* node);
  int ObjectCount() const { return int(objects_.size()); }
  int ControllerCount() const { return int(controllers_.size()); }
  SceneNode* ObjectAt(int i) const { return objects_[size_t(i)]; }
  SceneNode* ControllerAt(int i) const { return controllers_[size_t(i)]; }
  // The first node, objects before controllers, whose name equals name
  // without regard to letter case; null when none.
  SceneNode* FindNodeByName(const char* name) const;
  // True when target would reach a node: by its name, else by folder.
  bool CommandTargetExists(const char* target) const;
  // Delivers a command: to the node named target, or else to every node
  // whose folder path is target (letter case ignored either way).
  void SendCommand(const char* target, const char* command, const CommandParams& params);
  // Activates the node named name (letter case ignored), by name only:
  // start, end and key trigger names never reach a folder. Nothing happens
  // for a null or empty name or a name no node bears.
  void ActivateNodeByName(const char* name);

  RenderQueue& Queue() { return queue_; }
  NodeIndex& Index() { return index_; }
  Viewpoint& View() { return view_; }
  const Viewpoint& View() const { return view_; }
  const TypeRegistry& Registry() const { return *registry_; }
  SceneServices& Services() const { return *services_; }

  // [SECTION] Editor state (the editor's operations come with the editor)
  std::vector<SceneFolder> folders;
  int folderIndex = 0;
  int manipulatorMode = 1;  // 1 move, 2 rotate, 3 scale
  bool showAllHelpers = true;
  SceneNode* selectedNode = nullptr;
  GfxModifier* selectedGfx = nullptr;
  struct Pick {
    SceneNode* node;
    float depth;
  };
  Pick picks[kMaxPicks] = {};
  int pickCount = 0;
  int pickCursor = 0;
  int lastClickX = 0, lastClickY = 0;
  int gridHalfSize = 7;
  Viewpoint savedViewpoint;
  // A node that shows load progress; no registered type provides one, so it
  // stays null and every use of it is skipped.
  SceneNode* loadProgressHook = nullptr;
  std::string sceneFolder, sceneFileName;  // of the last file loaded or saved

 private:
  int ReadSceneElement(const TiXmlElement& root, SceneLoadReport* report);
  SceneNode* ReadNode(const TiXmlElement& element, SceneLoadReport* report, int& progress, int total);
  void ReadGfx(SceneNode& node, const TiXmlElement& element, SceneLoadReport* report, int& progress,
               int total);
  void ReportProgress(int count, int total);
  void RememberFileName(const char* path);
  // The render queue's post-processing stage: the chain of the scene's
  // services, drawing the depth-mask layer when the chain asks for it.
  static void RunPostStage(void* scene);
  static void DrawDepthMaskLayer(void* scene);

  const TypeRegistry* registry_;
  SceneServices* services_;
  std::vector<SceneNode*> controllers_;  // the two node lists, in list order
  std::vector<SceneNode*> objects_;
  RenderQueue queue_;
  NodeIndex index_;
  Viewpoint view_;
  bool playing_ = false;
  EditorAidsHook editorAids_ = nullptr;
  void* editorAidsContext_ = nullptr;
};
