// TextureCache: every texture the scene uses, loaded once per name and folder
// from the media pack (the saver) or the disk (the editor), animated image
// lists, render targets and depth surfaces, binding to sampler stages, and
// the captured desktop. Depends on the RenderDevice, the media pack, the
// texture loader and image lists; reports failures to the log it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/media_pack.h"
#include "render/render_device.h"

class Log;

struct TextureRef {
  char name[256] = "none";
  int32_t index = -1;
};

struct ImageListFrameRef {
  float duration = 0.f;
  TextureRef texture;
};

struct TextureEntry {
  GpuTexture* texture = nullptr;
  GpuSurface* surface = nullptr;  // the depth surface of kind 5
  char name[128] = {};
  char folder[128] = {};
  bool loaded = false;
  bool animated = false;
  bool created = false;
  float time = 0.f;
  std::vector<ImageListFrameRef> frames;
  std::vector<float> frameDurations;  // of frames, kept so drawing allocates nothing
  int width = 0, height = 0;
  int kind = 0;  // 0 2D, 1 cube, 2 volume, 3 render-target 2D, 5 depth surface, 6 image list, 7 render-target cube
  uint32_t format = 0;
};

// Compressed format codes the cache tries, in order of preference.
constexpr uint32_t kFormatDxt2 = 0x32545844;
constexpr uint32_t kFormatDxt4 = 0x34545844;

class TextureCache {
 public:
  // Captures the desktop picture for LoadDesktop. Textures that fail to load
  // are written to log (nothing is written without one).
  explicit TextureCache(RenderDevice& device, Log* log = nullptr);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Picks the 16-bit fallback and the compressed format the device accepts.
  void Initialize(uint32_t adapterFormat, void* owner);

  TextureRef Load(const char* name, const char* folder, bool share);
  TextureRef LoadDesktop();
  void Bind(int stage, int index);
  // Binds the entry like Bind, or a 1 x 1 white texture when the entry has
  // nothing to show (index -1, not loaded, an empty image list frame), so an
  // effect that multiplies its texture by a colour shows the colour instead
  // of the black an empty sampler reads.
  void BindOrWhite(int stage, int index);
  TextureRef CreateRenderTarget(int width, int height, int kind, uint32_t format, bool share);
  GpuSurface* GetSurface(int index, int level);  // a new reference, or null
  void SetRenderTarget(int colourIndex, int colourLevel, int depthIndex, int depthLevel);
  void PushRenderTarget() { device_.PushRenderTarget(); }
  void PopRenderTarget() { device_.PopRenderTarget(); }
  void Release(int index);
  TextureEntry* Unload(int index);
  void ReleaseAll();
  bool Save(int index, const char* file);
  bool Lock(int index, int level, int& pitch, void*& bits);
  void Unlock(int index, int level);
  void Copy(int sourceIndex, int destIndex);
  void CopyBackBuffer(int destIndex);
  void Fill(int index, RenderDevice::FillFunction fill, void* data);
  bool IsLoaded(int index) const;
  void Update(float seconds);

  // Where Load reads: the pack (set for the saver) or the disk.
  bool fromPack = false;
  // The pack read when fromPack is set; the executable's own by default.
  void SetPack(PackView pack) {
    pack_ = pack;
    packSet_ = true;
  }

  int Count() const { return int(entries_.size()); }
  const TextureEntry& Entry(int index) const { return entries_[index]; }
  bool CompressionSupported() const { return compressionSupported_; }
  uint32_t CompressedFormat() const { return compressedFormat_; }
  uint32_t FallbackFormat() const { return fallbackFormat_; }
  // The format Load asks for a file name: the compressed one for names not
  // ending in 'a' or 's' (".tga" and ".dds" keep their own), else 0.
  uint32_t FormatFor(const char* name) const;

 private:
  bool ReadSource(const std::string& path, std::vector<uint8_t>& out) const;
  void LoadInto(int index, const std::vector<uint8_t>& bytes);
  void LoadImageList(int index, const std::vector<uint8_t>& bytes);
  TextureEntry* Valid(int index);
  GpuTexture* ShownTexture(int index) const;  // what Bind puts on a stage, or null
  GpuTexture* WhiteTexture();
  void LogNotLoaded(const char* name, GpuResult result);

  RenderDevice& device_;
  Log* log_;
  std::vector<TextureEntry> entries_;
  bool compressionSupported_ = false;
  bool compressionEnabled_ = true;
  uint32_t adapterFormat_ = 0;
  uint32_t compressedFormat_ = 0;
  uint32_t fallbackFormat_ = 0;
  uint32_t maxTextureWidth_ = 0;
  void* owner_ = nullptr;
  PackView pack_;
  bool packSet_ = false;
  std::vector<uint8_t> desktopBmp_;  // the captured desktop as a BMP file
  GpuTexture* white_ = nullptr;      // made on first use, not a cache entry
};
