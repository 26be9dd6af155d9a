// Image files into device textures: decoding (our DDS reader; stb_image for
// jpg, png, tga and bmp), conversion between pixel formats (S3TC compression
// through stb_dxt), resizing, mip chains, and the upload as a 2D, cube or
// volume texture. Depends on render/dds, stb and the RenderDevice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/dds.h"
#include "render/render_device.h"

// Largest picture decoded, in pixels: a damaged header cannot make us
// allocate more than 256 MiB for one image.
constexpr uint64_t kMaxImagePixels = 64ull << 20;

// Decodes a DDS file as it stands, or another picture as one A8R8G8B8 level
// (X8R8G8B8 when the file has no alpha, as a 24-bit picture loads in
// Direct3D: draws can then tell that its texels are all opaque).
bool DecodeImageFile(const uint8_t* data, size_t size, DdsImage& out, std::string* error = nullptr);
// False for the formats whose texels all read alpha 1 (X8R8G8B8, R8G8B8,
// R5G6B5, X1R5G5B5, L8); true for the others, unknown ones included.
bool TextureFormatHasAlpha(uint32_t format);

// Converts every surface to `format`, keeping only the largest level (the
// caller rebuilds the chain). False when a format cannot be converted.
bool ConvertImage(DdsImage& image, uint32_t format);
// Scales every face of a 2D or cube image to width x height (A8R8G8B8 first,
// largest level only).
bool ResizeImage(DdsImage& image, uint32_t width, uint32_t height);
// Gives a 2D or cube image `levels` levels (0: a full chain) by filtering
// the largest one; the format stays.
bool BuildMipChain(DdsImage& image, uint32_t levels);

// The device side: a texture of the image's kind (kindOut 0 2D, 1 cube,
// 2 volume). Width and height 0 keep the image's size; format 0 keeps its
// format; mipLevels 0 makes a full chain. Formats the device cannot hold
// are loaded as A8R8G8B8.
GpuResult LoadTextureFromMemory(RenderDevice& device, GpuTexture** out, const uint8_t* data, size_t size,
                                uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format, int& kindOut);
// Creates a texture holding the image as it is (kind, format, levels).
GpuResult CreateTextureFromImage(RenderDevice& device, const DdsImage& image, GpuTexture** out);
// Reads every level of a texture back into an image (for saving as DDS).
bool ReadTextureImage(RenderDevice& device, GpuTexture* texture, int kind, DdsImage& out);
