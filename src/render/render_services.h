// The program's one texture cache, effect cache and geometry buffers, made on
// first use over TheRenderDevice(). Node types draw through these; the saver
// shell sets them up (subsystem hooks) once the device exists. Tests that
// bring their own device make their own caches instead.
#pragma once

#include "render/effect_cache.h"
#include "render/geometry_buffers.h"
#include "render/texture_cache.h"

TextureCache& TheTextureCache();
EffectCache& TheEffectCache();
GeometryBuffers& TheGeometryBuffers();
