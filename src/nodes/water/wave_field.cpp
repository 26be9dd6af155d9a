// The Ocean's wave field: spectrum, its animation, the 32 x 32 inverse FFT
// and the patch points.
#include "nodes/water/wave_field.h"

#include <cmath>

#include "base/c_random.h"

namespace {

constexpr float kWindX = 0, kWindZ = 7;
constexpr float kAmplitude = 0.00035f;
constexpr float kGravity = 10.81f;  // in the dispersion w = sqrt(g k)

float WaveNumber(int i) { return float(i - kWaveN / 2) * kWaveStep; }

float Uniform() { return float(CRand() / kCRandMax); }

// A pair of normal random numbers by the polar method.
void GaussianPair(float& g1, float& g2) {
  float u, v, s;
  do {
    u = 2 * Uniform() - 1;
    v = 2 * Uniform() - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  float factor = std::sqrt(-2 * std::log(s) / s);
  g1 = u * factor, g2 = v * factor;
}

struct FftTables {
  int reversed[kWaveN];
  WaveComplex twiddle[kWaveN / 2];  // e^(+2 pi i k / N)
  FftTables() {
    for (int i = 0; i < kWaveN; ++i) {
      int r = 0;
      for (int b = 1, v = i; b < kWaveN; b <<= 1, v >>= 1) r = (r << 1) | (v & 1);
      reversed[i] = r;
    }
    for (int k = 0; k < kWaveN / 2; ++k) {
      double a = 2 * M_PI * k / kWaveN;
      twiddle[k] = {float(std::cos(a)), float(std::sin(a))};
    }
  }
};

const FftTables& Tables() {
  static const FftTables tables;
  return tables;
}

// One transform of 32 values spaced by stride.
void Fft32(WaveComplex* data, int stride, const FftTables& t) {
  WaveComplex buffer[kWaveN];
  for (int i = 0; i < kWaveN; ++i) buffer[t.reversed[i]] = data[i * stride];
  for (int half = 1; half < kWaveN; half <<= 1) {
    const int twiddleStep = kWaveN / (2 * half);
    for (int start = 0; start < kWaveN; start += 2 * half)
      for (int k = 0; k < half; ++k) {
        const WaveComplex w = t.twiddle[k * twiddleStep];
        WaveComplex& a = buffer[start + k];
        WaveComplex& b = buffer[start + k + half];
        const float re = b.re * w.re - b.im * w.im, im = b.re * w.im + b.im * w.re;
        b = {a.re - re, a.im - im};
        a = {a.re + re, a.im + im};
      }
  }
  for (int i = 0; i < kWaveN; ++i) data[i * stride] = buffer[i];
}

}  // namespace

float PhillipsPower(float kx, float kz) {
  const float k2 = kx * kx + kz * kz;
  if (k2 == 0) return 0;
  const float k = std::sqrt(k2);
  const float w2 = kWindX * kWindX + kWindZ * kWindZ;
  const float l = w2 * 0.09250693442946767f;
  const float kw = kx * kWindX + kz * kWindZ;
  return kAmplitude * std::exp(-k) * std::exp(-1 / (k2 * l * l)) / (k2 * k2) * (kw * kw) / (k2 * w2);
}

void InverseFft32x32(WaveComplex* data) {
  const FftTables& t = Tables();
  for (int row = 0; row < kWaveN; ++row) Fft32(data + row * kWaveN, 1, t);
  for (int column = 0; column < kWaveN; ++column) Fft32(data + column, kWaveN, t);
}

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
      const float amplitude = std::sqrt(PhillipsPower(WaveNumber(i), WaveNumber(j))) * 0.70710677f;
      h0[i + kWaveN * j] = {amplitude * g1, amplitude * g2};
    }
}

void WaveField::Evaluate(double seconds, WaveComplex* h) const {
  for (int j = 0; j <= kWaveN / 2; ++j)
    for (int i = 0; i < kWaveN; ++i) {
      const int n = i + kWaveN * j, mirror = kWaveSamples - 1 - n;
      const float kx = WaveNumber(i), kz = WaveNumber(j);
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
      const float sign = ((i + j) & 1) ? -1.f : 1.f;
      heights[n] = h_[n].re * sign;
      dx[n] = dxs_[n].re * sign * chopy;
      dz[n] = dzs_[n].re * sign * chopy;
    }
}

void WaveField::Point(int i, int j, float out[3]) const {
  const int n = (i % kWaveN) + kWaveN * (j % kWaveN);
  const float shiftX = i == kWaveN ? kWavePatchSize : 0, shiftZ = j == kWaveN ? kWavePatchSize : 0;
  out[0] = 4.f * float(i % kWaveN) + dx[n] + shiftX;
  out[1] = heights[n];
  out[2] = 4.f * float(j % kWaveN) + dz[n] + shiftZ;
}
