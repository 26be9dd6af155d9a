// Which particles may be drawn as single point sprites instead of two
// triangles. A camera-facing square lies at one depth, so on the screen it is
// a rectangle (a square under a projection that scales x and y alike) that a
// point sprite covers; the fragment program maps the point back onto the
// square. Only the point's own limits differ: it is dropped whole when its
// centre leaves the view, it has a largest size, and below a pixel it still
// lights one. Particles near those limits stay quads, so the picture is the
// same either way.
#pragma once

#include "base/vector_math.h"

// Points of a turning particle are wider by this, so the turned square fits.
inline constexpr float kTurningSpriteScale = 1.41421356f;

class PointSpriteView {
 public:
  // worldViewProj: the matrix the particle effect projects with (row
  // vectors); projection: its projection part; width x height: the
  // viewport; maxPointSize: the renderer's widest point (0: none). A
  // projection that mixes x and y makes every particle a quad.
  PointSpriteView(const Float4x4& worldViewProj, const Float4x4& projection, float width, float height,
                  float maxPointSize);
  PointSpriteView() = default;

  bool Usable() const { return usable_; }
  // The point's width in pixels for a particle of the given full size
  // centred at (x, y, z), or 0 when it must be drawn as a quad. turnScale is
  // 1, or kTurningSpriteScale for a turning particle.
  float PointWidth(float x, float y, float z, float size, float turnScale) const;
  // How much wider than the square the point is along x and y (1 and 1 for
  // a still square under a projection that scales x and y alike).
  float SpriteScaleX(float turnScale) const { return turnScale * widest_ / xScale_; }
  float SpriteScaleY(float turnScale) const { return turnScale * widest_ / yScale_; }

 private:
  Float4x4 m_{};
  float width_ = 0, height_ = 0;
  // Screen pixels per unit of size at w = 1, along x and y, and the larger.
  float xScale_ = 1, yScale_ = 1, widest_ = 1;
  float maxPointSize_ = 0;
  bool usable_ = false;
};
