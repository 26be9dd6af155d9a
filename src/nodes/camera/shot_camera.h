// ShotCamera: what the SaverController asks of a camera found in the
// "StaticCamera" list (the StaticCamera and the AnimatedCamera), so that it
// plays either as a shot of its own length with its own view.
#pragma once

struct Viewpoint;

class ShotCamera {
 public:
  virtual ~ShotCamera() = default;
  // The shot begins: the remaining time is set to the shot's length.
  virtual void BeginShot() = 0;
  virtual void EndShot() {}
  // Counted down by the camera's own Update while the scene plays.
  virtual float RemainingTime() const = 0;
  virtual float ShotFov() const = 0;  // degrees, this frame's
  virtual const char* StartTriger() const = 0;
  virtual const char* EndTriger() const = 0;
  // This frame's eye and angles; a camera with nothing to show leaves view as it was.
  virtual void ComputeView(Viewpoint& view) = 0;
};
