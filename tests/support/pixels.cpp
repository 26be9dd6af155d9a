// Pixel read-back and reference pictures of the tests (see pixels.h).
#include "pixels.h"

#include <cstdlib>
#include <filesystem>

#include "platform/image_io.h"

// Returns an empty picture (0 x 0, no pixels) when the device gives no back buffer; otherwise the
// size comes from the surface and the surface reference is released before returning.
Picture ReadBackBuffer(GpuDevice& device) {
  Picture picture;
  GpuSurface* back = nullptr;
  if (device.GetBackBuffer(&back) != 0 || back == nullptr) return picture;
  device.ReadSurface(back, picture.pixels);
  picture.width = int(back->Width());
  picture.height = int(back->Height());
  back->Release();
  return picture;
}

// Reads the whole back buffer for each pixel asked, so a test checking many pixels does better
// with one ReadBackBuffer.
uint32_t BackBufferPixel(GpuDevice& device, uint32_t x, uint32_t y) { return ReadBackBuffer(device).At(int(x), int(y)); }

std::vector<uint32_t> ReadView(GpuDevice& device, uint32_t width, uint32_t height, uint32_t left, uint32_t top) {
  const Picture back = ReadBackBuffer(device);
  std::vector<uint32_t> view;
  view.reserve(size_t(width) * height);
  // Coordinates index the full back buffer, not the window; the mask turns 0xFF406080 into
  // 0x406080.
  for (uint32_t y = top; y < top + height; ++y)
    for (uint32_t x = left; x < left + width; ++x) view.push_back(back.At(int(x), int(y)) & 0xFFFFFF);
  return view;
}

::testing::AssertionResult MatchesReference(const std::vector<uint32_t>& pixels, int width, int height,
                                            const std::string& referencePath, const std::string& failedCopy,
                                            int tolerance, int percent) {
  std::vector<uint32_t> drawn = pixels;
  // Forcing opaque alpha makes 0x406080 and 0xFF406080 compare alike and keeps the written PNG
  // opaque.
  for (uint32_t& p : drawn) p |= 0xFF000000;  // PNG files of opaque pictures
  // In update mode the reference is written from the drawing first, so the comparison that follows
  // passes.
  if (std::getenv("KETRA_UPDATE_REFERENCES") != nullptr) {
    std::filesystem::create_directories(std::filesystem::path(referencePath).parent_path());
    if (!WritePng(referencePath, drawn.data(), width, height))
      return ::testing::AssertionFailure() << "cannot write " << referencePath;
  }
  std::vector<uint32_t> reference;
  int rw = 0, rh = 0;
  if (!ReadImage(referencePath, reference, rw, rh)) return ::testing::AssertionFailure() << "cannot read " << referencePath;
  if (rw != width || rh != height)
    return ::testing::AssertionFailure() << referencePath << " is " << rw << " x " << rh << ", the drawing " << width
                                         << " x " << height;
  int off = 0;
  // A pixel counts once however many of its channels are off, hence the break.
  for (size_t i = 0; i < drawn.size(); ++i)
    for (int shift : {16, 8, 0})
      if (std::abs(int((drawn[i] >> shift) & 0xFF) - int((reference[i] >> shift) & 0xFF)) > tolerance) {
        ++off;
        break;
      }
  // Integer division: 20 x 10 pixels at 1 % allows 2 differing pixels.
  const int allowed = width * height * percent / 100;
  if (off <= allowed) return ::testing::AssertionSuccess();
  // The drawing is written out only on a mismatch.
  WritePng(failedCopy, drawn.data(), width, height);
  return ::testing::AssertionFailure() << off << " pixels differ from " << referencePath << " (at most " << allowed
                                       << "): see " << failedCopy;
}
