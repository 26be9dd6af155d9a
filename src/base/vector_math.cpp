// Matrix and vector maths of the render device (see vector_math.h).
#include "base/vector_math.h"

#include <cmath>

namespace {

// Divides by the length (not Normalized's reciprocal): the view matrices
// keep the exact values they have always had.
bool Normalize(Float3& v) {
  // Lengths at or below 1e-12 return false with v unchanged, so MatrixLookAtLH can refuse
  // coincident points or an up vector parallel to the view.
  float length = std::sqrt(Dot(v, v));
  if (length <= 1e-12f) return false;
  v = {v.x / length, v.y / length, v.z / length};
  return true;
}

}  // namespace

Float4x4 MatrixMultiply(const Float4x4& a, const Float4x4& b) {
  // Element (i, j) is row i of a dotted with column j of b.
  Float4x4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

bool MatrixInverse(const Float4x4& a, Float4x4& out) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double w[4][8];
  // The working rows are [a | I]; once the left half is reduced to the identity, the right half is
  // the inverse.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) w[i][j] = a.m[i][j], w[i][j + 4] = i == j ? 1.0 : 0.0;
  for (int c = 0; c < 4; ++c) {
    // Partial pivoting takes the largest magnitude at or below row c; below 1e-12 the matrix
    // counts as singular, and out stays untouched because it is only written after the loop.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
    if (std::fabs(w[pivot][c]) < 1e-12) return false;
    if (pivot != c)
      for (int j = 0; j < 8; ++j) std::swap(w[c][j], w[pivot][j]);
    double inv = 1.0 / w[c][c];
    for (int j = 0; j < 8; ++j) w[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = w[r][c];
      for (int j = 0; j < 8; ++j) w[r][j] -= f * w[c][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(w[i][j + 4]);
  return true;
}

bool MatrixLookAtLH(const Float3& eye, const Float3& at, const Float3& up, Float4x4& out) {
  // Left-handed: z runs from eye toward at, x = up x z, y = z x x; eye at the origin, at (0, 0, 1)
  // and up (0, 1, 0) give axes (1, 0, 0), (0, 1, 0), (0, 0, 1) and an identity view.
  Float3 z = at - eye;
  if (!Normalize(z)) return false;
  Float3 x = Cross(up, z);
  if (!Normalize(x)) return false;
  Float3 y = Cross(z, x);
  // The axes go into columns, so the upper 3x3 is the inverse of the camera's rotation, and the
  // fourth row moves the eye to the origin.
  out = {{{x.x, y.x, z.x, 0},
          {x.y, y.y, z.y, 0},
          {x.z, y.z, z.z, 0},
          {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}}};
  return true;
}

Float4x4 MatrixScaling(float x, float y, float z) {
  return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

Float4x4 MatrixTranslation(float x, float y, float z) {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

Float3 TransformCoord(const Float3& p, const Float4x4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
