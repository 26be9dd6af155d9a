// Image decoding, pixel-format conversion, resizing and mip chains on the CPU,
// then the upload into device textures.
//
// [SECTION] Decoding   [SECTION] Conversion   [SECTION] Size and mips   [SECTION] Device
#include "render/texture_loader.h"

#include <algorithm>
#include <climits>
#include <cstring>

// libstb holds the implementations; only the declarations are included here.
#include <stb_dxt.h>           // Required for: stb_compress_dxt_block (S3TC)
#include <stb_image.h>         // Required for: stbi_load_from_memory (jpg, png, tga, bmp)
#include <stb_image_resize.h>  // Required for: stbir_resize_uint8

// [SECTION] Decoding

bool DecodeImageFile(const uint8_t* data, size_t size, DdsImage& out, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Null or zero-length input is rejected before either decoder sees it.
  if (data == nullptr || size == 0) return fail("empty file");
  // The four-byte DDS magic sends the file to the DDS reader, which keeps its own kind, format and
  // levels; every other file goes through stb_image and becomes a single 2D level.
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
    DdsError e = ReadDds(data, size, out);
    return e == DdsError::kNone ? true : fail(DdsErrorText(e));
  }
  // stb_image takes the length as an int, so anything past INT_MAX is refused rather than cut
  // short by the cast.
  if (size > size_t(INT_MAX)) return fail("file too large");
  int w = 0, h = 0, channels = 0;
  // Only the header is read here, so the size limits below are checked before any pixel memory is
  // allocated.
  if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) return fail(stbi_failure_reason());
  // Each edge must fit kDdsMaxEdge and the area kMaxImagePixels; at 4 bytes a texel the largest
  // accepted picture needs 256 MiB of decoded RGBA.
  if (w <= 0 || h <= 0 || uint32_t(w) > kDdsMaxEdge || uint32_t(h) > kDdsMaxEdge ||
      uint64_t(w) * uint64_t(h) > kMaxImagePixels)
    return fail("picture too large");
  // The last argument forces 4 channels whatever the file holds, while channels still reports the
  // file's own count, which picks the format below.
  stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
  if (rgba == nullptr) return fail(stbi_failure_reason());
  out = DdsImage();
  out.kind = DdsKind::k2D;
  // Grey and RGB files have no alpha; grey+alpha, RGBA and paletted files
  // with transparency come as 2 or 4 channels.
  out.format = channels == 2 || channels == 4 ? kDdsA8R8G8B8 : kDdsX8R8G8B8;
  out.width = uint32_t(w);
  out.height = uint32_t(h);
  // Four bytes per texel, row after row with no padding: the packed layout the upload copies as it
  // is.
  out.data.resize(size_t(w) * h * 4);
  for (size_t i = 0; i < size_t(w) * h; ++i) {  // R G B A to B G R A
    out.data[i * 4 + 0] = rgba[i * 4 + 2];
    out.data[i * 4 + 1] = rgba[i * 4 + 1];
    out.data[i * 4 + 2] = rgba[i * 4 + 0];
    out.data[i * 4 + 3] = rgba[i * 4 + 3];
  }
  stbi_image_free(rgba);
  return true;
}

bool TextureFormatHasAlpha(uint32_t format) {
  switch (format) {
    case kDdsX8R8G8B8: case kDdsR8G8B8: case kDdsR5G6B5: case kDdsX1R5G5B5: case kDdsL8:
      return false;
    default:
      return true;
  }
}

// [SECTION] Conversion

namespace {

// The formats EncodeSlice can write; ConvertImage and BuildMipChain refuse any other target
// instead of producing empty data.
bool CanEncode(uint32_t format) {
  switch (format) {
    case kDdsA8R8G8B8: case kDdsX8R8G8B8: case kDdsA8B8G8R8: case kDdsR8G8B8: case kDdsR5G6B5:
    case kDdsX1R5G5B5: case kDdsA1R5G5B5: case kDdsA4R4G4B4: case kDdsL8: case kDdsA8: case kDdsA8L8:
    case kDdsDxt1: case kDdsDxt3: case kDdsDxt5:
      return true;
    default:
      return false;
  }
}

// One RGBA slice (w x h) into `format` bytes appended to out.
void EncodeSlice(const uint8_t* rgba, uint32_t w, uint32_t h, uint32_t format, std::vector<uint8_t>& out) {
  // Compressed formats work on 4 x 4 blocks: a 6 x 5 slice covers (6+3)/4 = 2 by (5+3)/4 = 2
  // blocks, each emitted as 8 bytes for DXT1 or 16 for DXT3 and DXT5.
  if (DdsIsCompressed(format)) {
    uint32_t blockBytes = format == kDdsDxt1 ? 8 : 16;
    for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
      for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
        uint8_t block[64];
        for (uint32_t i = 0; i < 16; ++i) {  // edge blocks repeat the last row and column
          // Clamping to w - 1 and h - 1 fills the missing texels of a partial block: in a 2 x 2
          // slice texel 5 is (1, 1) itself, and texel 15, (3, 3), also becomes (1, 1).
          uint32_t x = std::min(bx * 4 + i % 4, w - 1), y = std::min(by * 4 + i / 4, h - 1);
          std::memcpy(block + i * 4, rgba + (size_t(y) * w + x) * 4, 4);
        }
        uint8_t encoded[16] = {};
        if (format == kDdsDxt5) {
          // The third argument asks stb_dxt for the interpolated alpha block that DXT5 stores
          // ahead of its colour block.
          stb_compress_dxt_block(encoded, block, 1, STB_DXT_NORMAL);
        } else if (format == kDdsDxt1) {
          stb_compress_dxt_block(encoded, block, 0, STB_DXT_NORMAL);
        } else {  // DXT3: explicit 4-bit alpha, then a colour block
          // Each alpha is scaled to 0..15 with rounding (255 gives 15, 128 gives (1920 + 127) /
          // 255 = 8), and two texels share a byte, the even one in the low nibble.
          for (int i = 0; i < 16; ++i) encoded[i / 2] |= uint8_t((block[i * 4 + 3] * 15 + 127) / 255 << ((i & 1) * 4));
          stb_compress_dxt_block(encoded + 8, block, 0, STB_DXT_NORMAL);
        }
        out.insert(out.end(), encoded, encoded + blockBytes);
      }
    }
    return;
  }
  // Uncompressed formats are written texel by texel, 16-bit ones little-endian.
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
    auto put16 = [&out](uint32_t v) {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    };
    switch (format) {
      case kDdsA8R8G8B8: case kDdsX8R8G8B8:
        // X8R8G8B8 stores its padding byte as 255 so the texel reads opaque.
        out.insert(out.end(), {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(format == kDdsX8R8G8B8 ? 255 : a)});
        break;
      case kDdsA8B8G8R8: out.insert(out.end(), {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}); break;
      case kDdsR8G8B8: out.insert(out.end(), {uint8_t(b), uint8_t(g), uint8_t(r)}); break;
      // Each channel keeps its top bits: pure red (255, 0, 0) gives 31 << 11 = 0xF800.
      case kDdsR5G6B5: put16((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); break;
      case kDdsX1R5G5B5: put16(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); break;
      // Alpha becomes a single bit, set from 128 up.
      case kDdsA1R5G5B5: put16((a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); break;
      case kDdsA4R4G4B4: put16((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); break;
      // The luminance weights 77 + 150 + 29 sum to 256, so the shift by 8 keeps white at 255 (255
      // * 256 >> 8).
      case kDdsL8: out.push_back(uint8_t((r * 77 + g * 150 + b * 29) >> 8)); break;
      case kDdsA8: out.push_back(uint8_t(a)); break;
      case kDdsA8L8: out.insert(out.end(), {uint8_t((r * 77 + g * 150 + b * 29) >> 8), uint8_t(a)}); break;
      default: break;
    }
  }
}

}  // namespace

bool ConvertImage(DdsImage& image, uint32_t format) {
  // Nothing is done only when the format matches and there is one level; a matching format with a
  // mip chain is still re-encoded, leaving just the largest level.
  if (image.format == format && image.mipLevels == 1) return true;
  if (!CanEncode(format)) return false;
  std::vector<uint8_t> converted;
  std::vector<uint8_t> rgba;
  // Each face's level 0 is expanded to RGBA, all depth slices at once, then each slice is encoded
  // in turn, so faces and slices end up back to back in converted.
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    if (!DdsSurfaceToRgba(image, face, 0, rgba)) return false;
    for (uint32_t z = 0; z < image.LevelDepth(0); ++z)
      EncodeSlice(rgba.data() + size_t(image.width) * image.height * 4 * z, image.width, image.height, format,
                  converted);
  }
  // The image is changed only after every face succeeded, so a false return leaves it as it was.
  image.format = format;
  image.mipLevels = 1;
  image.data = std::move(converted);
  return true;
}

// [SECTION] Size and mips

bool ResizeImage(DdsImage& image, uint32_t width, uint32_t height) {
  // Volumes are refused, as are a zero edge and edges past kDdsMaxEdge.
  if (image.kind == DdsKind::kVolume || width == 0 || height == 0 || width > kDdsMaxEdge || height > kDdsMaxEdge)
    return false;
  if (image.width == width && image.height == height) return true;
  // Resizing works on 4-byte texels, so the image is first expanded to one A8R8G8B8 level, and it
  // keeps that format on return.
  if (!ConvertImage(image, kDdsA8R8G8B8)) return false;
  // Faces sit back to back at the new size, the single-level layout ConvertImage leaves.
  std::vector<uint8_t> scaled(size_t(width) * height * 4 * image.FaceCount());
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    const uint8_t* src = image.data.data() + size_t(image.width) * image.height * 4 * face;
    uint8_t* dst = scaled.data() + size_t(width) * height * 4 * face;
    if (!stbir_resize_uint8(src, int(image.width), int(image.height), 0, dst, int(width), int(height), 0, 4))
      return false;
  }
  image.width = width;
  image.height = height;
  image.data = std::move(scaled);
  return true;
}

bool BuildMipChain(DdsImage& image, uint32_t levels) {
  // A levels of 0, or one past the full chain for this size, means the full chain.
  uint32_t full = DdsFullMipCount(image.width, image.height, image.LevelDepth(0));
  if (levels == 0 || levels > full) levels = full;
  // A chain already that long is kept; this check comes before the volume test, so a volume that
  // already has the wanted count still succeeds.
  if (image.mipLevels == levels) return true;
  if (image.kind == DdsKind::kVolume) return false;
  uint32_t format = image.format;
  // Work on a copy: image is replaced only at the end, so every failure below leaves it untouched.
  DdsImage base = image;
  if (!ConvertImage(base, kDdsA8R8G8B8)) return false;
  // One buffer per face, since the result is face-major: all levels of face 0, then all levels of
  // face 1, and so on.
  std::vector<std::vector<uint8_t>> faces(image.FaceCount());
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    std::vector<uint8_t> level(base.data.begin() + size_t(base.width) * base.height * 4 * face,
                               base.data.begin() + size_t(base.width) * base.height * 4 * (face + 1));
    uint32_t w = base.width, h = base.height;
    std::vector<uint8_t> rgba;
    for (uint32_t l = 0; l < levels; ++l) {
      if (l > 0) {
        // Each level is filtered from the previous one, halving both edges but never below 1: 5 x
        // 3 gives 2 x 1, then 1 x 1.
        uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<uint8_t> smaller(size_t(nw) * nh * 4);
        stbir_resize_uint8(level.data(), int(w), int(h), 0, smaller.data(), int(nw), int(nh), 0, 4);
        level = std::move(smaller);
        w = nw, h = nh;
      }
      // Back to the image's own format, level by level (BGRA to RGBA first).
      DdsImage one;
      one.format = kDdsA8R8G8B8;
      one.width = w, one.height = h;
      one.data = level;
      // The filtered BGRA level is wrapped as a one-level A8R8G8B8 image so DdsSurfaceToRgba can
      // give the RGBA the encoder expects.
      if (!DdsSurfaceToRgba(one, 0, 0, rgba)) return false;
      // A8R8G8B8 targets take the filtered BGRA bytes as they are.
      if (format == kDdsA8R8G8B8) {
        faces[face].insert(faces[face].end(), level.begin(), level.end());
      } else {
        if (!CanEncode(format)) return false;
        EncodeSlice(rgba.data(), w, h, format, faces[face]);
      }
    }
  }
  image.data.clear();
  for (const auto& f : faces) image.data.insert(image.data.end(), f.begin(), f.end());
  image.mipLevels = levels;
  return true;
}

// [SECTION] Device

GpuResult CreateTextureFromImage(RenderDevice& device, const DdsImage& image, GpuTexture** out) {
  *out = nullptr;
  GpuDevice* d = device.Device();
  // Refuses when there is no device, when the data is shorter than the image's kind, size, format
  // and levels call for, or when that size is zero.
  if (d == nullptr || image.data.size() < image.TotalSize() || image.TotalSize() == 0) return kGpuFail;
  GpuTexture* texture = nullptr;
  GpuResult r = kGpuFail;
  if (image.kind == DdsKind::kCube) {
    // A cube texture takes a single edge; its faces are width x width.
    r = d->CreateCubeTexture(image.width, image.mipLevels, 0, image.format, &texture);
  } else if (image.kind == DdsKind::kVolume) {
    r = d->CreateVolumeTexture(image.width, image.height, image.depth, image.mipLevels, 0, image.format, &texture);
  } else {
    r = d->CreateTexture(image.width, image.height, image.mipLevels, 0, image.format, &texture);
  }
  // A failed result is passed back as it is; a success that gave no texture becomes kGpuFail.
  if (GpuFailed(r) || texture == nullptr) return GpuFailed(r) ? r : kGpuFail;
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    for (uint32_t level = 0; level < image.mipLevels; ++level) {
      // SurfaceOffset finds each face and level in the packed data, and LevelSize bytes are copied
      // straight into the locked memory.
      const uint8_t* src = image.data.data() + image.SurfaceOffset(face, level);
      GpuLockedRect locked;
      if (image.kind == DdsKind::kVolume) {
        int slicePitch = 0;
        // A level that cannot be locked is skipped and the rest are still filled.
        if (GpuFailed(texture->LockBox(level, locked, slicePitch, 0))) continue;
        std::memcpy(locked.bits, src, image.LevelSize(level));
        texture->UnlockBox(level);
      } else {
        if (GpuFailed(texture->LockRect(level, locked, 0, face))) continue;
        std::memcpy(locked.bits, src, image.LevelSize(level));
        texture->UnlockRect(level, face);
      }
    }
  }
  *out = texture;
  return kGpuOk;
}

GpuResult LoadTextureFromMemory(RenderDevice& device, GpuTexture** out, const uint8_t* data, size_t size,
                                uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format, int& kindOut) {
  *out = nullptr;
  DdsImage image;
  // A decoding failure comes back as the plain kGpuFail; its text is not kept.
  if (!DecodeImageFile(data, size, image)) return kGpuFail;
  // kindOut is set before the later steps, so it holds the decoded kind even when the load then
  // fails.
  kindOut = int(image.kind);
  if (image.kind == DdsKind::kCube) height = width;  // a cube's faces are square
  // Only a requested edge that differs causes a resize, the other edge kept: asking 512 x 0 of a
  // 256 x 128 picture gives 512 x 128.
  if ((width != 0 && width != image.width) || (height != 0 && height != image.height)) {
    if (!ResizeImage(image, width != 0 ? width : image.width, height != 0 ? height : image.height))
      return kGpuFail;
  }
  // After a resize image.format is already A8R8G8B8, so format 0 then keeps that rather than the
  // file's own format.
  uint32_t target = format != 0 ? format : image.format;
  // A target with no known byte size that is not compressed either falls back to A8R8G8B8.
  if (GpuFormatBytes(target) == 0 && !GpuFormatIsCompressed(target)) target = kDdsA8R8G8B8;
  if (image.format != target) {
    if (!ConvertImage(image, target)) return kGpuFail;
  }
  // Volumes keep the levels their file brought; 2D and cube images get the wanted chain, 0 or a
  // count past the full chain meaning the full one.
  if (image.kind != DdsKind::kVolume) {
    uint32_t full = DdsFullMipCount(image.width, image.height, 1);
    uint32_t wanted = mipLevels == 0 || mipLevels > full ? full : mipLevels;
    if (image.mipLevels != wanted && !BuildMipChain(image, wanted)) return kGpuFail;
  }
  return CreateTextureFromImage(device, image, out);
}

bool ReadTextureImage(RenderDevice& device, GpuTexture* texture, int kind, DdsImage& out) {
  if (texture == nullptr) return false;
  out = DdsImage();
  // Cache kinds 1 and 7 read as cubes, 2 as a volume, every other kind as 2D.
  out.kind = kind == 1 || kind == 7 ? DdsKind::kCube : kind == 2 ? DdsKind::kVolume : DdsKind::k2D;
  out.format = texture->Format();
  out.width = texture->Width();
  out.height = texture->Height();
  out.depth = out.kind == DdsKind::kVolume ? texture->Depth() : 1;
  out.mipLevels = texture->Levels();
  // Render targets are read through the device instead of locked, so only level 0 of each face
  // comes back, and the image becomes single-level A8R8G8B8 whatever the texture's own format.
  if (texture->Usage() & kUsageRenderTarget) {
    // A render target's pixels live on the device: level 0 of each face,
    // read as 0xAARRGGBB words, which are A8R8G8B8 bytes in memory.
    if (device.Device() == nullptr) return false;
    out.format = kDdsA8R8G8B8;
    out.mipLevels = 1;
    out.data.clear();
    for (uint32_t face = 0; face < out.FaceCount(); ++face) {
      GpuSurface* surface = nullptr;
      // Each surface taken is released after its read; a surface that cannot be had fails the
      // whole read.
      if (GpuFailed(texture->GetSurfaceLevel(0, &surface, face)) || surface == nullptr) return false;
      std::vector<uint32_t> pixels;
      GpuResult r = device.Device()->ReadSurface(surface, pixels);
      surface->Release();
      // A pixel count other than width x height fails the read, so no partial face is kept.
      if (GpuFailed(r) || pixels.size() != size_t(out.width) * out.height) return false;
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
      out.data.insert(out.data.end(), bytes, bytes + pixels.size() * 4);
    }
    return true;
  }
  // Other textures are locked read-only level by level into the same packed layout
  // CreateTextureFromImage uploads from; any lock failure fails the read.
  if (out.TotalSize() == 0) return false;
  out.data.resize(out.TotalSize());
  for (uint32_t face = 0; face < out.FaceCount(); ++face) {
    for (uint32_t level = 0; level < out.mipLevels; ++level) {
      GpuLockedRect locked;
      uint8_t* dst = out.data.data() + out.SurfaceOffset(face, level);
      if (out.kind == DdsKind::kVolume) {
        int slicePitch = 0;
        if (GpuFailed(texture->LockBox(level, locked, slicePitch, kLockReadOnly))) return false;
        std::memcpy(dst, locked.bits, out.LevelSize(level));
        texture->UnlockBox(level);
      } else {
        if (GpuFailed(texture->LockRect(level, locked, kLockReadOnly, face))) return false;
        std::memcpy(dst, locked.bits, out.LevelSize(level));
        texture->UnlockRect(level, face);
      }
    }
  }
  return true;
}
