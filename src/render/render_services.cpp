/*
 * Builds one RenderServices for the whole program on first use, over the shared device and log,
 * and hands out its caches.
 */
#include "render/render_services.h"

#include "log/log.h"

RenderServices& TheRenderServices() {
  static RenderServices services(TheRenderDevice(), &TheLog());
  return services;
}

TextureCache& TheTextureCache() { return TheRenderServices().textures; }
EffectCache& TheEffectCache() { return TheRenderServices().effects; }
GeometryBuffers& TheGeometryBuffers() { return TheRenderServices().geometry; }
