// The 4x4 matrix and 3-vector maths of the render device, with the results of
// the published D3DX functions the program is written against: row-major
// matrices used with row vectors (translation in the fourth row), left-handed
// look-at and perspective. The 3-vector helpers are inline: curve walks and
// mesh builders call them in their inner loops.
#pragma once

#include <cmath>

struct Float3 {
  float x = 0, y = 0, z = 0;
};

// [SECTION] 3-vectors
inline Float3 operator+(const Float3& a, const Float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 operator-(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 operator*(const Float3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Float3 Cross(const Float3& a, const Float3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Float3& a) { return std::sqrt(Dot(a, a)); }
// a scaled by the reciprocal of its length; ifZero when a has no length.
inline Float3 Normalized(const Float3& a, const Float3& ifZero = {}) {
  float length = Length(a);
  return length > 0 ? a * (1.f / length) : ifZero;
}

// [SECTION] 4x4 matrices

struct Float4x4 {
  float m[4][4];
  const float* Data() const { return &m[0][0]; }
};

constexpr Float4x4 kIdentity4x4 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// a x b: with row vectors, a's transform followed by b's.
Float4x4 MatrixMultiply(const Float4x4& a, const Float4x4& b);
// False (and out untouched) for a singular matrix.
bool MatrixInverse(const Float4x4& a, Float4x4& out);
// False (and out untouched) when eye and at coincide or up is parallel to the view.
bool MatrixLookAtLH(const Float3& eye, const Float3& at, const Float3& up, Float4x4& out);
Float4x4 MatrixScaling(float x, float y, float z);
Float4x4 MatrixTranslation(float x, float y, float z);
// The point transformed by m (w taken as 1, result not divided).
Float3 TransformCoord(const Float3& p, const Float4x4& m);
