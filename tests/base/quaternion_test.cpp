// Quaternion and rotation maths against the matrices D3DX gives for the same
// rotations.
#include "base/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pi to float precision; the angles below use it for quarter turns.
constexpr float kPi = 3.14159265f;

// Compares all sixteen entries within an absolute 1e-5 and reports the row and column of any entry
// that differs.
void ExpectMatrixNear(const Float4x4& a, const Float4x4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// Builds the rotation of the given angle about a unit axis as (axis·sin(θ/2), cos(θ/2)). For
// example, a quarter turn about y gives about (0, 0.7071, 0, 0.7071). The result is unit length
// only when the axis is.
Quaternion AxisAngle(float x, float y, float z, float radians) {
  float s = std::sin(radians / 2);
  return {x * s, y * s, z * s, std::cos(radians / 2)};
}

TEST(Quaternion, MatrixMatchesAxisRotations) {
  // The angles include a negative one and one close to pi, not only small positive ones.
  const float angles[] = {0.3f, kPi / 2, -2.0f, 3.0f};
  for (float a : angles) {
    ExpectMatrixNear(MatrixRotationQuaternion(AxisAngle(1, 0, 0, a)), MatrixRotationX(a));
    ExpectMatrixNear(MatrixRotationQuaternion(AxisAngle(0, 1, 0, a)), MatrixRotationY(a));
    ExpectMatrixNear(MatrixRotationQuaternion(AxisAngle(0, 0, 1, a)), MatrixRotationZ(a));
  }
}

TEST(Quaternion, RowVectorTurnsLikeD3dx) {
  // D3DXMatrixRotationY(90 degrees) takes the row vector (1, 0, 0) to (0, 0, -1).
  Float3 v = TransformNormal({1, 0, 0}, MatrixRotationY(kPi / 2));
  EXPECT_NEAR(v.x, 0, 1e-6f);
  EXPECT_NEAR(v.z, -1, 1e-6f);
  // Rotating directly with the quaternion must land where the matrix path does, at z = -1.
  Float3 w = RotateVector(AxisAngle(0, 1, 0, kPi / 2), {1, 0, 0});
  EXPECT_NEAR(w.z, -1, 1e-6f);
}

TEST(Quaternion, MatrixRoundTripCoversEveryBranch) {
  // Rotations near 180 degrees about each axis take the non-trace branches.
  const Quaternion cases[] = {AxisAngle(1, 0, 0, 3.1f), AxisAngle(0, 1, 0, 3.1f), AxisAngle(0, 0, 1, 3.1f),
                              QuaternionNormalize({0.2f, -0.5f, 0.4f, 0.7f})};
  for (const Quaternion& q : cases) {
    Float4x4 m = MatrixRotationQuaternion(q);
    // The check compares matrices rather than quaternions because q and -q are the same rotation,
    // so the round trip may come back with the opposite sign.
    ExpectMatrixNear(MatrixRotationQuaternion(QuaternionRotationMatrix(m)), m);
  }
}

TEST(Quaternion, SlerpTakesTheShorterArcAtConstantSpeed) {
  // A zero angle gives the identity quaternion (0, 0, 0, 1), so halfway between a and b is an
  // eighth turn about y.
  Quaternion a = AxisAngle(0, 1, 0, 0.f), b = AxisAngle(0, 1, 0, kPi / 2);
  Float4x4 half = MatrixRotationQuaternion(QuaternionSlerp(a, b, 0.5f));
  ExpectMatrixNear(half, MatrixRotationY(kPi / 4));
  // -b is the same rotation; slerp must not go the long way round.
  Quaternion negB = {-b.x, -b.y, -b.z, -b.w};
  ExpectMatrixNear(MatrixRotationQuaternion(QuaternionSlerp(a, negB, 0.5f)), MatrixRotationY(kPi / 4));
  ExpectMatrixNear(MatrixRotationQuaternion(QuaternionSlerp(a, b, 1.f)), MatrixRotationY(kPi / 2));
}

TEST(Quaternion, DecomposeSplitsScaleRotationTranslation) {
  Quaternion q = AxisAngle(0, 0, 1, 0.7f);
  // With row vectors, this product scales first, then rotates, then translates, which is the order
  // the decomposition has to undo.
  Float4x4 m = MatrixMultiply(MatrixScaling(2, 3, 4), MatrixRotationTranslation(q, {5, 6, 7}));
  Float3 scale, translation;
  Quaternion rotation;
  ASSERT_TRUE(MatrixDecompose(m, scale, rotation, translation));
  EXPECT_NEAR(scale.x, 2, 1e-5f);
  EXPECT_NEAR(scale.z, 4, 1e-5f);
  EXPECT_NEAR(translation.y, 6, 1e-5f);
  ExpectMatrixNear(MatrixRotationQuaternion(rotation), MatrixRotationQuaternion(q));
  // A zero y scale leaves no rotation to recover, so the decomposition must report failure.
  Float4x4 flat = MatrixScaling(1, 0, 1);
  EXPECT_FALSE(MatrixDecompose(flat, scale, rotation, translation));
}

}  // namespace
