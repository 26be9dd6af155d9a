// The screen test that sends a particle to a point sprite or a quad: points
// only where they cover the same square whole, quads behind the eye, across
// the view's edge, below a pixel, beyond the widest point, and under a
// projection that mixes x and y.
#include <gtest/gtest.h>

#include <cmath>

#include "nodes/particles/point_sprites.h"

namespace {

// The eye at the origin looking down +z; x scales by p00 and y by p11.
Float4x4 Projection(float p00, float p11) {
  Float4x4 p{};
  p.m[0][0] = p00, p.m[1][1] = p11;
  p.m[2][2] = 1, p.m[2][3] = 1, p.m[3][2] = -0.1f;
  return p;
}

constexpr float kW = 128, kH = 96;

TEST(PointSprites, PointsOnlyWhereTheyCoverTheSquareWhole) {
  // 48 pixels per unit at w = 1 along both axes.
  const Float4x4 p = Projection(0.75f, 1.0f);
  const PointSpriteView view(p, p, kW, kH, 64);
  ASSERT_TRUE(view.Usable());
  struct Case {
    const char* what;
    float x, y, z, size, turn;
    float width;  // 0: a quad
  };
  const Case cases[] = {
      {"in the middle", 0, 0, 10, 2, 1, 9.6f},
      {"turning: the diagonal", 0, 0, 10, 2, kTurningSpriteScale, 9.6f * kTurningSpriteScale},
      {"behind the eye", 0, 0, -10, 2, 1, 0},
      {"at the eye", 0, 0, 0, 2, 1, 0},
      // At w = 10, x = 12 puts the point's right side 1.6 pixels inside the
      // edge; x = 13 puts it 3.2 pixels beyond.
      {"a pixel inside the right edge", 12.0f, 0, 10, 2, 1, 9.6f},
      {"across the right edge", 13.0f, 0, 10, 2, 1, 0},
      {"across the left edge", -13.0f, 0, 10, 2, 1, 0},
      {"across the top", 0, 9.5f, 10, 2, 1, 0},
      {"across the bottom", 0, -9.5f, 10, 2, 1, 0},
      {"below a pixel", 0, 0, 10, 0.2f, 1, 0},
      {"wider than the widest point", 0, 0, 1, 1.5f, 1, 0},
      {"as wide as the widest point", 0, 0, 1.5f, 2, 1, 64},
      {"not a number", std::nanf(""), 0, 10, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(view.PointWidth(c.x, c.y, c.z, c.size, c.turn), c.width, 1e-3f);
  }
  EXPECT_FLOAT_EQ(view.SpriteScaleX(1), 1);
  EXPECT_FLOAT_EQ(view.SpriteScaleY(kTurningSpriteScale), kTurningSpriteScale);
}

TEST(PointSprites, AStretchingProjectionWidensThePointAlongTheNarrowAxis) {
  // 64 pixels per unit along x, 48 along y: the square shows as a rectangle
  // 64 x 48 at w = 1; the point covers its width and maps y back.
  const Float4x4 p = Projection(1.0f, 1.0f);
  const PointSpriteView view(p, p, kW, kH, 64);
  ASSERT_TRUE(view.Usable());
  EXPECT_NEAR(view.PointWidth(0, 0, 10, 2, 1), 12.8f, 1e-4f);
  EXPECT_FLOAT_EQ(view.SpriteScaleX(1), 1);
  EXPECT_FLOAT_EQ(view.SpriteScaleY(1), 64.0f / 48.0f);
}

TEST(PointSprites, EveryParticleIsAQuadWithoutUsablePoints) {
  Float4x4 skewed = Projection(0.75f, 1.0f);
  skewed.m[1][0] = 0.2f;
  const Float4x4 p = Projection(0.75f, 1.0f);
  const PointSpriteView views[] = {PointSpriteView(), PointSpriteView(skewed, skewed, kW, kH, 64),
                                   PointSpriteView(p, p, kW, kH, 0), PointSpriteView(p, p, 0, 0, 64)};
  for (const PointSpriteView& view : views) {
    EXPECT_FALSE(view.Usable());
    EXPECT_EQ(view.PointWidth(0, 0, 10, 2, 1), 0);
  }
}

}  // namespace
