// Point sprites for particles: the screen test that decides, per particle,
// between one point and a quad (see point_sprites.h).
#include "nodes/particles/point_sprites.h"

#include <algorithm>

PointSpriteView::PointSpriteView(const Float4x4& worldViewProj, const Float4x4& projection, float width,
                                 float height, float maxPointSize)
    : m_(worldViewProj), width_(width), height_(height), maxPointSize_(maxPointSize) {
  const Float4x4& p = projection;
  xScale_ = 0.5f * p.m[0][0] * width;
  yScale_ = 0.5f * p.m[1][1] * height;
  widest_ = std::max(xScale_, yScale_);
  // The square's sides stay along the screen's axes only when neither axis
  // leaks into the other.
  usable_ = xScale_ > 0 && yScale_ > 0 && p.m[0][1] == 0 && p.m[1][0] == 0 && maxPointSize >= 2;
}

float PointSpriteView::PointWidth(float x, float y, float z, float size, float turnScale) const {
  if (!usable_) return 0;
  const Float4x4& m = m_;
  const float w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  if (!(w > 0)) return 0;  // behind the eye, or not a number
  const float pointWidth = size * turnScale * widest_ / w;
  // Below a pixel a quad covers a pixel centre or none; a point always one.
  if (!(pointWidth >= 1 && pointWidth <= maxPointSize_)) return 0;
  const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
  const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
  const float px = (cx / w * 0.5f + 0.5f) * width_, py = (cy / w * 0.5f + 0.5f) * height_;
  const float half = 0.5f * pointWidth;
  // A point whose centre leaves the view vanishes whole: such particles
  // stay quads, which the view cuts.
  if (!(px - half >= 0 && px + half <= width_ && py - half >= 0 && py + half <= height_)) return 0;
  return pointWidth;
}
