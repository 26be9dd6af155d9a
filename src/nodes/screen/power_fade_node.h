// PowerFadeNode: the base of the screen-layer and post-effect node types, a
// power that commands fade towards a target ("appear", "vanish", "setPower")
// while the scene plays, restored to its play-start value when play stops.
#pragma once

#include <cstdint>

#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class PowerFadeNode : public SceneNode {
 public:
  // A screen layer has no place in the world: the gizmo is off while it is selected.
  void PlaceManipulator() override { SwitchGizmoOff(*this); }
  void Update(float seconds, int tag) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;

  // Draws a full-screen picture (the texture, or white when it has none)
  // tinted by colour, its alpha the power, blended SRCALPHA over destBlend;
  // only while playing or selected, and not at power 0.
  void DrawFullScreen(int texture, const ColourValue& colour, uint32_t destBlend);

  float power = 1;
  float targetPower = 1;
  float powerRate = 1;  // units per second
  float savedPower = 1;

 private:
  int quad_ = -1;  // the geometry buffers' slot, made on the first draw
};
