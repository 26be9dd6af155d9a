// OverlayQuad: the overlay node types' flat, alpha-blended quads.
#include "nodes/overlay/overlay_quad.h"

#include "scene/scene_services.h"

// End sets fixed values back (depth test on, blending off) and does not restore whatever was set
// before Begin.
void OverlayQuad::Begin(SceneServices& services) {
  RenderDevice& device = services.device;
  device.SetRenderState(kRsZEnable, 0);
  device.SetRenderState(kRsAlphaBlendEnable, 1);
  device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  device.ResetFirstStage();
}

void OverlayQuad::End(SceneServices& services) {
  RenderDevice& device = services.device;
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsZEnable, 1);
}

void OverlayQuad::Draw(SceneServices& services, int texture, float x, float y, float w, float h, float alpha,
                       float u0, float u1) {
  if (!services.device.HasDevice()) return;
  // The four-vertex buffer is made once and its slot kept for later draws.
  if (slot < 0) services.geometry.CreateVertexBuffer(slot, FormatScreen, 4);
  // Alpha is clamped to a byte, so 0.5 gives 127 and values outside 0..1 give 0 or 255.
  uint32_t a = uint32_t(alpha < 0 ? 0 : alpha > 1 ? 255 : alpha * 255);
  services.geometry.Select(0, slot);
  services.textures.BindOrWhite(0, texture);
  // The vertex colour is white, with the alpha in the top byte.
  services.geometry.SetQuad(slot, x, y, w, h, a << 24 | 0x00FFFFFFu, u0, 0, u1, 1, 0.75f);
  services.device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
}
