// The planar reflection both water types share: the view mirrored about a
// horizontal water plane, a projection whose near plane is the water plane
// (so nothing below the water reaches the mirror), and the pass that draws
// the scene's sky boxes (NodeIndex "SkyBox") and every node of the list
// "ReflectedGeometry" into a render target of its own. The mirrored picture is also flipped left to right, which
// keeps every triangle's winding as in the main view (two mirrors make a
// turn), so the culling of every effect stays right; the water effects
// read the target with u turned back. Depends on the scene core and the
// render device and texture cache.
#pragma once

#include <cstdint>

#include "base/vector_math.h"

class GpuSurface;
class Scene;
class SceneServices;

// The reflection about the plane y = height (row vectors).
Float4x4 ReflectionAboutY(float height);

// projection with its near plane moved onto the plane y = clipHeight (points
// with y >= clipHeight are kept) as seen through view. False, with out =
// projection, when the eye is not below the plane in view (the plane would
// then cut away what should show).
bool ObliqueClipProjection(const Float4x4& view, const Float4x4& projection, float clipHeight, Float4x4& out);

// The projection turned left to right.
Float4x4 MirroredX(const Float4x4& projection);

// The reflection target's edge in pixels: the knob of the reflection's cost.
// Every reflected node is drawn again into it, so its fill is paid per
// marked node; the water reads it bent by the waves, where 256 looks as
// good as 512. Measured on the demo (CPU per frame, one llvmpipe thread):
// see the commit that set it.
constexpr int kReflectionTargetSize = 256;

class PlanarReflection {
 public:
  // The target's edge in pixels; Create makes the target and its depth surface.
  int size = kReflectionTargetSize;
  bool Create(SceneServices& services);
  // Gives back the surfaces Draw keeps (before the device goes).
  void Release();
  // Draws the scene's reflected geometry mirrored about y = planeHeight and
  // cut at y = clipHeight into the target, cleared to clearColour (ARGB).
  // Restores the view, projection, viewport and render target.
  void Draw(Scene& scene, float planeHeight, float clipHeight, uint32_t clearColour);
  // The texture cache index of the picture (-1 before Create).
  int Target() const { return target_; }
  // What Draw set last: the mirrored view and the projection it drew with.
  const Float4x4& LastView() const { return lastView_; }
  const Float4x4& LastProjection() const { return lastProjection_; }

 private:
  int target_ = -1, depth_ = -1;
  // The target's surfaces, taken once: asking the cache for them makes a
  // new surface object on every call.
  GpuSurface* colourSurface_ = nullptr;
  GpuSurface* depthSurface_ = nullptr;
  Float4x4 lastView_ = kIdentity4x4, lastProjection_ = kIdentity4x4;
};
