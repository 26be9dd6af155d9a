// RenderServices: the render side of a program's services, the device (the
// program's) with the texture cache, the effect cache, the geometry
// buffers and the post-processing chain made over it. Whoever draws is handed one (meshes; nodes through
// their scene's SceneServices); a program or a test suite owns its own.
#pragma once

#include "render/effect_cache.h"
#include "render/geometry_buffers.h"
#include "render/post/post_process_chain.h"
#include "render/texture_cache.h"

class Log;

class RenderServices {
 public:
  // The caches write their failures to log when one is given.
  explicit RenderServices(RenderDevice& device, Log* log = nullptr)
      : device(device), textures(device, log), effects(device, log), geometry(device),
        post(device, textures, effects, geometry) {}
  RenderServices(const RenderServices&) = delete;
  RenderServices& operator=(const RenderServices&) = delete;

  RenderDevice& device;
  TextureCache textures;
  EffectCache effects;
  GeometryBuffers geometry;
  PostProcessChain post;  // its targets are made by post.Initialize, after the device
};
