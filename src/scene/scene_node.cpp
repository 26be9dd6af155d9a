// SceneNode and GfxModifier: the base operations (transform edits, commands,
// modifier rendering) and the registration helpers types call from Init,
// Attach and Release.
#include "scene/scene_node.h"

#include <cmath>

#include "base/fixed_text.h"
#include "scene/scene.h"
#include "scene/viewpoint.h"

// Only deletes the modifiers. Releasing them and unregistering from the scene is left to
// ReleaseAndDeleteNode.
SceneNode::~SceneNode() {
  for (GfxModifier* gfx : modifiers) delete gfx;
}

void SceneNode::RenderModifiers() {
  // Runs in attachment order with unused 0 and order 0, and the return values are ignored.
  for (GfxModifier* gfx : modifiers) gfx->Render(0, 0);
}

void SceneNode::Update(float seconds, int tag) {
  (void)seconds;
  (void)tag;
  // Transform edits set the count to 2, so it stays positive through one more Update: SetPosition
  // gives 2, the next Update 1, the one after 0.
  if (transformDirty > 0) --transformDirty;
}

void SceneNode::SetName(const char* text) { CopyText(name, text); }

void SceneNode::SetTreePath(const char* text) { CopyText(treePath, text); }

void SceneNode::SetPosition(float x, float y, float z) {
  position[0] = x;
  position[1] = y;
  position[2] = z;
  transformDirty = 2;
}

void SceneNode::Move(float dx, float dy, float dz) {
  // The editor's vertical drag runs opposite to the world's y axis.
  position[0] += dx;
  position[1] -= dy;
  position[2] += dz;
  transformDirty = 2;
}

namespace {

Matrix4 RotationX(float a) {
  Matrix4 r = kIdentityMatrix;
  // Angles are in radians; callers convert from degrees.
  r.m[1][1] = std::cos(a);
  r.m[1][2] = std::sin(a);
  r.m[2][1] = -std::sin(a);
  r.m[2][2] = std::cos(a);
  return r;
}

Matrix4 RotationY(float a) {
  Matrix4 r = kIdentityMatrix;
  r.m[0][0] = std::cos(a);
  r.m[0][2] = -std::sin(a);
  r.m[2][0] = std::sin(a);
  r.m[2][2] = std::cos(a);
  return r;
}

Matrix4 RotationZ(float a) {
  Matrix4 r = kIdentityMatrix;
  r.m[0][0] = std::cos(a);
  r.m[0][1] = std::sin(a);
  r.m[1][0] = -std::sin(a);
  r.m[1][1] = std::cos(a);
  return r;
}

}  // namespace

void SceneNode::Rotate(float ax, float ay, float az) {
  // Each call multiplies X, then Y, then Z onto the right of the current rotation. A zero angle
  // adds an identity factor, so Rotate(90, 0, 0) adds only a quarter turn about X.
  rotation = Multiply(rotation, RotationX(ax * kDegreesToRadians));
  rotation = Multiply(rotation, RotationY(ay * kDegreesToRadians));
  rotation = Multiply(rotation, RotationZ(az * kDegreesToRadians));
  transformDirty = 2;
}

void SceneNode::Scale(float a, float b, float c) {
  // The scale stays uniform: the first non-zero delta applies to all axes.
  float s = scale[0];
  // Scale(0, 0.5, 2) uses 0.5, so a scale of 1 becomes 1.5. A delta of -2 from 1 gives -1, which
  // is clamped to 0.01. With all deltas zero, y and z are still reset to x.
  float delta = a != 0 ? a : (b != 0 ? b : c);
  if (delta != 0) {
    s = scale[0] + delta;
    if (s < 0.01f) s = 0.01f;  // a node never shrinks to nothing or turns inside out
  }
  scale[0] = scale[1] = scale[2] = s;
  transformDirty = 2;
}

int GivenParameterCount(const CommandParams& params, int count) {
  int given = 0;
  // Counting stops at the first blank text and is capped at five: {"1", "  ", "3"} with count 3
  // gives 1.
  while (given < count && given < kCommandParamCount) {
    const char* text = params.p[given];
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '\0') break;
    ++given;
  }
  return given;
}

void SceneNode::HandleCommand(const char* command, int count, const CommandParams& params) {
  (void)count;
  (void)params;
  // A null command is ignored, and names match regardless of case. Every node type not overriding
  // this gets these five commands.
  if (command == nullptr) return;
  if (EqualsNoCase(command, "Show")) {
    SetVisible(true);
  } else if (EqualsNoCase(command, "Hide")) {
    SetVisible(false);
  } else if (EqualsNoCase(command, "Activate")) {
    SetActive(true);
  } else if (EqualsNoCase(command, "Deactivate")) {
    SetActive(false);
  } else if (EqualsNoCase(command, "ResetGFX")) {
    // Each modifier is stopped and then started again, in attachment order.
    for (GfxModifier* gfx : modifiers) {
      gfx->OnPlayStop();
      gfx->OnPlayStart();
    }
  }
}

// [SECTION] Registration helpers

SceneServices& SceneNode::Services() const { return GetScene()->Services(); }

void SceneNode::RegisterRender(int order) { RegisterRenderEntry(&SceneNode::Render, order); }

void SceneNode::RegisterRenderEntry(NodeRenderEntry entry, int order) {
  // A node without a scene silently registers nothing; the other helpers below behave the same
  // way.
  if (Scene* scene = GetScene()) scene->Queue().Register(this, entry, order);
}

void SceneNode::UnregisterRender() { UnregisterRenderEntry(&SceneNode::Render); }

void SceneNode::UnregisterRenderEntry(NodeRenderEntry entry) {
  if (Scene* scene = GetScene()) scene->Queue().Unregister(this, entry);
}

void SceneNode::AddToIndex(const char* listName) {
  if (Scene* scene = GetScene()) scene->Index().Add(this, listName);
}

void SceneNode::RemoveFromIndex(const char* listName) {
  if (Scene* scene = GetScene()) scene->Index().Remove(this, listName);
}

bool SceneNode::ScenePlaying() const {
  Scene* scene = GetScene();
  return scene != nullptr && scene->IsPlaying();
}

void SceneNode::SendSceneCommand(const char* target, const char* command, const CommandParams& params) const {
  if (Scene* scene = GetScene()) scene->SendCommand(target, command, params);
}

void GfxModifier::RegisterRender(int order) {
  // OwnerScene is null until owner is set, so calling this before Attach sets owner registers
  // nothing.
  if (Scene* scene = OwnerScene()) scene->Queue().Register(this, &GfxModifier::Render, order);
}

void GfxModifier::UnregisterRender() {
  if (Scene* scene = OwnerScene()) scene->Queue().Unregister(this, &GfxModifier::Render);
}

void ReleaseAndDeleteNode(SceneNode* node) {
  if (node == nullptr) return;
  // The scene is read before anything is released or deleted, so the cleanup below can still reach
  // the queue and index.
  Scene* scene = node->GetScene();
  for (GfxModifier* gfx : node->modifiers) {
    // Each modifier is released, stripped from the queue, then deleted, so no queue entry outlives
    // it.
    gfx->Release();
    if (scene != nullptr) scene->Queue().UnregisterAll(gfx);
    delete gfx;
  }
  // Emptied so the node's destructor does not delete the same modifiers a second time.
  node->modifiers.clear();
  node->Release();
  // A type that forgot an entry in Release must not leave a dangling pointer.
  if (scene != nullptr) {
    scene->Queue().UnregisterAll(node);
    scene->Index().RemoveEverywhere(node);
  }
  delete node;
}
