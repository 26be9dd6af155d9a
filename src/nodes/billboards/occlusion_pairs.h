// How much of a glow's source is in view: two pairs of the render device's
// occlusion queries (GL_SAMPLES_PASSED underneath). Each frame one pair
// counts the occluder mesh's pixels twice, with the depth test off (all of
// them) and on (those in front of the scene), with nothing cut at the far
// plane; the other pair, issued the frame before, is read then, so the
// frame never waits on its own queries.
// Depends on the render device.
#pragma once

#include <cstdint>

class RenderDevice;

class OcclusionPairs {
 public:
  OcclusionPairs() = default;
  // A node copied onto another (the editor's clone) keeps its own queries.
  OcclusionPairs(const OcclusionPairs&) {}
  OcclusionPairs& operator=(const OcclusionPairs&) { return *this; }

  // Four queries from the device; without query support none are made and
  // Available() stays false.
  void Create(RenderDevice& device);
  void Release(RenderDevice& device);
  bool Available() const { return available_; }

  // Counts the pixels of draw() (the occluder, placed by the caller) into
  // this frame's pair, then reads the pair of the frame before into
  // totalPixels and visiblePixels. Colour writes are off while counting;
  // afterwards depth writes are on and colourMask is the colour write mask.
  template <class Draw>
  void Measure(RenderDevice& device, Draw&& draw, uint32_t colourMask) {
    if (!available_) return;
    BeginCounting(device, false);
    draw();
    SwitchToVisible(device);
    draw();
    FinishAndRead(device, colourMask);
  }

  uint32_t totalPixels = 0, visiblePixels = 0;
  int pairIndex = 0;  // the pair issued this frame

 private:
  void BeginCounting(RenderDevice& device, bool depthTest);
  void SwitchToVisible(RenderDevice& device);
  void FinishAndRead(RenderDevice& device, uint32_t colourMask);

  int queries_[2][2] = {{-1, -1}, {-1, -1}};  // [pair][0 all, 1 visible]
  uint32_t zFunc_ = 0;                         // the depth test's, restored after counting
  bool available_ = false;
};
