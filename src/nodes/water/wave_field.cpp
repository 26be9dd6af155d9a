// The Ocean's wave field: spectrum, its animation, the 32 x 32 inverse FFT
// (FFTW) and the patch points.
#include "nodes/water/wave_field.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <fftw3.h>

#include "base/c_random.h"

namespace {

// The wind blows along +z at 7; PhillipsPower uses it for both the spectrum's direction and its
// length scale.
constexpr float kWindX = 0, kWindZ = 7;
constexpr float kAmplitude = 0.00035f;
constexpr float kGravity = 10.81f;  // in the dispersion w = sqrt(g k)

// Index i = kWaveN / 2 (16) is wave number zero, and i = 0 gives -16 steps.
float WaveNumber(int i) { return float(i - kWaveN / 2) * kWaveStep; }

float Uniform() { return float(CRand() / kCRandMax); }

// A pair of normal random numbers by the polar method.
void GaussianPair(float& g1, float& g2) {
  // Pairs outside the unit disc, and the origin where log(0) fails, are drawn again; each accepted
  // pair gives two independent normal values.
  float u, v, s;
  do {
    u = 2 * Uniform() - 1;
    v = 2 * Uniform() - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  float factor = std::sqrt(-2 * std::log(s) / s);
  g1 = u * factor, g2 = v * factor;
}

// The one plan: an in-place transform of an aligned 32 x 32 array, run on
// every array of that alignment with fftwf_execute_dft.
fftwf_plan Plan() {
  // Built once, on the first call, on a static aligned scratch array, and then shared by all
  // transforms.
  static fftwf_plan plan = [] {
    alignas(kWaveAlignment) static WaveComplex scratch[kWaveSamples];
    auto* data = reinterpret_cast<fftwf_complex*>(scratch);
    return fftwf_plan_dft_2d(kWaveN, kWaveN, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
  }();
  return plan;
}

}  // namespace

float PhillipsPower(float kx, float kz) {
  const float k2 = kx * kx + kz * kz;
  // A zero wave vector returns 0 before the divisions by k2.
  if (k2 == 0) return 0;
  const float k = std::sqrt(k2);
  const float w2 = kWindX * kWindX + kWindZ * kWindZ;
  const float l = w2 * 0.09250693442946767f;
  const float kw = kx * kWindX + kz * kWindZ;
  // Power falls off along the wind's cross direction: with the wind along z, kw = 7 kz, so a wave
  // with kz = 0 gets zero power.
  return kAmplitude * std::exp(-k) * std::exp(-1 / (k2 * l * l)) / (k2 * k2) * (kw * kw) / (k2 * w2);
}

// The transform runs in place on a 32 x 32 array with rows of constant j; it is unnormalised, as
// FFTW's backward transform is.
void InverseFft32x32(WaveComplex* data) {
  // FFTW's rows are its first index: our j (z), so x runs along each row as here.
  if (reinterpret_cast<uintptr_t>(data) % kWaveAlignment == 0) {
    auto* complex = reinterpret_cast<fftwf_complex*>(data);
    fftwf_execute_dft(Plan(), complex, complex);
    return;
  }
  // The plan's vector code needs its alignment: an unaligned array goes through a copy.
  alignas(kWaveAlignment) static WaveComplex copy[kWaveSamples];
  std::memcpy(copy, data, sizeof copy);
  auto* complex = reinterpret_cast<fftwf_complex*>(copy);
  fftwf_execute_dft(Plan(), complex, complex);
  std::memcpy(data, copy, sizeof copy);
}

// A direct sum with the same positive exponent, in the same row-major layout, and unnormalised, so
// for n = 32 it matches InverseFft32x32 up to rounding. Its cost grows as n to the fourth power.
void InverseDft2D(const WaveComplex* in, WaveComplex* out, int n) {
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double re = 0, im = 0;
      for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) {
          double a = 2 * M_PI * (double(u * x) / n + double(v * y) / n);
          const WaveComplex& c = in[v * n + u];
          re += c.re * std::cos(a) - c.im * std::sin(a);
          im += c.re * std::sin(a) + c.im * std::cos(a);
        }
      out[y * n + x] = {float(re), float(im)};
    }
}

void WaveField::Generate() {
  for (int j = 0; j < kWaveN; ++j)
    for (int i = 0; i < kWaveN; ++i) {
      float g1, g2;
      GaussianPair(g1, g2);
      // Each amplitude is the square root of the spectrum's power times one over root two,
      // multiplied by a fresh normal pair.
      const float amplitude = std::sqrt(PhillipsPower(WaveNumber(i), WaveNumber(j))) * 0.70710677f;
      h0[i + kWaveN * j] = {amplitude * g1, amplitude * g2};
    }
}

void WaveField::Evaluate(double seconds, WaveComplex* h) const {
  for (int j = 0; j <= kWaveN / 2; ++j)
    for (int i = 0; i < kWaveN; ++i) {
      // The mirror of (i, j) is (31 - i, 31 - j). Rows 0 to 16 get their own values; rows 17 to 31
      // get their mirror's value with re and im swapped. Row 16 is written last, replacing the
      // swapped value that row 15 left there.
      const int n = i + kWaveN * j, mirror = kWaveSamples - 1 - n;
      const float kx = WaveNumber(i), kz = WaveNumber(j);
      // Dispersion w = sqrt(g |k|); at k = 0, w is 0, so that term stays h0[n] + h0[mirror]
      // unchanged.
      const double w = std::sqrt(double(kGravity) * std::sqrt(double(kx * kx + kz * kz)));
      const float c = float(std::cos(w * seconds)), s = float(std::sin(w * seconds));
      const WaveComplex &a = h0[n], &b = h0[mirror];
      WaveComplex value;
      value.re = c * (a.re + b.re) + s * (a.im - b.im);
      value.im = c * (a.im - b.im) + s * (a.re - b.re);
      h[n] = value;
      if (j < kWaveN / 2) h[mirror] = {value.im, value.re};
    }
}

void WaveField::Compute(double seconds, float chopy) {
  Evaluate(seconds, h_);
  for (int j = 0; j < kWaveN; ++j)
    for (int i = 0; i < kWaveN; ++i) {
      const int n = i + kWaveN * j;
      const float kx = WaveNumber(i), kz = WaveNumber(j), k = std::sqrt(kx * kx + kz * kz);
      // The horizontal displacement spectra take -kx/k and -kz/k times the height spectrum's real
      // part as their imaginary part; the zero wave number would divide by zero, so it gets no
      // displacement.
      if (k > 0) {
        dxs_[n] = {0, -(kx / k) * h_[n].re};
        dzs_[n] = {0, -(kz / k) * h_[n].re};
      } else {
        dxs_[n] = dzs_[n] = {};
      }
    }
  InverseFft32x32(h_);
  InverseFft32x32(dxs_);
  InverseFft32x32(dzs_);
  for (int j = 0; j < kWaveN; ++j)
    for (int i = 0; i < kWaveN; ++i) {
      const int n = i + kWaveN * j;
      // The spectrum is centred at index 16, so each output carries a factor of (-1)^(i+j); this
      // sign removes it. For example, i = 1, j = 0 gives -1. chopy scales only the horizontal
      // displacements.
      const float sign = ((i + j) & 1) ? -1.f : 1.f;
      heights[n] = h_[n].re * sign;
      dx[n] = dxs_[n].re * sign * chopy;
      dz[n] = dzs_[n].re * sign * chopy;
    }
}

void WaveField::Point(int i, int j, float out[3]) const {
  // Meant for i and j from 0 to 32. Index 32 reads sample 0 again, shifted by kWavePatchSize, so
  // the patch's last row and column meet the next patch's first. For example, i = 32 gives x = 0 +
  // dx + kWavePatchSize.
  const int n = (i % kWaveN) + kWaveN * (j % kWaveN);
  const float shiftX = i == kWaveN ? kWavePatchSize : 0, shiftZ = j == kWaveN ? kWavePatchSize : 0;
  out[0] = 4.f * float(i % kWaveN) + dx[n] + shiftX;
  out[1] = heights[n];
  out[2] = 4.f * float(j % kWaveN) + dz[n] + shiftZ;
}
