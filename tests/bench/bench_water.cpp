// bench_water: what the Ocean computes on the CPU every frame: the three
// 32 x 32 inverse FFTs (heights and the two displacements) with a radix-2
// transform of our own and with FFTW's (planned once, executed on the same
// arrays), the whole wave field step, and the bump generator's octave sum.
// The wave field uses FFTW because of the first two.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "nodes/water/water_bump.h"
#include "nodes/water/wave_field.h"

namespace {

void Fill(WaveComplex* data, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 0; n < kWaveSamples; ++n) data[n] = {value(random), value(random)};
}

// The radix-2 transform the wave field would otherwise use: rows then
// columns, bit-reversed order, twiddles from a table made once.
struct Radix2 {
  int reversed[kWaveN];
  WaveComplex twiddle[kWaveN / 2];
  Radix2() {
    for (int i = 0; i < kWaveN; ++i) {
      int r = 0;
      for (int b = 1, v = i; b < kWaveN; b <<= 1, v >>= 1) r = (r << 1) | (v & 1);
      reversed[i] = r;
    }
    for (int k = 0; k < kWaveN / 2; ++k)
      twiddle[k] = {float(std::cos(2 * M_PI * k / kWaveN)), float(std::sin(2 * M_PI * k / kWaveN))};
  }
  void Line(WaveComplex* data, int stride) const {
    WaveComplex buffer[kWaveN];
    for (int i = 0; i < kWaveN; ++i) buffer[reversed[i]] = data[i * stride];
    for (int half = 1; half < kWaveN; half <<= 1)
      for (int start = 0; start < kWaveN; start += 2 * half)
        for (int k = 0; k < half; ++k) {
          const WaveComplex w = twiddle[k * (kWaveN / (2 * half))];
          WaveComplex &a = buffer[start + k], &b = buffer[start + k + half];
          const float re = b.re * w.re - b.im * w.im, im = b.re * w.im + b.im * w.re;
          b = {a.re - re, a.im - im};
          a = {a.re + re, a.im + im};
        }
    for (int i = 0; i < kWaveN; ++i) data[i * stride] = buffer[i];
  }
  void Transform(WaveComplex* data) const {
    for (int row = 0; row < kWaveN; ++row) Line(data + row * kWaveN, 1);
    for (int column = 0; column < kWaveN; ++column) Line(data + column, kWaveN);
  }
};

// Both transforms give the same result (checked once before timing).
bool SameAsFftw() {
  alignas(32) WaveComplex a[kWaveSamples], b[kWaveSamples];
  Fill(a, 9);
  std::memcpy(b, a, sizeof a);
  Radix2().Transform(a);
  InverseFft32x32(b);
  for (int n = 0; n < kWaveSamples; ++n)
    if (std::abs(a[n].re - b[n].re) > 1e-3f || std::abs(a[n].im - b[n].im) > 1e-3f) return false;
  return true;
}

void BM_ThreeTransformsRadix2(benchmark::State& state) {
  if (!SameAsFftw()) {
    state.SkipWithError("the radix-2 transform differs from FFTW's");
    return;
  }
  static const Radix2 radix2;
  WaveComplex data[3][kWaveSamples], source[3][kWaveSamples];
  for (int a = 0; a < 3; ++a) Fill(source[a], unsigned(a + 1));
  for (auto _ : state) {
    std::memcpy(data, source, sizeof data);
    for (auto& array : data) radix2.Transform(array);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ThreeTransformsRadix2);

// FFTW planned for this machine (FFTW_MEASURE), and the wave field's own
// call (a plan made with FFTW_ESTIMATE, so start-up stays quick).
void BM_ThreeTransformsFftw(benchmark::State& state) {
  auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kWaveSamples * 3));
  WaveComplex source[3][kWaveSamples];
  for (int a = 0; a < 3; ++a) Fill(source[a], unsigned(a + 1));
  fftwf_plan plan = fftwf_plan_dft_2d(kWaveN, kWaveN, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  for (auto _ : state) {
    std::memcpy(data, source, sizeof source);
    for (int a = 0; a < 3; ++a) fftwf_execute_dft(plan, data + a * kWaveSamples, data + a * kWaveSamples);
    benchmark::DoNotOptimize(data);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(data);
}
BENCHMARK(BM_ThreeTransformsFftw);

void BM_ThreeTransformsWaveField(benchmark::State& state) {
  alignas(32) static WaveComplex data[3][kWaveSamples], source[3][kWaveSamples];
  for (int a = 0; a < 3; ++a) Fill(source[a], unsigned(a + 1));
  for (auto _ : state) {
    std::memcpy(data, source, sizeof data);
    for (auto& array : data) InverseFft32x32(array);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ThreeTransformsWaveField);

void BM_WaveFieldStep(benchmark::State& state) {
  std::srand(1);
  static WaveField field;
  field.Generate();
  double t = 0;
  for (auto _ : state) {
    field.Compute(t, 0.4f);
    t += 1.0 / 60;
    benchmark::DoNotOptimize(field.heights);
  }
}
BENCHMARK(BM_WaveFieldStep);

void BM_BumpGeneratorStep(benchmark::State& state) {
  std::srand(1);
  static WaterBumpGenerator generator;
  for (auto _ : state) {
    generator.Step(1.0f / 60);
    benchmark::DoNotOptimize(generator.Heights());
  }
}
BENCHMARK(BM_BumpGeneratorStep);

}  // namespace

BENCHMARK_MAIN();
