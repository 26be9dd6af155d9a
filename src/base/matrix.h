// The scene's matrices are the program's one 4x4 type (base/vector_math.h,
// a plain struct: row-major, row vectors, translation in the fourth row), so
// nodes hand them to the device as they are. The product is repeated here
// inline so that the scene core needs no device library to link.
#pragma once

#include "base/vector_math.h"  // Float4x4, kIdentity4x4

using Matrix4 = Float4x4;
constexpr Matrix4 kIdentityMatrix = kIdentity4x4;

// a x b: with row vectors, the transform a followed by b.
inline Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}
