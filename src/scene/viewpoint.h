// The Viewpoint: the five floats of the default view, shared by the scene
// file, the camera and controller nodes, and the application's view transform.
#pragma once

#include <cmath>

struct Viewpoint {
  float xc = 0, yc = 0, zc = 0;  // eye position
  float alpha = 0;               // horizontal angle, degrees
  float betta = 0;               // vertical angle, degrees
};

constexpr float kDegreesToRadians = 0.017453292f;

// (cos betta cos alpha, sin betta, cos betta sin alpha)
inline void ViewDirection(const Viewpoint& view, float out[3]) {
  float a = view.alpha * kDegreesToRadians, b = view.betta * kDegreesToRadians;
  out[0] = std::cos(b) * std::cos(a);
  out[1] = std::sin(b);
  out[2] = std::cos(b) * std::sin(a);
}
