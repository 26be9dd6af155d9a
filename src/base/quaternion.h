// Quaternions and rotation matrices with the results of the D3DX functions the
// program's files were made with: row-major matrices for row vectors, a
// quaternion (x, y, z, w) turning a row vector the way its matrix does.
#pragma once

#include "base/vector_math.h"

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

Quaternion QuaternionNormalize(const Quaternion& q);  // identity for a zero quaternion
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);
// The rotation of a matrix's upper 3x3 (assumed orthonormal, no scale).
Quaternion QuaternionRotationMatrix(const Float4x4& m);
// The rotation matrix of a quaternion (normalised first), translation zero.
Float4x4 MatrixRotationQuaternion(const Quaternion& q);
// A rotation and translation: q's matrix with (tx, ty, tz) in the fourth row.
Float4x4 MatrixRotationTranslation(const Quaternion& q, const Float3& t);
// Splits a matrix into scale, rotation and translation; false when a scale is
// zero (the rotation is then identity).
bool MatrixDecompose(const Float4x4& m, Float3& scale, Quaternion& rotation, Float3& translation);

// Rotations by an angle in radians about one axis, as D3DXMatrixRotationX/Y/Z.
Float4x4 MatrixRotationX(float radians);
Float4x4 MatrixRotationY(float radians);
Float4x4 MatrixRotationZ(float radians);
// The direction v (w = 0) turned by m's upper 3x3.
Float3 TransformNormal(const Float3& v, const Float4x4& m);
// The vector v turned by the quaternion q.
Float3 RotateVector(const Quaternion& q, const Float3& v);
