/*
 * Converts rotations between quaternions and row-major matrices used with row vectors, splits a
 * matrix into scale, rotation and translation, and slerps between two quaternions.
 * MatrixRotationQuaternion normalises its input, so MatrixRotationTranslation and RotateVector,
 * which build on it, never scale what they turn. QuaternionRotationMatrix expects an orthonormal
 * upper 3x3, which is why MatrixDecompose divides each row by its length before calling it, and it
 * normalises its own result.
 */
#include "base/quaternion.h"

#include <cmath>

Quaternion QuaternionNormalize(const Quaternion& q) {
  float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A zero, infinite or NaN length (NaN fails the first test but not isfinite) gives the default
  // Quaternion (0, 0, 0, 1), the identity, instead of a division by zero.
  if (length <= 0.f || !std::isfinite(length)) return {};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = 1.f;
  // q and -q are the same rotation; a negative dot product means the arc to b is the long one, so
  // the dot is flipped and b's weight negated, blending toward -b (for example a dot of -0.5
  // becomes 0.5 with sign -1).
  if (cosine < 0.f) {  // the shorter of the two arcs
    cosine = -cosine;
    sign = -1.f;
  }
  float fromA = 1.f - t, fromB = t;
  // Above 0.9999 the angle is so small that sin(angle) is near zero and the divisions would lose
  // precision, so the linear weights 1 - t and t are kept.
  if (cosine < 0.9999f) {  // nearly equal quaternions interpolate linearly
    float angle = std::acos(cosine);
    float sine = std::sin(angle);
    fromA = std::sin((1.f - t) * angle) / sine;
    fromB = std::sin(t * angle) / sine;
  }
  // Only b's weight takes the sign, which applies the shorter-arc choice made above.
  fromB *= sign;
  return {fromA * a.x + fromB * b.x, fromA * a.y + fromB * b.y, fromA * a.z + fromB * b.z,
          fromA * a.w + fromB * b.w};
}

Float4x4 MatrixRotationQuaternion(const Quaternion& source) {
  Quaternion q = QuaternionNormalize(source);
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Rows are the transpose of the column-vector formulas, so a row vector times this matrix turns
  // as q does; the identity quaternion gives kIdentity4x4.
  return {{{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0},
           {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0},
           {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0},
           {0, 0, 0, 1}}};
}

Float4x4 MatrixRotationTranslation(const Quaternion& q, const Float3& t) {
  Float4x4 m = MatrixRotationQuaternion(q);
  // Row vectors take translation from the fourth row, so v * m is rotated first and then moved by
  // t.
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  return m;
}

Quaternion QuaternionRotationMatrix(const Float4x4& m) {
  // The transpose of the usual column-vector formulas, since m is row-major
  // for row vectors.
  float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  Quaternion q;
  // Each branch divides by s built from the largest of w, x, y and z, keeping s away from zero: a
  // half turn about X has diagonal (1, -1, -1) and trace -1, so the second branch runs with s =
  // sqrt(4) * 2 = 4, giving x = 1 and the others 0.
  if (trace > 0.f) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q.w = 0.25f * s;
    q.x = (m.m[1][2] - m.m[2][1]) / s;
    q.y = (m.m[2][0] - m.m[0][2]) / s;
    q.z = (m.m[0][1] - m.m[1][0]) / s;
  } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
    float s = std::sqrt(1.f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.f;
    q.w = (m.m[1][2] - m.m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m.m[1][0] + m.m[0][1]) / s;
    q.z = (m.m[2][0] + m.m[0][2]) / s;
  } else if (m.m[1][1] > m.m[2][2]) {
    float s = std::sqrt(1.f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.f;
    q.w = (m.m[2][0] - m.m[0][2]) / s;
    q.x = (m.m[1][0] + m.m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m.m[2][1] + m.m[1][2]) / s;
  } else {
    float s = std::sqrt(1.f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.f;
    q.w = (m.m[0][1] - m.m[1][0]) / s;
    q.x = (m.m[2][0] + m.m[0][2]) / s;
    q.y = (m.m[2][1] + m.m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return QuaternionNormalize(q);
}

bool MatrixDecompose(const Float4x4& m, Float3& scale, Quaternion& rotation, Float3& translation) {
  translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  float s[3];
  // With row vectors each of the first three rows is a scaled basis axis, so its length is that
  // axis's scale: MatrixScaling(2, 3, 4) gives scale (2, 3, 4).
  for (int row = 0; row < 3; ++row)
    s[row] = std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
  scale = {s[0], s[1], s[2]};
  // Scale and translation are already written when a zero scale returns false; only the rotation
  // falls back to identity.
  if (s[0] == 0.f || s[1] == 0.f || s[2] == 0.f) {
    rotation = {};
    return false;
  }
  Float4x4 pure = kIdentity4x4;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) pure.m[row][column] = m.m[row][column] / s[row];
  rotation = QuaternionRotationMatrix(pure);
  return true;
}

Float4x4 MatrixRotationX(float a) {
  // Row-vector form: at a = pi/2, (0, 1, 0) times this matrix gives (0, 0, 1).
  float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Float4x4 MatrixRotationY(float a) {
  float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

Float4x4 MatrixRotationZ(float a) {
  float c = std::cos(a), s = std::sin(a);
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Float3 TransformNormal(const Float3& v, const Float4x4& m) {
  // Only the upper 3x3 is used, so the fourth row's translation never moves a direction.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Rebuilds and normalises q's matrix on each call, so a quaternion that is not of unit length
// still turns v without scaling it.
Float3 RotateVector(const Quaternion& q, const Float3& v) { return TransformNormal(v, MatrixRotationQuaternion(q)); }
