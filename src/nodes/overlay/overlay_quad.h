// A textured quad drawn flat over the scene for the overlay node types:
// alpha-blended, without depth test, the picture tinted white with an alpha,
// or white alone when the picture did not load.
#pragma once

#include <cstdint>

class SceneServices;

struct OverlayQuad {
  int slot = -1;  // the geometry buffers' slot, made on the first draw
  // Fractions of the viewport; alpha 0..1.
  void Draw(SceneServices& services, int texture, float x, float y, float w, float h, float alpha, float u0 = 0,
            float u1 = 1);
  // Blending on and depth test off before a batch of Draw; End undoes it.
  static void Begin(SceneServices& services);
  static void End(SceneServices& services);
};
