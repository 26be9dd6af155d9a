// Fading values: a value moves toward its target at a rate in units per
// second and stops exactly on it, never overshooting. Every type with a
// "power" or colour that commands fade uses these. Header-only.
#pragma once

#include <cmath>

// Moves value toward target by step (not negative) without passing it.
inline float Approach(float value, float target, float step) {
  if (value < target) return value + step < target ? value + step : target;
  if (value > target) return value - step > target ? value - step : target;
  return value;
}

// The rate that reaches target from current in time seconds: |target -
// current| / time; a time of 0 or less gives 1 per second.
inline float ApproachRate(float target, float current, float time) {
  return time > 0 ? std::fabs(target - current) / time : 1.0f;
}
