// The RenderQueue: ordered render layers holding node and modifier entry
// points, the once-per-frame post-processing slot, and the depth-mask layer
// that only the post-processing stage draws. Depends on scene_node.h.
#pragma once

#include <cstddef>
#include <vector>

#include "scene/scene_node.h"

constexpr int kDepthMaskLayer = -24;       // drawn only by the post-processing stage
constexpr int kPostProcessAfterLayer = 24;  // the stage runs before the first layer above this

struct RenderEntry {
  SceneNode* node = nullptr;  // exactly one of node/gfx is set, with its entry point
  GfxModifier* gfx = nullptr;
  NodeRenderEntry nodeEntry = nullptr;
  GfxRenderEntry gfxEntry = nullptr;
};

struct RenderLayer {
  int order = 0;
  std::vector<RenderEntry> entries;  // registration order
};

class RenderQueue {
 public:
  using StageFunction = void (*)(void* context);

  // Adds the entry to the layer of that order (created in ascending place when
  // missing) unless the layer already holds an entry for the same target.
  void Register(SceneNode* node, NodeRenderEntry entry, int order);
  void Register(GfxModifier* gfx, GfxRenderEntry entry, int order);
  // Removes the first entry, in any layer, with that target and entry point.
  void Unregister(SceneNode* node, NodeRenderEntry entry);
  void Unregister(GfxModifier* gfx, GfxRenderEntry entry);
  // Removes every entry of the target (used before a target is destroyed).
  void UnregisterAll(const void* target);

  // The post-processing stage, run exactly once per DrawAll.
  void SetPostProcessStage(StageFunction stage, void* context);

  // The main pass: every layer in ascending order except the depth-mask layer,
  // the post-processing stage before the first layer above 24 (or after the
  // last layer when there is none). Hidden and suppressed nodes are skipped;
  // while playing, so are the nodes of types that do not render when playing.
  void DrawAll(bool playing);
  // Draws the depth-mask layer with the same visibility rule (for the
  // post-processing stage).
  void DrawDepthMask(bool playing);
  // Draws node's own entries, layer by layer and skipping the depth-mask
  // layer, and with withModifiers the entries of its modifiers too.
  void RenderNodeNow(SceneNode* node, bool withModifiers, bool playing);

  int LayerCount() const { return int(layers_.size()); }
  const RenderLayer& LayerAt(int i) const { return layers_[size_t(i)]; }
  const RenderLayer* FindLayer(int order) const;

 private:
  RenderLayer& LayerFor(int order);
  // Draws entry e of layer li when the visibility rule lets it; reads the
  // layer array afresh, since an entry point may register further entries.
  void DrawEntry(size_t li, size_t ei, bool playing, const SceneNode* onlyNode, bool withModifiers);
  void DrawLayerAt(size_t li, bool playing);
  void RunStage();

  std::vector<RenderLayer> layers_;  // ascending order; layers are never removed
  StageFunction stage_ = nullptr;
  void* stageContext_ = nullptr;
};
