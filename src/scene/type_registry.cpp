// The type registry's look-ups and the parts of cloning shared by all types.
#include "scene/type_registry.h"

#include "base/fixed_text.h"

void GfxTypeInfo::AddAppliesTo(const char* nodeTypeName) {
  if (appliesToCount_ >= kMaxAppliesTo || nodeTypeName == nullptr) return;
  CopyText(appliesTo_[appliesToCount_++], nodeTypeName);
}

// Gives the clone its own state after the assignment in NodeType::Clone: it starts with no
// children, and for each source modifier, in the same order, a new modifier of that modifier's own
// type is created, attached to the copy, and only then given the source's properties. Setting
// transformDirty to 2 marks the transform changed, as TakeFromGizmo does.
SceneNode* FinishClone(SceneNode* copy, const SceneNode& source) {
  // The assignment copied the source's pointers; the copy gets its own modifiers.
  copy->children.clear();
  copy->modifiers.clear();
  copy->transformDirty = 2;
  for (const GfxModifier* from : source.modifiers) {
    GfxModifier* to = from->GetTypeInfo().Create();
    to->Attach(*copy);
    TypeRegistry::CopyGfxProperties(*from, *to);
    copy->modifiers.push_back(to);
  }
  return copy;
}

// Stores only a pointer, so each descriptor must outlive the registry; the Type() functions return
// function-local statics. The 101st add returns false and stores nothing.
bool TypeRegistry::AddNodeType(const NodeTypeInfo& type) {
  if (nodeCount_ >= kCapacity) return false;
  nodes_[nodeCount_++] = &type;
  return true;
}

bool TypeRegistry::AddGfxType(const GfxTypeInfo& type) {
  if (gfxCount_ >= kCapacity) return false;
  gfxs_[gfxCount_++] = &type;
  return true;
}

// Linear scan in registration order; the first match wins, so a later descriptor with a duplicate
// name is never found.
const NodeTypeInfo* TypeRegistry::FindNodeType(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < nodeCount_; ++i)
    if (std::strcmp(nodes_[i]->TypeName(), name) == 0) return nodes_[i];
  return nullptr;
}

const GfxTypeInfo* TypeRegistry::FindGfxType(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < gfxCount_; ++i)
    if (std::strcmp(gfxs_[i]->TypeName(), name) == 0) return gfxs_[i];
  return nullptr;
}

SceneNode* TypeRegistry::CreateNode(Scene& scene, const char* name) const {
  const NodeTypeInfo* type = FindNodeType(name);
  return type != nullptr ? type->Create(scene) : nullptr;
}

GfxModifier* TypeRegistry::CreateGfx(const char* name) const {
  const GfxTypeInfo* type = FindGfxType(name);
  return type != nullptr ? type->Create() : nullptr;
}

// An unknown modifier type or a null node name gives false before any names are compared.
bool TypeRegistry::GfxAllowedOn(const char* nodeTypeName, const char* gfxTypeName) const {
  const GfxTypeInfo* type = FindGfxType(gfxTypeName);
  if (type == nullptr || nodeTypeName == nullptr) return false;
  for (int i = 0; i < type->AppliesToCount(); ++i)
    if (std::strcmp(type->AppliesTo(i), nodeTypeName) == 0) return true;
  return false;
}

// Dispatches through the source's descriptor; the base CopyProperties copies nothing.
void TypeRegistry::CopyGfxProperties(const GfxModifier& from, GfxModifier& to) {
  from.GetTypeInfo().CopyProperties(from, to);
}
