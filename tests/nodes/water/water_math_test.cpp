// The arithmetic of the water types without a device: the 32 x 32 inverse
// FFT against a direct transform, the centring of the wave spectrum, the
// wave spectrum's shape, the patch points (choppiness, seamless tiling),
// the bump generator's octave blend and height image, and the planar
// reflection's mirrored view and oblique near plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "nodes/water/planar_reflection.h"
#include "nodes/water/water_bump.h"
#include "nodes/water/wave_field.h"

namespace {

std::vector<WaveComplex> RandomSpectrum(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1, 1);
  std::vector<WaveComplex> out(kWaveSamples);
  for (WaveComplex& c : out) c = {value(random), value(random)};
  return out;
}

// [SECTION] The transform

TEST(WaveFft, MatchesTheDirectTransform) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<WaveComplex> data = RandomSpectrum(seed), expected(kWaveSamples);
    InverseDft2D(data.data(), expected.data(), kWaveN);
    InverseFft32x32(data.data());
    for (int n = 0; n < kWaveSamples; ++n) {
      ASSERT_NEAR(data[n].re, expected[n].re, 2e-4f) << "seed " << seed << " sample " << n;
      ASSERT_NEAR(data[n].im, expected[n].im, 2e-4f) << "seed " << seed << " sample " << n;
    }
  }
}

TEST(WaveFft, SingleFrequenciesComeOutAsWavesOfThatFrequency) {
  // (u, v) = (1, 0) is e^(+2 pi i x / 32) along x: the exponent's sign is
  // that of an inverse transform, rows are x, no 1/N scaling.
  struct Case {
    int u, v;
  } cases[] = {{1, 0}, {0, 3}, {5, 7}, {16, 16}};
  for (const Case& c : cases) {
    std::vector<WaveComplex> data(kWaveSamples);
    data[size_t(c.u + kWaveN * c.v)] = {1, 0};
    InverseFft32x32(data.data());
    for (int y = 0; y < kWaveN; ++y)
      for (int x = 0; x < kWaveN; ++x) {
        double a = 2 * M_PI * double(c.u * x + c.v * y) / kWaveN;
        ASSERT_NEAR(data[size_t(x + kWaveN * y)].re, std::cos(a), 1e-5) << c.u << "," << c.v;
        ASSERT_NEAR(data[size_t(x + kWaveN * y)].im, std::sin(a), 1e-5) << c.u << "," << c.v;
      }
  }
}

// The field's heights are the centred transform: sample (u, v) holds wave
// number (u - 16, v - 16), so height(x, y) = Re sum h(u, v)
// e^(2 pi i ((u - 16) x + (v - 16) y) / 32), which is what the (-1)^(x + y)
// after the plain transform gives. Checked against that sum directly.
TEST(WaveField, HeightsAreTheCentredTransformOfTheSpectrum) {
  std::srand(7);
  WaveField field;
  field.Generate();
  const double t = 1.75;
  std::vector<WaveComplex> h(kWaveSamples);
  field.Evaluate(t, h.data());
  field.Compute(t, 0.4f);
  double largest = 0;
  for (int y = 0; y < kWaveN; y += 5)
    for (int x = 0; x < kWaveN; x += 3) {
      double sum = 0, sumX = 0;
      for (int v = 0; v < kWaveN; ++v)
        for (int u = 0; u < kWaveN; ++u) {
          const WaveComplex& c = h[size_t(u + kWaveN * v)];
          double a = 2 * M_PI * double((u - 16) * x + (v - 16) * y) / kWaveN;
          sum += c.re * std::cos(a) - c.im * std::sin(a);
          // Dx = (0, -(kx / k) Re h): its real part after the transform.
          double kx = (u - 16), kz = (v - 16), k = std::sqrt(kx * kx + kz * kz);
          if (k > 0) sumX += (kx / k) * c.re * std::sin(a);
        }
      largest = std::max(largest, std::abs(sum));
      ASSERT_NEAR(field.heights[size_t(x + kWaveN * y)], sum, 1e-3 + 1e-4 * std::abs(sum)) << x << "," << y;
      ASSERT_NEAR(field.dx[size_t(x + kWaveN * y)], 0.4 * sumX, 1e-3 + 1e-4 * std::abs(sumX)) << x << "," << y;
    }
  EXPECT_GT(largest, 0.05);  // the spectrum is not empty
}

TEST(WaveField, SpectrumFollowsTheWindAndIsEmptyAtZero) {
  EXPECT_EQ(PhillipsPower(0, 0), 0.f);
  // Waves across the wind (wind along z) carry nothing.
  EXPECT_EQ(PhillipsPower(0.3f, 0), 0.f);
  EXPECT_GT(PhillipsPower(0, 0.3f), 0.f);
  EXPECT_FLOAT_EQ(PhillipsPower(0.2f, 0.3f), PhillipsPower(-0.2f, -0.3f));
  EXPECT_GT(PhillipsPower(0, 0.3f), PhillipsPower(0.2f, 0.2f));
}

TEST(WaveField, WavesMoveWithTime) {
  std::srand(3);
  WaveField field;
  field.Generate();
  field.Compute(0, 0.4f);
  std::vector<float> before(field.heights, field.heights + kWaveSamples);
  field.Compute(0.5, 0.4f);
  double change = 0;
  for (int n = 0; n < kWaveSamples; ++n) change += std::abs(field.heights[n] - before[size_t(n)]);
  EXPECT_GT(change / kWaveSamples, 1e-3);
}

TEST(WaveField, ChopyZeroKeepsTheGridRegularAndMorePullsPointsAside) {
  std::srand(5);
  WaveField field;
  field.Generate();
  field.Compute(2.0, 0);
  float p[3];
  for (int j = 0; j <= kWaveN; j += 4)
    for (int i = 0; i <= kWaveN; i += 4) {
      field.Point(i, j, p);
      ASSERT_FLOAT_EQ(p[0], 4.f * float(i));
      ASSERT_FLOAT_EQ(p[2], 4.f * float(j));
    }
  field.Compute(2.0, 1.5f);
  double moved = 0;
  for (int j = 0; j < kWaveN; ++j)
    for (int i = 0; i < kWaveN; ++i) {
      field.Point(i, j, p);
      moved += std::abs(p[0] - 4.f * float(i)) + std::abs(p[2] - 4.f * float(j));
    }
  EXPECT_GT(moved / kWaveSamples, 1e-3);
}

TEST(WaveField, LastRowAndColumnRepeatTheFirstOnePatchOn) {
  std::srand(9);
  WaveField field;
  field.Generate();
  field.Compute(1.0, 0.8f);
  float a[3], b[3];
  for (int k = 0; k <= kWaveN; ++k) {
    field.Point(kWaveN, k, a);
    field.Point(0, k, b);
    EXPECT_FLOAT_EQ(a[0], b[0] + 128);
    EXPECT_FLOAT_EQ(a[1], b[1]);
    EXPECT_FLOAT_EQ(a[2], b[2]);
    field.Point(k, kWaveN, a);
    field.Point(k, 0, b);
    EXPECT_FLOAT_EQ(a[2], b[2] + 128);
    EXPECT_FLOAT_EQ(a[1], b[1]);
  }
}

// [SECTION] The bump generator

// The blend of three consecutive tiles at fraction f (weights x 16384,
// products shifted by 15), written out from the rule.
int32_t Blend(const WaterBumpGenerator& g, int tile, float f, int texel, float weight) {
  auto w = [&](float phase) {
    float s = std::sin((f + phase) * 3.14159265f / 3);
    return int64_t(2.f / 3.f * s * s * weight * 16384.f);
  };
  return int32_t((g.Tile(tile)[texel] * w(2) + g.Tile(tile + 1)[texel] * w(1) + g.Tile(tile + 2)[texel] * w(0)) >> 15);
}

TEST(WaterBump, OctavesBlendConsecutiveTilesAtTheirOwnPace) {
  std::srand(11);
  WaterBumpGenerator g;
  g.speed = 1;
  g.octaves = 4;
  g.falloff = 0.5f;
  g.step = 2;
  g.Step(5.25f);  // octave o runs at 5.25 x 2^o
  const float total = 1 + 0.5f + 0.25f + 0.125f;
  const struct {
    int octave, tile;
    float fraction;
  } cases[] = {{0, 5, 0.25f}, {1, 10, 0.5f}, {2, 21, 0.f}, {3, 42, 0.f}};
  for (const auto& c : cases)
    for (int texel : {0, 17, 255})
      EXPECT_EQ(g.Octave(c.octave)[texel], Blend(g, c.tile, c.fraction, texel, std::pow(0.5f, float(c.octave)) / total))
          << "octave " << c.octave << " texel " << texel;
  // Octaves past the count read as zero.
  EXPECT_EQ(g.Octave(4)[0], 0);
}

TEST(WaterBump, NoiseTilesAreSmoothedAndSpreadAroundZero) {
  std::srand(13);
  WaterBumpGenerator g;
  double sum = 0, absSum = 0;
  int32_t largest = 0;
  for (int t = 0; t < kBumpTiles; ++t)
    for (int i = 0; i < 256; ++i) {
      sum += g.Tile(t)[i];
      absSum += std::abs(g.Tile(t)[i]);
      largest = std::max(largest, std::abs(g.Tile(t)[i]));
    }
  const double count = kBumpTiles * 256.0;
  EXPECT_LT(std::abs(sum / count), 300);  // mean near 0
  EXPECT_GT(absSum / count, 1000);
  // Smoothing keeps every value well inside the raw +-2 x 16384.
  EXPECT_LT(largest, 2 * 16384);
}

TEST(WaterBump, HeightImageSumsTheFirstFourOctavesAtTheirCellSizes) {
  std::srand(17);
  WaterBumpGenerator g;
  g.Step(3.3f);
  auto octave = [&](int o, int x, int y) { return g.Octave(o)[(y % 16) * 16 + x % 16]; };
  // Cell corners sample each octave exactly; halfway between two corners
  // of octave 0 (cells of 8) lies their mean.
  struct Point {
    int x, y;
  } points[] = {{0, 0}, {8, 16}, {24, 40}, {120, 112}};
  for (const Point& p : points) {
    int32_t h = octave(3, p.x, p.y) + octave(0, p.x / 8, p.y / 8) + octave(1, p.x / 4, p.y / 4) +
                octave(2, p.x / 2, p.y / 2);
    EXPECT_EQ(g.Heights()[p.y * kBumpImageSize + p.x], uint16_t(h - 0x8000)) << p.x << "," << p.y;
  }
  const int x = 4, y = 0;
  int32_t mid = (octave(0, 0, 0) + octave(0, 1, 0)) / 2;
  int32_t h = octave(3, x, y) + mid + octave(1, 1, 0) + octave(2, 2, 0);
  EXPECT_NEAR(int(int16_t(g.Heights()[y * kBumpImageSize + x] ^ 0x8000)), h, 1);
}

// [SECTION] The planar reflection's matrices

Float3 Times(const Float3& p, const Float4x4& m, float* w = nullptr) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  if (w != nullptr) *w = out[3];
  return {out[0], out[1], out[2]};
}

TEST(PlanarReflection, MirrorsAboutTheWaterPlane) {
  for (float h : {0.f, 2.5f, -1.f}) {
    Float3 p = Times({3, 7, -2}, ReflectionAboutY(h));
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 2 * h - 7);
    EXPECT_FLOAT_EQ(p.z, -2);
  }
}

Float4x4 Perspective(float nearZ, float farZ) {
  Float4x4 p{};
  p.m[0][0] = 1.3f, p.m[1][1] = 1.7f;
  p.m[2][2] = farZ / (farZ - nearZ);
  p.m[2][3] = 1;
  p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
  return p;
}

// Above the plane y = 1 is in front of the new near plane (depth >= 0),
// below it behind; x and y on the screen do not move.
TEST(PlanarReflection, ObliqueNearPlaneCutsAtTheWater) {
  Float4x4 view;
  // The mirrored eye of a viewer at (0, 5, -10) over water at 1: (0, -3, -10), looking up and on.
  ASSERT_TRUE(MatrixLookAtLH({0, -3, -10}, {0, 1, 10}, {0, 1, 0}, view));
  const Float4x4 projection = Perspective(0.1f, 300);
  Float4x4 oblique;
  ASSERT_TRUE(ObliqueClipProjection(view, projection, 1.0f, oblique));
  for (float y : {1.5f, 4.f, 20.f, 0.5f, -2.f}) {
    for (float z : {0.f, 15.f, 60.f}) {
      Float3 eye = Times({2, y, z}, view);
      float w, wPlain;
      Float3 clip = Times(eye, oblique, &w), plain = Times(eye, projection, &wPlain);
      if (y > 1)
        EXPECT_GE(clip.z, 0) << y << " " << z;
      else
        EXPECT_LT(clip.z, 0) << y << " " << z;
      EXPECT_FLOAT_EQ(clip.x, plain.x);
      EXPECT_FLOAT_EQ(w, wPlain);
    }
  }
  // An eye above the plane would lose what it should see: left as it was.
  Float4x4 above;
  ASSERT_TRUE(MatrixLookAtLH({0, 5, -10}, {0, 0, 10}, {0, 1, 0}, view));
  EXPECT_FALSE(ObliqueClipProjection(view, projection, 1.0f, above));
  EXPECT_EQ(std::memcmp(&above, &projection, sizeof above), 0);
}

TEST(PlanarReflection, MirroredProjectionTurnsOnlyX) {
  const Float4x4 p = Perspective(0.1f, 100), m = MirroredX(p);
  Float3 a = Times({2, 3, 10}, p), b = Times({2, 3, 10}, m);
  EXPECT_FLOAT_EQ(b.x, -a.x);
  EXPECT_FLOAT_EQ(b.y, a.y);
  EXPECT_FLOAT_EQ(b.z, a.z);
}

}  // namespace
