// The texture cache: loading with sharing, the compressed-format rule and the
// smaller retry, image lists, render targets, binding and the rest.
//
// [SECTION] Set-up   [SECTION] Loading   [SECTION] Image lists
// [SECTION] Render targets   [SECTION] Operations on entries
#include "render/texture_cache.h"

#include <algorithm>
#include <cstring>

#include "log/log.h"
#include "platform/file_io.h"
#include "base/fixed_text.h"
#include "render/image_list.h"
#include "render/texture_loader.h"

namespace {

// A reference carries the requested name and the entry's slot; render targets pass an empty name,
// and the default TextureRef stands for nothing loaded.
TextureRef MakeRef(const char* name, int index) {
  TextureRef ref;
  CopyText(ref.name, name);
  ref.index = index;
  return ref;
}

// Only the text is folded to lowercase, so the suffix must be given in lowercase: "walk.IFL"
// against "ifl" compares 'i','f','l' with the last three characters and matches.
bool EndsWithNoCase(const char* text, const char* suffix) {
  size_t n = std::strlen(text), m = std::strlen(suffix);
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    char a = text[n - m + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Writes v little-endian at byte offset at, into bytes that must already exist: 40 becomes 28 00
// 00 00.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

// [SECTION] Set-up

TextureCache::TextureCache(RenderDevice& device, Log* log) : device_(device), log_(log) {
  std::vector<uint8_t> dib;
  // A capture shorter than the 40-byte info header counts as no capture.
  if (!device_.CaptureDesktop(dib) || dib.size() < 40) {
    // No desktop to capture (no display): an empty, black 1 x 1 picture.
    dib.assign(40 + 4, 0);
    // The info header fields at 0, 4, 8, 12 and 14 are header size 40, width 1, height 1, one
    // plane and 24 bits; the 4 trailing zero bytes are the one row, 3 pixel bytes padded to 4.
    PutU32(dib, 0, 40);
    PutU32(dib, 4, 1);
    PutU32(dib, 8, 1);
    dib[12] = 1;
    dib[14] = 24;
  }
  // The bitmap file around the packed DIB: "BM", file size, pixel offset
  // (header 14 + info header 40 + colour table; 24-bit pictures have none).
  uint32_t bitCount = uint32_t(dib[14]) | uint32_t(dib[15]) << 8;
  // Pictures of 8 bits or fewer carry 2^bits four-byte entries: 8 bits gives 1024 bytes and a
  // pixel offset of 1078; 24 bits gives none and an offset of 54.
  uint32_t colours = bitCount <= 8 ? (1u << bitCount) * 4 : 0;
  desktopBmp_.assign(14, 0);
  desktopBmp_[0] = 'B';
  desktopBmp_[1] = 'M';
  // File size is the 14-byte file header plus the DIB, 58 for the black fallback.
  PutU32(desktopBmp_, 2, uint32_t(14 + dib.size()));
  PutU32(desktopBmp_, 10, 54 + colours);
  // desktopBmp_ now holds a complete .bmp file in memory, which LoadDesktop decodes like any other
  // image.
  desktopBmp_.insert(desktopBmp_.end(), dib.begin(), dib.end());
}

TextureCache::~TextureCache() { ReleaseAll(); }

void TextureCache::Initialize(uint32_t adapterFormat, void* owner) {
  adapterFormat_ = adapterFormat;
  owner_ = owner;
  // Limits and format support come from the device as it is at this call, and feed the retries in
  // LoadInto and CreateRenderTarget.
  maxTextureWidth_ = device_.GetMaxTextureWidth();
  // The 16-bit format used by the smaller retry: A1R5G5B5 where the adapter takes it, otherwise
  // R5G6B5.
  fallbackFormat_ = device_.CheckTextureFormat(adapterFormat, kFmtA1R5G5B5) ? kFmtA1R5G5B5 : kFmtR5G6B5;
  compressionSupported_ = false;
  compressedFormat_ = 0;
  // The first supported format in the order DXT4, DXT5, DXT1, DXT2, DXT3 wins; with none,
  // compression stays off and compressedFormat_ stays 0.
  for (uint32_t format : {kFormatDxt4, uint32_t(kFmtDxt5), uint32_t(kFmtDxt1), kFormatDxt2, uint32_t(kFmtDxt3)}) {
    if (device_.CheckTextureFormat(adapterFormat, format)) {
      compressedFormat_ = format;
      compressionSupported_ = true;
      break;
    }
  }
}

uint32_t TextureCache::FormatFor(const char* name) const {
  size_t n = std::strlen(name);
  char last = n > 0 ? name[n - 1] : '\0';
  // "rock.tga" ends in 'a' and gets 0, keeping its own format; "rock.bmp" gets compressedFormat_
  // when compression is supported and enabled; an empty name is compressed too.
  bool keepOwn = last == 'a' || last == 'A' || last == 's' || last == 'S';
  return compressionSupported_ && compressionEnabled_ && !keepOwn ? compressedFormat_ : 0;
}

// [SECTION] Loading

bool TextureCache::ReadSource(const std::string& path, std::vector<uint8_t>& out) const {
  out.clear();
  // From a pack, a member is read from pack_ if one was set, else from GetPackView(); otherwise
  // the loose media file is read.
  if (fromPack) return MediaPack::Extract(path.c_str(), packSet_ ? pack_ : GetPackView(), out);
  return LoadMediaFile(false, path, out);
}

void TextureCache::LogNotLoaded(const char* name, GpuResult result) {
  if (log_ == nullptr) return;
  // Running out of video memory gets its own message; every other failure gets the generic one,
  // and without a log nothing is written.
  if (result == kGpuOutOfVideoMemory) {
    log_->Write("Not enought video memory to load %s", name);
  } else {
    log_->Write("Texture %s not loaded", name);
  }
}

TextureRef TextureCache::Load(const char* name, const char* folder, bool share) {
  if (name == nullptr || name[0] == '\0' || std::strcmp(name, "none") == 0) return TextureRef();
  if (folder == nullptr) folder = "";
  // Fields hold 127 characters; requests are compared as they would be stored.
  TextureEntry probe;
  CopyText(probe.name, name);
  CopyText(probe.folder, folder);
  int index = -1;
  // Sharing matches the stored name and folder of an entry that is not a render target; a loaded
  // match is reused at once, an unloaded one is reloaded into its own slot instead of adding a new
  // one.
  if (share) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      const TextureEntry& e = entries_[i];
      if (std::strcmp(e.name, probe.name) == 0 && std::strcmp(e.folder, probe.folder) == 0 && !e.created) {
        if (e.loaded) return MakeRef(name, int(i));
        index = int(i);
        break;
      }
    }
  }
  std::vector<uint8_t> bytes;
  bool read = ReadSource(std::string(folder) + name, bytes);
  // A missing loose file still gets an entry, marked not loaded, so the caller holds a valid
  // index; a missing pack member gets neither.
  if (!read && fromPack) return TextureRef();  // a missing member: nothing, silently
  if (index < 0) {
    entries_.push_back(probe);
    index = int(entries_.size()) - 1;
  }
  if (!read) {
    entries_[index].loaded = false;
    if (log_ != nullptr) log_->Write("Texture %s not loaded", name);
    return MakeRef(name, index);
  }
  // Names ending in "ifl" are image lists, loaded frame by frame below.
  if (EndsWithNoCase(name, "ifl")) {
    LoadImageList(index, bytes);
  } else {
    LoadInto(index, bytes);
  }
  return MakeRef(name, index);
}

void TextureCache::LoadInto(int index, const std::vector<uint8_t>& bytes) {
  TextureEntry& e = entries_[index];
  // The old texture goes first so a reload into a shared slot does not keep it.
  device_.ReleaseTexture(e.texture);
  e.animated = false;
  GpuTexture* texture = nullptr;
  int kind = 0;
  GpuResult r = LoadTextureFromMemory(device_, &texture, bytes.data(), bytes.size(), 0, 0, 0, FormatFor(e.name), kind);
  if (GpuFailed(r)) {
    // Too big for the card, say: once more, smaller and in 16 bits.
    uint32_t s = std::min(maxTextureWidth_ > 0 ? maxTextureWidth_ : 256u, 256u);
    r = LoadTextureFromMemory(device_, &texture, bytes.data(), bytes.size(), s, s, 0, fallbackFormat_, kind);
  }
  // After both attempts fail the entry keeps no texture, since the old one was released above.
  if (GpuFailed(r) || texture == nullptr) {
    e.loaded = false;
    LogNotLoaded(e.name, r);
    return;
  }
  e.texture = texture;
  e.kind = kind;
  e.loaded = true;
}

// [SECTION] Image lists

void TextureCache::LoadImageList(int index, const std::vector<uint8_t>& bytes) {
  // Lists from a pack are parsed line by line, loose lists by tokens.
  std::vector<ImageListFrame> frames =
      fromPack ? ParseImageListLines(reinterpret_cast<const char*>(bytes.data()), bytes.size())
               : ParseImageListTokens(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string folder = entries_[index].folder;
  std::vector<ImageListFrameRef> refs;
  for (const ImageListFrame& f : frames) {
    // A list naming a list (itself, or in a ring) would load forever.
    if (EndsWithNoCase(f.file.c_str(), "ifl")) continue;
    // Each frame is loaded as its own shared entry from the list's folder, so frames reused across
    // lists load once.
    refs.push_back({f.duration, Load(f.file.c_str(), folder.c_str(), true)});
  }
  TextureEntry& e = entries_[index];  // Load may have moved the entries
  e.frames = std::move(refs);
  e.frameDurations.clear();
  for (const ImageListFrameRef& f : e.frames) e.frameDurations.push_back(f.duration);
  // Kind 6 marks an image list for Update and ShownTexture; the list counts as loaded when at
  // least one frame survived, even if a frame's own entry failed.
  e.kind = 6;
  e.animated = true;
  e.time = 0.f;
  e.loaded = !e.frames.empty();
}

void TextureCache::Update(float seconds) {
  for (TextureEntry& e : entries_) {
    if (e.kind != 6) continue;
    float cycle = 0.f;
    // The cycle length is summed afresh on each call from the frame durations.
    for (const ImageListFrameRef& f : e.frames) cycle += f.duration;
    e.time = AdvanceImageListTime(e.time, seconds, cycle);
  }
}

GpuTexture* TextureCache::ShownTexture(int index) const {
  if (index < 0 || index >= int(entries_.size())) return nullptr;
  const TextureEntry* e = &entries_[index];
  if (e->kind == 6 && e->loaded) {
    // One level only: the frame's entry must itself be loaded and not a list, else nothing is
    // shown.
    int frame = ImageListFrameAt(e->frameDurations, e->time);
    int target = frame >= 0 ? e->frames[frame].texture.index : -1;
    e = target >= 0 && target < int(entries_.size()) ? &entries_[target] : nullptr;
  }
  return e != nullptr && e->loaded && e->kind != 6 ? e->texture : nullptr;
}

void TextureCache::Bind(int stage, int index) {
  // Stages 0 to 7; index -1 binds nothing to the stage, while any other out-of-range index leaves
  // the stage as it was.
  if (stage < 0 || stage > 7 || index < -1 || index >= int(entries_.size())) return;
  device_.SetTexture(uint32_t(stage), ShownTexture(index));
}

void TextureCache::BindOrWhite(int stage, int index) {
  if (stage < 0 || stage > 7) return;
  GpuTexture* texture = ShownTexture(index);
  // Any missing or unloaded entry shows as plain white; if the white texture cannot be made the
  // stage gets null.
  device_.SetTexture(uint32_t(stage), texture != nullptr ? texture : WhiteTexture());
}

GpuTexture* TextureCache::WhiteTexture() {
  // Created once on first need, a 1 x 1 A8R8G8B8 texel of all ones, and released in ReleaseAll.
  if (white_ != nullptr) return white_;
  if (GpuFailed(device_.CreateTexture(&white_, 1, 1, 0, kFmtA8R8G8B8))) {
    white_ = nullptr;
    return nullptr;
  }
  int pitch = 0;
  void* bits = nullptr;
  if (device_.LockRect(white_, 0, 0, pitch, bits)) {
    const uint32_t white = 0xFFFFFFFFu;
    std::memcpy(bits, &white, sizeof white);
    device_.UnlockRect(white_, 0, 0);
  }
  return white_;
}

TextureRef TextureCache::LoadDesktop() {
  bool pack = fromPack;
  fromPack = false;
  // Loaded from memory as the file "Screen", never shared.
  entries_.emplace_back();
  int index = int(entries_.size()) - 1;
  CopyText(entries_[index].name, "Screen");
  LoadInto(index, desktopBmp_);
  fromPack = pack;
  return MakeRef("Screen", index);
}

// [SECTION] Render targets

TextureRef TextureCache::CreateRenderTarget(int width, int height, int kind, uint32_t format, bool share) {
  int index = -1;
  if (share) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      const TextureEntry& e = entries_[i];
      if (!e.created || e.kind != kind) continue;
      // A depth surface (kind 5) may be shared from any entry at least as large, so a 512 x 512
      // request reuses a 1024 x 768 one; every other kind needs the exact size.
      bool fits = kind == 5 ? e.width >= width && e.height >= height : e.width == width && e.height == height;
      if (!fits) continue;
      if (e.loaded) return MakeRef("", int(i));
      index = int(i);
      break;
    }
  }
  if (index < 0) {
    entries_.emplace_back();
    index = int(entries_.size()) - 1;
  }
  TextureEntry& e = entries_[index];
  // With an empty name and created set, Load's name-based sharing can never pick this slot.
  e.name[0] = e.folder[0] = '\0';
  e.width = width;
  e.height = height;
  e.kind = kind;
  e.format = format;
  e.created = true;
  e.animated = false;
  e.loaded = false;
  device_.ReleaseTexture(e.texture);
  device_.ReleaseSurface(e.surface);
  // The retry is a square of at most 128.
  uint32_t retry = std::min(maxTextureWidth_ > 0 ? maxTextureWidth_ : 128u, 128u);
  GpuResult r = kGpuFail;
  // Kind 5 makes a depth surface and kinds 0, 1, 3 and 7 textures; any other kind makes nothing, r
  // stays kGpuFail and the entry is left not loaded.
  if (kind == 5) {
    r = device_.CreateDepthSurface(&e.surface, uint32_t(width), uint32_t(height));
    if (GpuFailed(r)) r = device_.CreateDepthSurface(&e.surface, retry, retry);
  } else if (kind == 0 || kind == 1 || kind == 3 || kind == 7) {
    r = device_.CreateTexture(&e.texture, uint32_t(width), uint32_t(height), kind, format);
    if (GpuFailed(r)) r = device_.CreateTexture(&e.texture, retry, retry, kind, format);
  }
  e.loaded = !GpuFailed(r) && (e.texture != nullptr || e.surface != nullptr);
  if (!e.loaded) LogNotLoaded(e.name, r);
  return MakeRef("", index);
}

GpuSurface* TextureCache::GetSurface(int index, int level) {
  TextureEntry* e = Valid(index);
  if (e == nullptr || !e->loaded) return nullptr;
  // Both paths return a new reference the caller must release: the depth surface gains one here,
  // and level is ignored for it.
  if (e->kind == 5) {
    if (e->surface != nullptr) e->surface->AddRef();
    return e->surface;
  }
  return device_.GetSurface(e->texture, uint32_t(level), e->kind);
}

void TextureCache::SetRenderTarget(int colourIndex, int colourLevel, int depthIndex, int depthLevel) {
  // An invalid or unloaded index gives a null surface for that slot.
  GpuSurface* colour = GetSurface(colourIndex, colourLevel);
  GpuSurface* depth = GetSurface(depthIndex, depthLevel);
  device_.SetRenderTarget(colour, depth);
  // The device keeps its own references; ours go back.
  device_.ReleaseSurface(colour);
  device_.ReleaseSurface(depth);
}

// [SECTION] Operations on entries

TextureEntry* TextureCache::Valid(int index) {
  return index >= 0 && index < int(entries_.size()) ? &entries_[index] : nullptr;
}

bool TextureCache::IsLoaded(int index) const {
  return index >= 0 && index < int(entries_.size()) && entries_[index].loaded;
}

// The slot and its name stay, so indices held elsewhere remain valid and a shared Load can reload
// into it.
void TextureCache::Release(int index) {
  TextureEntry* e = Valid(index);
  if (e == nullptr) return;
  device_.ReleaseTexture(e->texture);  // every texture kind, cube render targets included
  device_.ReleaseSurface(e->surface);
  e->loaded = false;
}

TextureEntry* TextureCache::Unload(int index) {
  Release(index);
  return Valid(index);
}

void TextureCache::ReleaseAll() {
  // Entries remain in place, all marked not loaded.
  for (size_t i = 0; i < entries_.size(); ++i) Release(int(i));
  device_.ReleaseTexture(white_);
}

bool TextureCache::Save(int index, const char* file) {
  TextureEntry* e = Valid(index);
  if (e == nullptr || !e->loaded || e->texture == nullptr || file == nullptr) return false;
  DdsImage image;
  std::vector<uint8_t> bytes;
  // The texture is read back into a DDS image and written as a whole file; depth-only entries have
  // no texture and are refused.
  if (!ReadTextureImage(device_, e->texture, e->kind, image) || !WriteDds(image, bytes)) return false;
  return WriteFileAtomically(file, bytes.data(), bytes.size(), 0644);
}

bool TextureCache::Lock(int index, int level, int& pitch, void*& bits) {
  TextureEntry* e = Valid(index);
  if (e == nullptr || !e->loaded) return false;
  // Lock and Unlock pair on the same level.
  return device_.LockRect(e->texture, uint32_t(level), e->kind, pitch, bits);
}

void TextureCache::Unlock(int index, int level) {
  TextureEntry* e = Valid(index);
  if (e != nullptr && e->loaded) device_.UnlockRect(e->texture, uint32_t(level), e->kind);
}

void TextureCache::Copy(int sourceIndex, int destIndex) {
  TextureEntry* s = Valid(sourceIndex);
  TextureEntry* d = Valid(destIndex);
  if (s == nullptr || d == nullptr || !s->loaded || !d->loaded) return;
  // The source is stretched over the whole destination; the result is not reported.
  device_.StretchCopy(s->texture, s->kind, d->texture, d->kind);
}

void TextureCache::CopyBackBuffer(int destIndex) {
  TextureEntry* d = Valid(destIndex);
  if (d != nullptr && d->loaded) device_.CopyBackBuffer(d->texture, d->kind);
}

void TextureCache::Fill(int index, RenderDevice::FillFunction fill, void* data) {
  TextureEntry* e = Valid(index);
  // Depth-surface entries have no texture and are skipped.
  if (e != nullptr && e->loaded && e->texture != nullptr) device_.FillTexture(e->texture, fill, data);
}
