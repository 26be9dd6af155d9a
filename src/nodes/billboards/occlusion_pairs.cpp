// The glows' occlusion query pairs: creation, the two counting draws and the
// read of the previous frame's pair.
#include "nodes/billboards/occlusion_pairs.h"

#include "render/render_device.h"

void OcclusionPairs::Create(RenderDevice& device) {
  available_ = device.SupportsOcclusionQueries();
  if (!available_) return;
  for (auto& pair : queries_)
    for (int& q : pair) q = device.CreateOcclusionQuery();
}

void OcclusionPairs::Release(RenderDevice& device) {
  for (auto& pair : queries_)
    for (int& q : pair) device.ReleaseQuery(q), q = -1;
  available_ = false;
}

// The occluder is counted without the far plane's cut: a light beyond it
// (the Sun always stands 350 away) lies on the far depth, where only what
// the scene left empty (the cleared depth) lets it pass.
void OcclusionPairs::BeginCounting(RenderDevice& device, bool depthTest) {
  device.GetRenderState(kRsZFunc, &zFunc_);
  device.SetRenderState(kRsZFunc, kCmpLessEqual);
  device.SetRenderState(kRsClipping, 0);
  device.SetRenderState(kRsZEnable, depthTest ? 1 : 0);
  device.SetRenderState(kRsZWriteEnable, 0);
  device.SetRenderState(kRsColorWriteEnable, 0);
  device.BeginQuery(queries_[pairIndex][0]);
}

void OcclusionPairs::SwitchToVisible(RenderDevice& device) {
  device.EndQuery(queries_[pairIndex][0]);
  device.SetRenderState(kRsZEnable, 1);
  device.BeginQuery(queries_[pairIndex][1]);
}

void OcclusionPairs::FinishAndRead(RenderDevice& device, uint32_t colourMask) {
  device.EndQuery(queries_[pairIndex][1]);
  device.SetRenderState(kRsClipping, 1);
  device.SetRenderState(kRsZFunc, zFunc_);
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsColorWriteEnable, colourMask);
  pairIndex ^= 1;
  // Issued a frame ago: normally long done, so the read does not wait.
  totalPixels = device.GetQueryResult(queries_[pairIndex][0]);
  visiblePixels = device.GetQueryResult(queries_[pairIndex][1]);
}
