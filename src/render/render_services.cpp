#include "render/render_services.h"

TextureCache& TheTextureCache() {
  static TextureCache cache(TheRenderDevice());
  return cache;
}

EffectCache& TheEffectCache() {
  static EffectCache cache(TheRenderDevice());
  return cache;
}

GeometryBuffers& TheGeometryBuffers() {
  static GeometryBuffers buffers(TheRenderDevice());
  return buffers;
}
