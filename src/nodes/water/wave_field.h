// The Ocean's waves: a wind-driven spectrum of 32 x 32 samples over a patch
// of 128 units, animated in time, turned into heights and horizontal
// (choppy) displacements by an inverse 2D FFT each frame, then into the
// 33 x 33 points of a patch that tiles seamlessly. Pure arithmetic: the
// node (ocean.h) puts the points into its vertex buffer.
#pragma once

#include <cstdint>

constexpr int kWaveN = 32;                       // samples per side
constexpr int kWaveSamples = kWaveN * kWaveN;    // index n = i + 32 j
constexpr int kWavePoints = kWaveN + 1;          // points per side of a patch
constexpr float kWavePatchSize = 128.f;
constexpr float kWaveStep = 0.049087387f;        // 2 pi / 128

// Laid out as FFTW's single-precision complex (re, im).
struct WaveComplex {
  float re = 0, im = 0;
};
constexpr int kWaveAlignment = 32;

// The wave spectrum's power at (kx, kz) for the wind (0, 7).
float PhillipsPower(float kx, float kz);

// In place, 32 x 32, inverse (exponent +), without 1/N scaling, by FFTW
// (one plan, made on first use, for every field). FFTW rather than a
// radix-2 transform of our own: on three transforms a frame it took 3.6 us
// against 25 us (bench_water), for no code of ours. Arrays aligned to 32
// bytes (as WaveField's are) are transformed where they lie, others
// through a copy.
void InverseFft32x32(WaveComplex* data);
// The same transform summed directly (for checking).
void InverseDft2D(const WaveComplex* in, WaveComplex* out, int n);

class WaveField {
 public:
  // Draws the spectrum's h0 from the C library's generator.
  void Generate();
  // The spectrum at time seconds (h of every sample, mirrored as the
  // field fills it).
  void Evaluate(double seconds, WaveComplex* h) const;
  // One frame: spectrum at time, three transforms, centring, choppiness.
  // Fills Heights(), DisplacementX(), DisplacementZ() (32 x 32 each).
  void Compute(double seconds, float chopy);
  // Point (i, j), i, j = 0..32, of the patch: x, z displaced, y the raw
  // height (the node scales it by Height); row and column 32 repeat 0
  // shifted by 128.
  void Point(int i, int j, float out[3]) const;

  WaveComplex h0[kWaveSamples];
  float heights[kWaveSamples] = {}, dx[kWaveSamples] = {}, dz[kWaveSamples] = {};

 private:
  alignas(kWaveAlignment) WaveComplex h_[kWaveSamples];
  alignas(kWaveAlignment) WaveComplex dxs_[kWaveSamples];
  alignas(kWaveAlignment) WaveComplex dzs_[kWaveSamples];
};
