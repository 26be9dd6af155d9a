// The 3-vector helpers of base/vector_math that the device, the curve walks
// and the mesh builders share: products worked out by hand, and what
// normalising does with a vector that has no length.
#include "base/vector_math.h"

#include <gtest/gtest.h>

namespace {

void ExpectVector(const Float3& actual, const Float3& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST(VectorMath, SumsProductsAndLength) {
  const Float3 a{1, 2, 3}, b{-4, 0.5f, 2};
  ExpectVector(a + b, {-3, 2.5f, 5});
  ExpectVector(a - b, {5, 1.5f, 1});
  ExpectVector(a * -2.f, {-2, -4, -6});
  EXPECT_FLOAT_EQ(Dot(a, b), -4 + 1 + 6);
  EXPECT_FLOAT_EQ(Length({2, 3, 6}), 7);
  EXPECT_FLOAT_EQ(Length({}), 0);
}

TEST(VectorMath, CrossFollowsTheAxesAndIsPerpendicular) {
  ExpectVector(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  ExpectVector(Cross({0, 1, 0}, {0, 0, 1}), {1, 0, 0});
  ExpectVector(Cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});  // order matters
  const Float3 a{1, 2, 3}, b{-4, 0.5f, 2};
  const Float3 c = Cross(a, b);
  ExpectVector(c, {2 * 2 - 3 * 0.5f, 3 * -4 - 1 * 2, 1 * 0.5f - 2 * -4});
  EXPECT_FLOAT_EQ(Dot(c, a), 0);
  EXPECT_FLOAT_EQ(Dot(c, b), 0);
}

TEST(VectorMath, NormalizedScalesToUnitLengthOrGivesTheFallback) {
  struct Case {
    Float3 in, ifZero, expected;
  };
  const Case cases[] = {
      {{3, 4, 0}, {}, {0.6f, 0.8f, 0}},
      {{0, 0, -2.5f}, {}, {0, 0, -1}},
      {{0, 0, 0}, {}, {0, 0, 0}},          // no direction: the zero vector
      {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}},   // or the caller's fallback
      {{1e-30f, 1e-30f, 0}, {0, 1, 0}, {0, 1, 0}},  // its squared length is 0 in floats
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    ExpectVector(Normalized(c.in, c.ifZero), c.expected);
  }
  // Reciprocal scaling: exactly what the callers have always computed.
  const Float3 v{1, 2, 2};
  const float inverse = 1.f / 3.f;
  const Float3 n = Normalized(v);
  EXPECT_EQ(n.x, v.x * inverse);
  EXPECT_EQ(n.y, v.y * inverse);
  EXPECT_EQ(n.z, v.z * inverse);
}

}  // namespace
