// Helpers of the camera tests: paths built from points, a scene with the
// program's node types, and fixed frame steps.
#pragma once

#include <cmath>
#include <initializer_list>

#include "nodes/camera/camera_path.h"
#include "base/vector_math.h"

// A step that adds up exactly in binary, so distances at whole seconds are exact.
constexpr float kStep = 1.0f / 64;

// Points with automatic tangents at speed; looped paths get the repeated
// point 0 and the closing segment.
inline void MakePath(CameraPath& path, std::initializer_list<Float3> points, float speed = 2, bool looped = false) {
  path.handles.clear();
  path.looped = looped;
  bool first = true;
  auto add = [&](const Float3& p) {
    if (!first) {
      path.handles.push_back({});  // the two controls, placed by Recompute
      path.handles.push_back({});
    }
    first = false;
    PathHandle h;
    h.x = p.x, h.y = p.y, h.z = p.z;
    h.speed = speed;
    path.handles.push_back(h);
  };
  for (const Float3& p : points) add(p);
  if (looped) add(*points.begin());
  path.Recompute();
}

inline float Distance(const Float3& a, const Float3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
