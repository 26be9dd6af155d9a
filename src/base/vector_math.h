// The 4x4 matrix and 3-vector maths of the render device, with the results of
// the published D3DX functions the program is written against: row-major
// matrices used with row vectors (translation in the fourth row), left-handed
// look-at and perspective.
#pragma once

struct Float3 {
  float x = 0, y = 0, z = 0;
};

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
