// The type registry: one descriptor per node type (NodeTypeInfo) and per
// modifier type (GfxTypeInfo), registered in a fixed order, answering each
// type's fixed facts and creating instances by exact type name.
// Depends on scene_node.h; property_set.h for the descriptors' PropertySet.
#pragma once

#include <cstring>
#include <initializer_list>

#include "scene/scene_node.h"

class PropertySet;

// Every GUI description file of a type panel lies in this folder.
#define KETRA_NODE_GUI_FOLDER "Data\\Editor\\Node GUI\\"

class NodeTypeInfo {
 public:
  virtual ~NodeTypeInfo() = default;
  virtual bool CanCopy() const = 0;
  virtual const char* TypeName() const = 0;
  virtual const char* ClassName() const = 0;  // "GeomObj" or "SceneController"
  virtual bool RendersWhenPlaying() const = 0;
  virtual bool HasPosition() const = 0;
  virtual bool HasScale() const = 0;
  virtual bool HasRotation() const = 0;
  virtual const char* GuiFile() const = 0;
  virtual const char* DialogName() const = 0;
  virtual const char* PanelGroup() const = 0;
  virtual const char* ButtonCaption() const = 0;
  // A new node of scene with the type's defaults, Init already run (so it
  // has registered with that scene). The caller adds it to a list.
  virtual SceneNode* Create(Scene& scene) const = 0;
  // A new node of the source's scene carrying the source's fields and copies
  // of its modifiers; null when the type cannot be cloned or the source
  // belongs to no scene.
  virtual SceneNode* Clone(const SceneNode& source) const = 0;
  virtual PropertySet* PropertySetOf() const = 0;

  bool IsController() const { return std::strcmp(ClassName(), "SceneController") == 0; }
};

constexpr int kMaxAppliesTo = 20;
constexpr int kAppliesToNameSize = 64;

class GfxTypeInfo {
 public:
  virtual ~GfxTypeInfo() = default;
  virtual const char* TypeName() const = 0;
  const char* AppliesTo(int i) const { return (i >= 0 && i < appliesToCount_) ? appliesTo_[i] : nullptr; }
  int AppliesToCount() const { return appliesToCount_; }
  // Appends an allowed node-type name; names past the twentieth are refused.
  void AddAppliesTo(const char* nodeTypeName);
  virtual bool AllowsSeveral() const { return false; }
  virtual const char* GuiFile() const = 0;
  virtual const char* DialogName() const = 0;
  virtual GfxModifier* Create() const = 0;
  // Copies the type's data between two modifiers of this type; only types that
  // keep data worth copying override it.
  virtual void CopyProperties(const GfxModifier& from, GfxModifier& to) const { (void)from; (void)to; }

 private:
  char appliesTo_[kMaxAppliesTo][kAppliesToNameSize] = {};
  int appliesToCount_ = 0;
};

// [SECTION] Descriptors from facts. A type declares its facts once, next to
// its code, and gets a descriptor that answers them and creates its instances.

struct NodeTypeFacts {
  const char* typeName;
  const char* className;
  const char* panelGroup;
  const char* buttonCaption;
  const char* guiFile;  // with the folder
  const char* dialogName;
  bool canCopy;
  bool rendersWhenPlaying;
  bool hasPosition;
  bool hasScale;
  bool hasRotation;
};

// Node types copy their fields by assignment: a type whose fields must not be
// shared gives itself a copy assignment that repairs them.
SceneNode* FinishClone(SceneNode* copy, const SceneNode& source);

template <class Node>
class NodeType final : public NodeTypeInfo {
 public:
  explicit NodeType(const NodeTypeFacts& facts, PropertySet* properties = nullptr)
      : facts_(facts), properties_(properties) {}

  bool CanCopy() const override { return facts_.canCopy; }
  const char* TypeName() const override { return facts_.typeName; }
  const char* ClassName() const override { return facts_.className; }
  bool RendersWhenPlaying() const override { return facts_.rendersWhenPlaying; }
  bool HasPosition() const override { return facts_.hasPosition; }
  bool HasScale() const override { return facts_.hasScale; }
  bool HasRotation() const override { return facts_.hasRotation; }
  const char* GuiFile() const override { return facts_.guiFile; }
  const char* DialogName() const override { return facts_.dialogName; }
  const char* PanelGroup() const override { return facts_.panelGroup; }
  const char* ButtonCaption() const override { return facts_.buttonCaption; }
  PropertySet* PropertySetOf() const override { return properties_; }

  SceneNode* Create(Scene& scene) const override {
    Node* node = new Node();
    static_cast<SceneNode*>(node)->scene_.scene = &scene;
    node->Init();
    return node;
  }

  SceneNode* Clone(const SceneNode& source) const override {
    if constexpr (!Node::kCloneable) {
      (void)source;
      return nullptr;
    } else {
      if (source.GetScene() == nullptr) return nullptr;
      Node* copy = static_cast<Node*>(Create(*source.GetScene()));
      *copy = static_cast<const Node&>(source);
      return FinishClone(copy, source);
    }
  }

 private:
  NodeTypeFacts facts_;
  PropertySet* properties_;
};

struct GfxTypeFacts {
  const char* typeName;
  const char* guiFile;  // with the folder
  const char* dialogName;
};

template <class Gfx>
class GfxType : public GfxTypeInfo {
 public:
  GfxType(const GfxTypeFacts& facts, std::initializer_list<const char*> appliesTo) : facts_(facts) {
    for (const char* name : appliesTo) AddAppliesTo(name);
  }
  const char* TypeName() const override { return facts_.typeName; }
  const char* GuiFile() const override { return facts_.guiFile; }
  const char* DialogName() const override { return facts_.dialogName; }
  GfxModifier* Create() const override { return new Gfx(); }

 private:
  GfxTypeFacts facts_;
};

// [SECTION] The registry.

class TypeRegistry {
 public:
  static constexpr int kCapacity = 100;

  // Appends a descriptor; false when the registry is full.
  bool AddNodeType(const NodeTypeInfo& type);
  bool AddGfxType(const GfxTypeInfo& type);

  // Exact, case-sensitive look-ups in registration order; null when unknown.
  const NodeTypeInfo* FindNodeType(const char* name) const;
  const GfxTypeInfo* FindGfxType(const char* name) const;
  // A node of scene (see NodeTypeInfo::Create); a modifier belongs to no
  // scene until it is attached to a node.
  SceneNode* CreateNode(Scene& scene, const char* name) const;
  GfxModifier* CreateGfx(const char* name) const;

  int NodeTypeCount() const { return nodeCount_; }
  const NodeTypeInfo* NodeTypeAt(int i) const { return (i >= 0 && i < nodeCount_) ? nodes_[i] : nullptr; }
  int GfxTypeCount() const { return gfxCount_; }
  const GfxTypeInfo* GfxTypeAt(int i) const { return (i >= 0 && i < gfxCount_) ? gfxs_[i] : nullptr; }

  // True when the modifier type exists and lists the node type (exactly).
  bool GfxAllowedOn(const char* nodeTypeName, const char* gfxTypeName) const;
  static void CopyGfxProperties(const GfxModifier& from, GfxModifier& to);

 private:
  const NodeTypeInfo* nodes_[kCapacity] = {};
  int nodeCount_ = 0;
  const GfxTypeInfo* gfxs_[kCapacity] = {};
  int gfxCount_ = 0;
};

