// Where an additive pass that reads a small picture can add anything: the
// picture is cut into tiles, and a tile in which no texel (nor a texel next
// to it, which bilinear filtering also reads) holds colour adds nothing.
// The runs of such tiles left over, row by row, become scissor rectangles of
// the viewport the pass draws into, so a mostly black picture costs a
// software renderer only the pixels where something shows.
#pragma once

#include <cstdint>

#include "platform/gpu_types.h"

constexpr int kShownTilesMax = 256;

struct ShownTiles {
  int count = 0;  // rectangles in rects, in viewport rows from the top
  GpuRect rects[kShownTilesMax];
  int tilesShown = 0, tilesTotal = 0;
};

// pixels: width x height ARGB texels, rows from the top; tilesX x tilesY
// tiles (at most kShownTilesMax in all); the rectangles are in pixels of the
// viewport (its origin included), each tile's edges rounded the same way on
// both sides so that neighbouring rectangles neither overlap nor leave gaps.
void FindShownTiles(const uint32_t* pixels, int width, int height, int tilesX, int tilesY, const GpuViewport& viewport,
                    ShownTiles& out);
