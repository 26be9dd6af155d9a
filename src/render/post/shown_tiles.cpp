// The tiles of a small picture that hold colour (see shown_tiles.h).
#include "render/post/shown_tiles.h"

#include <algorithm>

namespace {

constexpr int kReach = 2;

// Edge number i of n tiles over a length, in whole units from the start.
int Edge(int i, int n, int length) { return int(int64_t(i) * length / n); }

// True when a texel of rows y0..y1 and columns x0..x1 (inclusive, clamped to
// the picture) holds colour; alpha does not count.
bool AnyColour(const uint32_t* pixels, int width, int height, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
  for (int y = y0; y <= y1; ++y) {
    const uint32_t* row = pixels + size_t(y) * size_t(width);
    for (int x = x0; x <= x1; ++x)
      if ((row[x] & 0xFFFFFFu) != 0) return true;
  }
  return false;
}

}  // namespace

void FindShownTiles(const uint32_t* pixels, int width, int height, int tilesX, int tilesY, const GpuViewport& viewport,
                    ShownTiles& out) {
  out.count = 0;
  out.tilesShown = 0;
  out.tilesTotal = 0;
  if (pixels == nullptr || width <= 0 || height <= 0 || tilesX <= 0 || tilesY <= 0 ||
      tilesX * tilesY > kShownTilesMax)
    return;
  out.tilesTotal = tilesX * tilesY;
  const int vw = int(viewport.width), vh = int(viewport.height), vx = int(viewport.x), vy = int(viewport.y);
  for (int ty = 0; ty < tilesY; ++ty) {
    const int y0 = Edge(ty, tilesY, height), y1 = Edge(ty + 1, tilesY, height) - 1;
    int runStart = -1;
    for (int tx = 0; tx <= tilesX; ++tx) {
      bool shown = false;
      if (tx < tilesX) {
        const int x0 = Edge(tx, tilesX, width), x1 = Edge(tx + 1, tilesX, width) - 1;
        // Texels beyond the edges count too: filtering between texels reaches
        // one of them, and two leave room for viewports smaller than the picture.
        shown = AnyColour(pixels, width, height, x0 - kReach, y0 - kReach, x1 + kReach, y1 + kReach);
        if (shown) ++out.tilesShown;
      }
      if (shown && runStart < 0) runStart = tx;
      if (!shown && runStart >= 0) {
        out.rects[out.count++] = {vx + Edge(runStart, tilesX, vw), vy + Edge(ty, tilesY, vh), vx + Edge(tx, tilesX, vw),
                                  vy + Edge(ty + 1, tilesY, vh)};
        runStart = -1;
      }
    }
  }
}
