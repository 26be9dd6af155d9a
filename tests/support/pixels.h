// Pixels read back from the headless device for tests that draw: the whole
// back buffer, one pixel, or a view rectangle, and the comparison of a
// drawing with a reference PNG. Depends on the platform's GpuDevice and
// image files (platform/image_io) and on GoogleTest for its verdicts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu_device.h"

// A picture as 0xAARRGGBB (or 0xRRGGBB) words, top row first.
struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;

  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The whole back buffer as the device holds it, 0xAARRGGBB; it may be larger
// than the window or the viewport drawn into.
Picture ReadBackBuffer(GpuDevice& device);

// One pixel of the back buffer, 0xAARRGGBB.
uint32_t BackBufferPixel(GpuDevice& device, uint32_t x, uint32_t y);

// A width x height rectangle of the back buffer from (left, top), as
// 0xRRGGBB (alpha dropped), top row first: what a viewport there shows.
std::vector<uint32_t> ReadView(GpuDevice& device, uint32_t width, uint32_t height, uint32_t left = 0,
                               uint32_t top = 0);

// Compares a drawing (0xRRGGBB or 0xAARRGGBB, width x height, top row first)
// with the PNG at referencePath: it matches when at most percent % of the
// pixels differ by more than tolerance in some colour channel (drivers round
// differently at edges). With KETRA_UPDATE_REFERENCES set in the environment
// the reference is first written from the drawing (look at it before
// committing). On a mismatch the drawing is kept as failedCopy for a look.
::testing::AssertionResult MatchesReference(const std::vector<uint32_t>& pixels, int width, int height,
                                            const std::string& referencePath, const std::string& failedCopy,
                                            int tolerance = 12, int percent = 1);
