// RenderQueue: registration into ordered layers and the walks that draw them.
#include "scene/render_queue.h"

#include "scene/type_registry.h"

// Scans to the first layer whose order is not below order and inserts an empty layer there when
// that layer's order differs, so layers_ stays ascending. For example, with orders {-24, 0, 24},
// order 5 stops at index 2, where 24 != 5, and the result is {-24, 0, 5, 24}. Any insertion
// invalidates references returned earlier.
RenderLayer& RenderQueue::LayerFor(int order) {
  size_t i = 0;
  while (i < layers_.size() && layers_[i].order < order) ++i;
  if (i == layers_.size() || layers_[i].order != order) {
    RenderLayer layer;
    layer.order = order;
    layers_.insert(layers_.begin() + ptrdiff_t(i), std::move(layer));
  }
  return layers_[i];
}

// A linear search that never creates a layer, unlike LayerFor.
const RenderLayer* RenderQueue::FindLayer(int order) const {
  for (const RenderLayer& layer : layers_)
    if (layer.order == order) return &layer;
  return nullptr;
}

void RenderQueue::Register(SceneNode* node, NodeRenderEntry entry, int order) {
  if (node == nullptr || entry == nullptr) return;
  // The layer is created even when the duplicate check below then refuses the entry.
  RenderLayer& layer = LayerFor(order);
  // Duplicates are judged by target within this layer only. The same node with another entry point
  // is refused here, but the node may still hold entries in other layers.
  for (const RenderEntry& e : layer.entries)
    if (e.node == node) return;
  // Only the node half is filled; DrawEntry tests node before gfx.
  layer.entries.push_back({node, nullptr, entry, nullptr});
}

void RenderQueue::Register(GfxModifier* gfx, GfxRenderEntry entry, int order) {
  if (gfx == nullptr || entry == nullptr) return;
  RenderLayer& layer = LayerFor(order);
  for (const RenderEntry& e : layer.entries)
    if (e.gfx == gfx) return;
  layer.entries.push_back({nullptr, gfx, nullptr, entry});
}

void RenderQueue::Unregister(SceneNode* node, NodeRenderEntry entry) {
  for (RenderLayer& layer : layers_)
    for (size_t i = 0; i < layer.entries.size(); ++i)
      if (layer.entries[i].node == node && layer.entries[i].nodeEntry == entry) {
        // Only the first match goes; erase keeps the remaining entries in registration order.
        layer.entries.erase(layer.entries.begin() + ptrdiff_t(i));
        return;
      }
}

void RenderQueue::Unregister(GfxModifier* gfx, GfxRenderEntry entry) {
  for (RenderLayer& layer : layers_)
    for (size_t i = 0; i < layer.entries.size(); ++i)
      if (layer.entries[i].gfx == gfx && layer.entries[i].gfxEntry == entry) {
        layer.entries.erase(layer.entries.begin() + ptrdiff_t(i));
        return;
      }
}

void RenderQueue::UnregisterAll(const void* target) {
  for (RenderLayer& layer : layers_)
    std::erase_if(layer.entries, [target](const RenderEntry& e) {
      // Comparing as void* lets one call drop the node entries and the modifier entries of
      // whatever object sits at target, in every layer.
      return static_cast<const void*>(e.node) == target || static_cast<const void*>(e.gfx) == target;
    });
}

void RenderQueue::SetPostProcessStage(StageFunction stage, void* context) {
  stage_ = stage;
  stageContext_ = context;
}

void RenderQueue::RunStage() {
  // A null stage makes the post-processing slot a no-op.
  if (stage_ != nullptr) stage_(stageContext_);
}

void RenderQueue::DrawEntry(size_t li, size_t ei, bool playing, const SceneNode* onlyNode,
                            bool withModifiers) {
  // Copy the entry: its entry point may register more entries and move the array.
  RenderEntry e = layers_[li].entries[ei];
  // The layer's order is handed to the entry point as its second argument.
  int order = layers_[li].order;
  if (e.node != nullptr) {
    if (onlyNode != nullptr && e.node != onlyNode) return;
    if (!e.node->IsVisible() || e.node->renderSuppressed) return;
    // The when-playing rule applies to nodes only; modifier entries below check their owner's
    // visibility but not its type or renderSuppressed.
    if (playing && !e.node->GetTypeInfo().RendersWhenPlaying()) return;
    (e.node->*e.nodeEntry)(0, order);
  } else if (e.gfx != nullptr) {
    // With onlyNode null, as in DrawAll, every modifier passes this test. With a node given,
    // modifiers are drawn only when withModifiers is set and they belong to that node.
    if (onlyNode != nullptr && (!withModifiers || e.gfx->owner != onlyNode)) return;
    if (e.gfx->owner == nullptr || !e.gfx->owner->IsVisible()) return;
    (e.gfx->*e.gfxEntry)(0, order);
  }
}

void RenderQueue::DrawLayerAt(size_t li, bool playing) {
  // The sizes are re-read on every step because an entry point may register entries. Entries
  // appended to this layer during the walk are drawn in the same pass.
  for (size_t ei = 0; li < layers_.size() && ei < layers_[li].entries.size(); ++ei)
    DrawEntry(li, ei, playing, nullptr, false);
}

void RenderQueue::DrawAll(bool playing) {
  bool stageDone = false;
  for (size_t li = 0; li < layers_.size(); ++li) {
    int order = layers_[li].order;
    // The stage runs once, before the first layer above 24. With orders {0, 24, 25}, layers 0 and
    // 24 are drawn, then the stage runs, then layer 25.
    if (!stageDone && order > kPostProcessAfterLayer) {
      RunStage();
      stageDone = true;
    }
    if (order == kDepthMaskLayer) continue;
    DrawLayerAt(li, playing);
  }
  // When no layer is above 24, including when there are no layers, the stage runs after
  // everything.
  if (!stageDone) RunStage();
}

void RenderQueue::DrawDepthMask(bool playing) {
  // Layer orders are unique, so at most one layer matches.
  for (size_t li = 0; li < layers_.size(); ++li)
    if (layers_[li].order == kDepthMaskLayer) DrawLayerAt(li, playing);
}

void RenderQueue::RenderNodeNow(SceneNode* node, bool withModifiers, bool playing) {
  if (node == nullptr) return;
  for (size_t li = 0; li < layers_.size(); ++li) {
    // Unlike DrawAll, this walk never runs the post-processing stage.
    if (layers_[li].order == kDepthMaskLayer) continue;
    for (size_t ei = 0; li < layers_.size() && ei < layers_[li].entries.size(); ++ei)
      DrawEntry(li, ei, playing, node, withModifiers);
  }
}
