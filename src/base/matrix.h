// The scene's matrices are the program's one 4x4 type (base/vector_math.h,
// a plain struct: row-major, row vectors, translation in the fourth row), so
// nodes hand them to the device as they are.
#pragma once

#include "base/vector_math.h"  // Float4x4, kIdentity4x4, MatrixMultiply

using Matrix4 = Float4x4;
constexpr Matrix4 kIdentityMatrix = kIdentity4x4;

// a x b: with row vectors, the transform a followed by b.
inline Matrix4 Multiply(const Matrix4& a, const Matrix4& b) { return MatrixMultiply(a, b); }
