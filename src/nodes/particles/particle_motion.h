// The rules the four particle emitters share: the particle records, the
// cone of spawn directions around the node's +Y axis, the batch schedule of
// one Update (with its guards against a spawn period or a frame step that
// would never end the loop), straight flight bent by gravity, and the fade
// of a particle's alpha over its life. Header-only; depends on base/.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/c_random.h"
#include "base/matrix.h"

constexpr int kParticlePoolSize = 400;
// A spawn period of 0 or less (or not a number) from a file is taken as the
// shortest the editor offers.
constexpr float kShortestSpawnPeriod = 0.1f;

// One quad particle (64 bytes).
struct Particle {
  float x = 0, y = 0, z = 0;
  float speed = 0;
  float dx = 0, dy = 0, dz = 0;
  bool alive = false;
  float age = 0;
  float life = 0;
  float maxAlpha = 255;
  float fadeStart = -1;  // -1: WhenBlend decides the fade
  float size = 0;        // recomputed when drawing
  float initSize = 0, finalSize = 0;
  float rotationSpeed = 0;
};
static_assert(sizeof(Particle) == 64);

// One particle of the model emitters: no rotation, no current size.
struct ModelParticle {
  float x = 0, y = 0, z = 0;
  float speed = 0;
  float dx = 0, dy = 0, dz = 0;
  bool alive = false;
  float age = 0;
  float life = 0;
  float maxAlpha = 255;
  float fadeStart = -1;
  float initSize = 0, finalSize = 0;
};

// r(): the C generator scaled to [0, 1]; uniform(a, b) = a + r() x (b - a).
inline float RandomUnit() { return float(CRand() / kCRandMax); }
inline float RandomBetween(float a, float b) { return a + RandomUnit() * (b - a); }

// A unit direction in the cone between minCone and maxCone degrees from +Y,
// turned by rotation (as a direction: its translation is not used).
inline Float3 SpawnDirection(float minCone, float maxCone, const Matrix4& rotation) {
  constexpr float kToRadians = 3.14159265358979f / 180.0f;
  const float azimuth = RandomUnit() * 360.0f * kToRadians;
  const float a0 = minCone - 0.02f;
  const float polar = a0 + RandomUnit() * ((maxCone - 0.02f) - a0);
  const float elevation = (89.99f - polar) * kToRadians;
  const float lx = std::cos(elevation) * std::cos(azimuth), ly = std::sin(elevation),
              lz = std::cos(elevation) * std::sin(azimuth);
  const auto& m = rotation.m;
  return {lx * m[0][0] + ly * m[1][0] + lz * m[2][0], lx * m[0][1] + ly * m[1][1] + lz * m[2][1],
          lx * m[0][2] + ly * m[1][2] + lz * m[2][2]};
}

// A frame step as the emitters use it: negative, not a number or infinite
// gives 0, so one bad frame neither hangs the spawn loop nor poisons the
// timer and every particle with NaN.
inline float SafeStep(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

// A box emitter's spawn box: its scale, centred on the node.
inline void BoxBoundsFromScale(const float scale[3], float bounds[6]) {
  for (int axis = 0; axis < 3; ++axis) bounds[2 * axis] = scale[axis] / 2, bounds[2 * axis + 1] = -scale[axis] / 2;
}

// The spawn period as used: a positive, finite TimeToSpawn, else the shortest.
inline float SpawnPeriod(float timeToSpawn) {
  return std::isfinite(timeToSpawn) && timeToSpawn > 0 ? timeToSpawn : kShortestSpawnPeriod;
}

// One Update's spawning and flight: the timer runs down by the step; each
// time it falls below 0 a batch is spawned and the period added; from the
// second batch on the particles fly one period after it, so a long frame
// spreads its batches out instead of bunching them at the emitter. Then the
// rest of the step is flown. More batches than the pool holds particles
// would only push out their own predecessors: the older ones are skipped and
// their time flown in one step.
template <class SpawnBatch, class Fly>
void RunSpawnSchedule(float& spawnTimer, float seconds, float timeToSpawn, SpawnBatch&& spawnBatch, Fly&& fly) {
  const double step = SafeStep(seconds);
  const double period = SpawnPeriod(timeToSpawn);
  const double start = std::isfinite(spawnTimer) && spawnTimer > 0 ? spawnTimer : 0.0;
  double timer = start - step;
  double remaining = step;
  if (timer < 0) {
    const double periods = -timer / period;
    double batches = std::ceil(periods);  // the fewest that bring the timer to 0 or above
    if (batches <= kParticlePoolSize) {
      timer += batches * period;
      remaining = step - (batches - 1) * period;
    } else {
      // Only the last batches can still be in the pool: the time before them
      // is flown at once (ending every particle it outlives), and the timer
      // and the rest of the step follow from the fraction of a period left.
      const double left = (batches - periods) * period;
      fly(float((batches - kParticlePoolSize) * period));
      timer = left;
      remaining = start - left + period;
      batches = kParticlePoolSize;
    }
    for (int batch = 1; batch <= int(batches); ++batch) {
      spawnBatch();
      if (batch >= 2) fly(float(period));
    }
  }
  fly(float(remaining > 0 ? remaining : 0));
  spawnTimer = float(timer > 0 ? timer : 0);
}

// Flight by step h: gravity bends the direction (not renormalised, so the
// downward acceleration is Gravity x speed), the particle moves along it
// and ages; past its life it dies.
template <class P>
void FlyParticles(P (&pool)[kParticlePoolSize], int& aliveCount, float h, float gravity) {
  if (h <= 0) return;
  for (P& p : pool) {
    if (!p.alive) continue;
    p.dy -= h * gravity;
    p.x += h * p.speed * p.dx;
    p.y += h * p.speed * p.dy;
    p.z += h * p.speed * p.dz;
    p.age += h;
    if (p.age > p.life) {
      p.alive = false;
      --aliveCount;
    }
  }
}

// The first dead record, or null when all are alive.
template <class P>
P* FreeParticle(P (&pool)[kParticlePoolSize]) {
  for (P& p : pool)
    if (!p.alive) return &p;
  return nullptr;
}

template <class P>
void KillParticles(P (&pool)[kParticlePoolSize], int& aliveCount) {
  for (P& p : pool) p.alive = false;
  aliveCount = 0;
}

// Alpha of a quad particle before power: with WhenBlend w, a fade-in over
// life x w / 2 and a fade-out over the same time before death.
inline float ParticleAlpha(const Particle& p, float whenBlend) {
  if (p.fadeStart != -1) {
    if (p.age < p.fadeStart) return p.maxAlpha;
    const float span = p.life - p.fadeStart;
    return span > 0 ? p.maxAlpha * (p.life - p.age) / span : 0.0f;
  }
  const float m = p.life * whenBlend * 0.5f;
  if (p.age < m) return p.maxAlpha * p.age / m;
  if (p.age > p.life * (1 - whenBlend * 0.5f)) return m > 0 ? p.maxAlpha * (p.life - p.age) / m : 0.0f;
  return 255.0f;
}

// A colour channel 0..255 from a float, clamped (a power above 1 saturates
// instead of wrapping round to dark).
inline uint32_t ChannelByte(float value) {
  if (!(value > 0)) return 0;
  return value >= 255.0f ? 255u : uint32_t(value);
}
