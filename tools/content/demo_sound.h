// The demo's sound: the music (a start piece handing over to a loop), the surf heard from the
// shore, and the bird's call from an effect attached to the bird, repeated by a timer. Written
// as scene-file nodes for the demo scene.
#pragma once

#include <string>

// How many places along the shore the surf is heard from (0 to 2): the knob of the demo's
// sound. Each is one 3D effect recomputed once a frame.
constexpr int kDemoSurfPlaces = 2;

// The nodes, in scene-file syntax at the level of the scene's objects. bird names the model
// the call is attached to.
std::string DemoSoundNodes(const std::string& bird);
