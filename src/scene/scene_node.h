// SceneNode and GfxModifier: the bases of every node type and modifier type,
// with the state all nodes share, the virtual operations through which the
// scene, the loader, the editor and commands drive them, and CommandParams.
// A node belongs to the Scene it was created for: the helpers at the end of
// each class register with that scene's RenderQueue and NodeIndex and send
// commands through it (scene.h is needed only by their definitions).
#pragma once

#include <cstdint>
#include <vector>

#include "base/matrix.h"

class TiXmlElement;    // TinyXML: LoadProperties reads a "Properties" element
class XmlWriter;       // base/xml_values.h
class TransformGizmo;  // the editor's manipulator
class NodeTypeInfo;    // scene/type_registry.h
class GfxTypeInfo;
class GfxModifier;
class Scene;           // scene/scene.h
class SceneServices;   // scene/scene_services.h
struct InputState;     // platform/input_devices.h: the keys the editor hands HandleKeys
template <class Node>
class NodeType;        // scene/type_registry.h: sets the node's scene before Init

constexpr int kNodeNameSize = 256;      // name and treePath: 255 characters and the terminator
constexpr int kCommandTargetSize = 64;  // a command's target: 63 characters
constexpr int kCommandNameSize = 32;    // a command's name: 31 characters
constexpr int kCommandParamSize = 32;   // each parameter text: 31 characters
constexpr int kCommandParamCount = 5;
constexpr int kSceneUpdateTag = -34;    // the tag the scene passes to every Update

// The five parameter texts of a command, p1 to p5, one after the other.
struct CommandParams {
  char p[kCommandParamCount][kCommandParamSize] = {};
};

// How many values a command carries: the leading texts, of the first
// count, that hold more than spaces. Senders always pass all five texts and
// leave the unused ones empty, so this, not count, tells that a command
// lacks a value it needs (and is then ignored).
int GivenParameterCount(const CommandParams& params, int count);

// The two kinds of RenderQueue entry points: one of the target's render
// operations, called with (0, layer order).
class SceneNode;
using NodeRenderEntry = int (SceneNode::*)(int, int);
using GfxRenderEntry = int (GfxModifier::*)(int, int);

class SceneNode {
 public:
  SceneNode() = default;
  virtual ~SceneNode();  // frees the modifiers still attached (Release is the owner's job)
  // Copying exists for cloning only: the clone then gets its own modifiers.
  SceneNode(const SceneNode&) = default;
  SceneNode& operator=(const SceneNode&) = default;

  // [SECTION] Operations, in their fixed slot order.
  virtual void SetSelected(bool value) { selected = value; }
  virtual void Init() {}
  virtual void LoadResources() {}
  virtual void SaveProperties(XmlWriter& writer) { (void)writer; }
  virtual void LoadProperties(const TiXmlElement& properties) { (void)properties; }
  virtual int Render(int unused, int order) { (void)unused; (void)order; return 0; }
  virtual void RenderModifiers();
  virtual void Update(float seconds, int tag);
  virtual const char* GetName() const { return name; }
  virtual void SetName(const char* text);
  virtual const char* GetTreePath() const { return treePath; }
  virtual void SetTreePath(const char* text);
  virtual void SetVisible(bool value) { visible = value; }
  virtual bool IsVisible() const { return visible; }
  virtual void SetActive(bool value) { active = value; }
  virtual bool IsActive() const { return active; }
  virtual void SetUpdateEnabled(bool value) { updateEnabled = value; }
  virtual bool IsUpdateEnabled() const { return updateEnabled; }
  virtual void SetManipulator(TransformGizmo* gizmo) { manipulator = gizmo; }
  virtual void ApplyManipulator() {}
  virtual void PlaceManipulator() {}
  virtual void ReadPanel() {}
  virtual void ShowPanel(bool show) { (void)show; }
  virtual void CommitPanel() {}
  virtual void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
    (void)x; (void)y; (void)px; (void)py; (void)input1; (void)input2; (void)input3;
  }
  // The editor's keyboard of this frame (its presses made with the editor's
  // Ctrl shortcuts taken out), for the selected node.
  virtual void HandleKeys(const InputState& input) { (void)input; }
  // Ends an editor preview that moves the scene (a test run or flight) and
  // puts back what it moved: the editor calls it before it saves or plays.
  virtual void EndPreview() {}
  virtual void SetPosition(float x, float y, float z);
  virtual void Move(float dx, float dy, float dz);
  virtual void Rotate(float ax, float ay, float az);
  virtual void Scale(float a, float b, float c);
  virtual void OnPlayStart() {}
  virtual void OnPlayStop() {}
  virtual bool CanDragCopy() const { return true; }
  virtual void HandleCommand(const char* command, int count, const CommandParams& params);
  virtual void Release() {}
  virtual const NodeTypeInfo& GetTypeInfo() const = 0;

  // [SECTION] Operations of our own, after the fixed slots.
  // The targets this node sends commands to (for checking scenes); types that
  // send commands append theirs.
  virtual void ListCommandTargets(std::vector<const char*>& out) const { (void)out; }
  // The world matrix of locator index of the node's mesh, for things attached
  // to it; false (out untouched) for a node without locators or a bad index.
  virtual bool LocatorWorldMatrix(int index, Matrix4& out) { (void)index, (void)out; return false; }

  // The scene the node was created for (its type's Create sets it before
  // Init); null only for a node made outside any scene.
  Scene* GetScene() const { return scene_.scene; }
  // The device, caches and media source of the node's scene; only for a node
  // that belongs to a scene.
  SceneServices& Services() const;

  // Nodes of most types may be cloned; a type that must not be sets this false.
  static constexpr bool kCloneable = true;

  // [SECTION] Fields, in their fixed order.
  int32_t sortKey = 0;
  TransformGizmo* manipulator = nullptr;
  bool inputCaptured = false;
  bool activeOnStartUp = true;
  bool showOnStartUp = true;
  bool visible = true;
  bool active = false;  // each type decides what inactive means; play start sets it
  bool updateEnabled = true;
  float position[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  Matrix4 rotation = kIdentityMatrix;
  bool hiddenFromScene = false;
  int32_t transformDirty = 2;
  char treePath[kNodeNameSize] = {};
  char name[kNodeNameSize] = {};
  bool gizmoShown = true;
  bool pickable = true;
  float bounds[6] = {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};  // maxX, minX, maxY, minY, maxZ, minZ
  Matrix4 gizmoWorld = kIdentityMatrix;
  bool renderSuppressed = false;
  bool movable = true;
  bool selected = false;
  std::vector<SceneNode*> children;    // only the scene's two root lists use it
  std::vector<GfxModifier*> modifiers;  // attachment order; owned

 protected:
  // [SECTION] Registration helpers: the node's own scene's RenderQueue and
  // NodeIndex (nothing happens for a node without a scene).
  void RegisterRender(int order);  // the Render operation on layer order
  void RegisterRenderEntry(NodeRenderEntry entry, int order);
  void UnregisterRender();  // the Render operation, from whichever layer holds it
  void UnregisterRenderEntry(NodeRenderEntry entry);
  void AddToIndex(const char* listName);
  void RemoveFromIndex(const char* listName);
  bool ScenePlaying() const;
  void SendSceneCommand(const char* target, const char* command, const CommandParams& params) const;

 private:
  template <class Node>
  friend class NodeType;

  // Assigning a node copies its fields, never its scene: a clone made for a
  // scene stays registered with that scene.
  struct SceneLink {
    Scene* scene = nullptr;
    SceneLink() = default;
    SceneLink(const SceneLink&) = default;
    SceneLink& operator=(const SceneLink&) { return *this; }
  };
  SceneLink scene_;
};

class GfxModifier {
 public:
  GfxModifier() = default;
  virtual ~GfxModifier() = default;

  // [SECTION] Operations, in their fixed slot order. The base does nothing.
  virtual void SetSelected(bool value) { selected = value; }
  virtual void SaveProperties(XmlWriter& writer) { (void)writer; }
  virtual void LoadProperties(const TiXmlElement& properties) { (void)properties; }
  virtual void Attach(SceneNode& node) { (void)node; }
  virtual void Update(float seconds, int tag) { (void)seconds; (void)tag; }
  virtual int Render(int unused, int order) { (void)unused; (void)order; return 0; }
  virtual void SetManipulator(TransformGizmo* gizmo) { manipulator = gizmo; }
  virtual void ApplyManipulator() {}
  virtual void PlaceManipulator() {}
  virtual void ReadPanel() {}
  virtual void ShowPanel(bool show) { (void)show; }
  virtual void CommitPanel() {}
  virtual void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
    (void)x; (void)y; (void)px; (void)py; (void)input1; (void)input2; (void)input3;
  }
  virtual void HandleKeys(const InputState& input) { (void)input; }
  // As the node's: ends an editor preview and puts back what it moved.
  virtual void EndPreview() {}
  virtual void OnPlayStart() {}
  virtual void OnPlayStop() {}
  virtual void Release() {}
  virtual const GfxTypeInfo& GetTypeInfo() const = 0;

  // [SECTION] Fields, in their fixed order.
  TransformGizmo* manipulator = nullptr;
  bool inputCaptured = false;
  SceneNode* owner = nullptr;  // set by the type's Attach
  bool selected = false;

  // The owner's scene; null before Attach.
  Scene* OwnerScene() const { return owner != nullptr ? owner->GetScene() : nullptr; }
  // The owner's scene's services; only once attached to a node of a scene.
  SceneServices& Services() const { return owner->Services(); }

 protected:
  // The owner's scene's RenderQueue (call once owner is set).
  void RegisterRender(int order);  // the Render operation on layer order
  void UnregisterRender();
};

// Releases and destroys a node: each modifier's Release and destruction in
// order, then the node's Release and destruction. Also makes sure the node's
// scene's RenderQueue and NodeIndex hold no pointer to what was destroyed.
void ReleaseAndDeleteNode(SceneNode* node);
