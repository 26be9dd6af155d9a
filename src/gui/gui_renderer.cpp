// Drawing of the GUI: skin elements cut into sprites, bitmap-font text with
// justification, images and plain quads, clipped and collected, then drawn
// as pre-transformed triangle lists grouped by texture, or copied from the
// picture kept of the frame before where nothing changed.
#include "gui/gui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fixed_text.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "render/geometry_buffers.h"  // ScreenVertex
#include "render/render_device.h"

namespace {
constexpr size_t kReservedQuads = 8192;  // a busy editor screen; more only grows storage once
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | (1u << kFvfTexCountShift);
}  // namespace

GuiRenderer::GuiRenderer(RenderDevice* device, TextureCache* textures) : device_(device), textures_(textures) {
  quads_.reserve(kReservedQuads);
  overlayQuads_.reserve(kReservedQuads / 8);
  vertices_.reserve(kReservedQuads * 6 * sizeof(ScreenVertex));
  keptQuads_.reserve(kReservedQuads);
  opaqueRects_.reserve(kReservedQuads / 8);
  copyRects_.reserve(kReservedQuads / 8);
  damage_.reserve(16);
  keptCopyRects_.reserve(kReservedQuads / 8);
  font_.Reset(skin_.font);
}

GuiRenderer::~GuiRenderer() {
  if (device_ != nullptr) device_->ReleaseSurface(kept_);
}

bool GuiRenderer::LoadSkin(const char* skinFile, const char* dataRoot) {
  dataRoot_ = dataRoot != nullptr ? dataRoot : "";
  skin_ = SkinData();
  font_.Reset(skin_.font);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(skinFile, bytes)) return false;
  SkinData parsed;
  if (!ParseSkin(reinterpret_cast<const char*>(bytes.data()), bytes.size(), parsed)) return false;
  std::string widths;
  if (parsed.font.fontWidth[0] != '\0') {
    std::vector<uint8_t> table;
    if (ReadWholeFile(dataRoot_ + "Data/GUI/" + parsed.font.fontWidth, table)) widths.assign(table.begin(), table.end());
  }
  SetSkin(parsed, widths);
  std::string folder = dataRoot_ + "Data/GUI/";
  if (textures_ != nullptr) {
    skinTexture_ = textures_->Load(skin_.skinTexture, folder.c_str(), false);
    // A font drawn into the skin's own picture shares its texture, so text
    // and skin quads need no texture change between them.
    fontTexture_ = EqualsNoCase(skin_.font.texture, skin_.skinTexture)
                       ? skinTexture_
                       : textures_->Load(skin_.font.texture, folder.c_str(), true);
  }
  ReadSkinPicture(folder + skin_.skinTexture);
  return true;
}

void GuiRenderer::ReadSkinPicture(const std::string& skinPicture) {
  hasWhite_ = false;
  skinW_ = skinH_ = 0;
  transparentSums_.clear();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadImage(skinPicture, pixels, w, h)) return;
  skinW_ = w, skinH_ = h;
  transparentSums_.assign(size_t(w + 1) * size_t(h + 1), 0);
  for (int y = 0; y < h; ++y) {
    uint32_t row = 0;
    for (int x = 0; x < w; ++x) {
      row += (pixels[size_t(y) * size_t(w) + size_t(x)] >> 24) != 255;
      transparentSums_[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
          transparentSums_[size_t(y) * size_t(w + 1) + size_t(x + 1)] + row;
    }
  }
  // A 2 x 2 block of opaque white: its centre reads white under linear filtering.
  for (int y = 0; y + 1 < h && !hasWhite_; ++y) {
    for (int x = 0; x + 1 < w; ++x) {
      const uint32_t* row = &pixels[size_t(y) * size_t(w)];
      if (row[x] == 0xFFFFFFFF && row[x + 1] == 0xFFFFFFFF && row[x + w] == 0xFFFFFFFF && row[x + w + 1] == 0xFFFFFFFF) {
        whiteU_ = float(x + 1) / float(w), whiteV_ = float(y + 1) / float(h);
        hasWhite_ = true;
        break;
      }
    }
  }
}

bool GuiRenderer::OpaqueRegion(float u1, float v1, float u2, float v2) const {
  if (transparentSums_.empty()) return false;
  // The texels the region reads, one more on each side for linear filtering.
  int x1 = std::clamp(int(std::floor(std::min(u1, u2) * float(skinW_))) - 1, 0, skinW_);
  int x2 = std::clamp(int(std::ceil(std::max(u1, u2) * float(skinW_))) + 1, 0, skinW_);
  int y1 = std::clamp(int(std::floor(std::min(v1, v2) * float(skinH_))) - 1, 0, skinH_);
  int y2 = std::clamp(int(std::ceil(std::max(v1, v2) * float(skinH_))) + 1, 0, skinH_);
  size_t stride = size_t(skinW_ + 1);
  auto at = [&](int x, int y) { return transparentSums_[size_t(y) * stride + size_t(x)]; };
  return at(x2, y2) - at(x1, y2) - at(x2, y1) + at(x1, y1) == 0;
}

void GuiRenderer::SetSkin(const SkinData& skin, const std::string& widthTable) {
  keptValid_ = false;  // the same quads may read other texels
  skin_ = skin;
  font_.Reset(skin_.font);
  if (!widthTable.empty()) font_.ReadWidthTable(widthTable.data(), widthTable.size());
}

TextureRef GuiRenderer::LoadImage(const char* name) const {
  if (textures_ == nullptr || name == nullptr || name[0] == '\0') return TextureRef();
  return textures_->Load(name, dataRoot_.c_str(), false);
}

void GuiRenderer::SetViewportSize(float width, float height) {
  viewportW_ = std::max(width, 1.f);
  viewportH_ = std::max(height, 1.f);
}

float GuiRenderer::UnitsWidth() const { return skin_.PixelUnits() ? viewportW_ : 1024.f; }
float GuiRenderer::UnitsHeight() const { return skin_.PixelUnits() ? viewportH_ : 768.f; }

// [SECTION] Frame

void GuiRenderer::Begin() {
  quads_.clear();
  overlayQuads_.clear();
  overlay_ = false;
  drawCalls_ = 0;
  if (device_ != nullptr && device_->HasDevice()) {
    GpuViewport vp = device_->GetViewport();
    viewportX_ = float(vp.x), viewportY_ = float(vp.y);
    SetViewportSize(float(vp.width), float(vp.height));
  }
}

void GuiRenderer::End() {
  quads_.insert(quads_.end(), overlayQuads_.begin(), overlayQuads_.end());
  overlayQuads_.clear();
  replayed_ = false;
  damage_.clear();
  if (device_ == nullptr || !device_->HasDevice() || quads_.empty()) return;
  RenderDevice& d = *device_;
  d.SetRenderState(kRsZEnable, 0);
  d.SetRenderState(kRsZWriteEnable, 0);
  d.SetRenderState(kRsAlphaBlendEnable, 1);
  d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  d.SetRenderState(kRsAlphaTestEnable, 0);
  d.SetRenderState(kRsCullMode, kCullNone);
  d.SetRenderState(kRsFogEnable, 0);
  d.SetRenderState(kRsLighting, 0);
  d.ResetFirstStage();
  d.SetSamplerState(0, kSampAddressU, kTaddClamp);
  d.SetSamplerState(0, kSampAddressV, kTaddClamp);
  // Drawn one texel to a pixel (layout units at their own size), point
  // sampling shows the same picture for far less work on a software
  // renderer; scaled, linear filtering keeps text smooth.
  bool oneToOne = UnitsWidth() == viewportW_ && UnitsHeight() == viewportH_;
  d.SetSamplerState(0, kSampMinFilter, oneToOne ? kFilterPoint : kFilterLinear);
  d.SetSamplerState(0, kSampMagFilter, oneToOne ? kFilterPoint : kFilterLinear);
  d.SetSamplerState(0, kSampMipFilter, kFilterNone);
  d.Device()->SetFVF(kScreenFvf);
  scaleX_ = viewportW_ / UnitsWidth(), scaleY_ = viewportH_ / UnitsHeight();

  GpuSurface* target = d.GetRenderTarget();
  bool keepable = retained_ && Keepable(target);
  if (keepable && SameAsKept(target)) {
    // Only what reaches beyond the opaque areas is drawn; the copies of the
    // areas come last, over whatever those quads left inside them. Where
    // quads changed inside them, every quad there is drawn again under a
    // scissor (the opaque ones first give it a known ground) and kept.
    DrawQuads(kReplay, nullptr);
    for (const GpuRect& r : copyRects_) d.Device()->StretchRect(kept_, &r, target, &r, kFilterPoint);
    replayed_ = true;
    if (!damage_.empty()) {
      d.SetRenderState(kRsScissorTestEnable, 1);
      for (const GpuRect& area : copyRects_) {
        for (const GpuRect& changed : damage_) {
          GpuRect r{std::max(area.left, changed.left), std::max(area.top, changed.top),
                    std::min(area.right, changed.right), std::min(area.bottom, changed.bottom)};
          if (r.right <= r.left || r.bottom <= r.top) continue;
          d.Device()->SetScissorRect(r);
          DrawQuads(kWithin, &r);
          d.Device()->StretchRect(target, &r, kept_, &r, kFilterPoint);
        }
      }
      d.SetRenderState(kRsScissorTestEnable, 0);
      keptQuads_.assign(quads_.begin(), quads_.end());
    }
  } else {
    damage_.clear();
    DrawQuads(kAll, nullptr);
    if (keepable) {
      Keep(target);
    } else {
      keptValid_ = false;
    }
  }
  d.ReleaseSurface(target);
  d.SetRenderState(kRsZEnable, 1);
  d.SetRenderState(kRsZWriteEnable, 1);
  d.SetRenderState(kRsAlphaBlendEnable, 0);
}

// [SECTION] Kept pictures

void GuiRenderer::AppendVertices(const Quad& q) {
  // Pixel centres sit half a pixel in: shift so texels map one to one.
  float x1 = viewportX_ + q.x1 * scaleX_ - 0.5f, y1 = viewportY_ + q.y1 * scaleY_ - 0.5f;
  float x2 = viewportX_ + q.x2 * scaleX_ - 0.5f, y2 = viewportY_ + q.y2 * scaleY_ - 0.5f;
  ScreenVertex v[6] = {
      {x1, y2, 0.f, 1.f, q.colours[2], q.u1, q.v2}, {x1, y1, 0.f, 1.f, q.colours[0], q.u1, q.v1},
      {x2, y2, 0.f, 1.f, q.colours[3], q.u2, q.v2}, {x2, y2, 0.f, 1.f, q.colours[3], q.u2, q.v2},
      {x1, y1, 0.f, 1.f, q.colours[0], q.u1, q.v1}, {x2, y1, 0.f, 1.f, q.colours[1], q.u2, q.v1}};
  for (ScreenVertex& vertex : v) vertex.z = q.depth;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(v);
  vertices_.insert(vertices_.end(), bytes, bytes + sizeof(v));
}

void GuiRenderer::DrawQuads(DrawMode mode, const GpuRect* within) {
  RenderDevice& d = *device_;
  size_t i = 0;
  bool blending = true;
  while (i < quads_.size()) {
    int texture = quads_[i].texture;
    bool opaque = quads_[i].opaque;
    size_t j = i;
    vertices_.clear();
    const Quad* fringe = nullptr;  // an opaque quad whose edge pixels are drawn on their own
    GpuRect inner{}, outer{};
    for (; j < quads_.size() && quads_[j].texture == texture && quads_[j].opaque == opaque; ++j) {
      const Quad& q = quads_[j];
      if (mode == kWithin) {
        GpuRect o = OuterPixels(q);
        if (o.right <= within->left || o.left >= within->right || o.bottom <= within->top || o.top >= within->bottom)
          continue;
      } else if (mode == kReplay) {
        outer = OuterPixels(q);
        if (Covered(outer)) continue;  // lies on a kept area: copied
        if (q.opaque) {
          inner = InnerPixels(q);
          if (inner.right > inner.left && inner.bottom > inner.top) {
            fringe = &q;
            ++j;
            break;
          }
        }
      }
      AppendVertices(q);
    }
    if (textures_ != nullptr && (!vertices_.empty() || fringe != nullptr)) {
      textures_->BindOrWhite(0, texture);
    }
    if (blending == opaque && (!vertices_.empty() || fringe != nullptr)) {
      blending = !opaque;
      d.SetRenderState(kRsAlphaBlendEnable, blending ? 1 : 0);
    }
    if (!vertices_.empty()) {
      d.Device()->DrawPrimitiveUP(kPrimTriangleList, uint32_t(vertices_.size() / (3 * sizeof(ScreenVertex))),
                                  vertices_.data(), sizeof(ScreenVertex));
      ++drawCalls_;
    }
    if (fringe != nullptr) DrawFringe(*fringe, inner, outer);
    i = j;
  }
}

void GuiRenderer::DrawFringe(const Quad& q, const GpuRect& inner, const GpuRect& outer) {
  // The quad drawn whole under a scissor for each strip between the pixels
  // it surely covers (copied) and those it may touch: the same vertices give
  // the same pixels at its edges.
  RenderDevice& d = *device_;
  vertices_.clear();
  AppendVertices(q);
  const GpuRect strips[4] = {{outer.left, outer.top, outer.right, inner.top},
                             {outer.left, inner.bottom, outer.right, outer.bottom},
                             {outer.left, inner.top, inner.left, inner.bottom},
                             {inner.right, inner.top, outer.right, inner.bottom}};
  d.SetRenderState(kRsScissorTestEnable, 1);
  for (const GpuRect& strip : strips) {
    if (strip.right <= strip.left || strip.bottom <= strip.top) continue;
    d.Device()->SetScissorRect(strip);
    d.Device()->DrawPrimitiveUP(kPrimTriangleList, 2, vertices_.data(), sizeof(ScreenVertex));
    ++drawCalls_;
  }
  d.SetRenderState(kRsScissorTestEnable, 0);
  vertices_.clear();
}

// A pixel is covered when its centre lies inside the quad's edges, which
// run half a pixel before the layout position (see AppendVertices). Edges
// within a rasteriser's snapping of a pixel centre may go either way: outer
// takes such pixels in, inner leaves them out.
GpuRect GuiRenderer::OuterPixels(const Quad& q) const {
  constexpr float kSnap = 0.01f;
  float x1 = viewportX_ + q.x1 * scaleX_ - 0.5f, y1 = viewportY_ + q.y1 * scaleY_ - 0.5f;
  float x2 = viewportX_ + q.x2 * scaleX_ - 0.5f, y2 = viewportY_ + q.y2 * scaleY_ - 0.5f;
  return {int32_t(std::ceil(x1 - kSnap)), int32_t(std::ceil(y1 - kSnap)), int32_t(std::floor(x2 + kSnap)) + 1,
          int32_t(std::floor(y2 + kSnap)) + 1};
}

GpuRect GuiRenderer::InnerPixels(const Quad& q) const {
  constexpr float kSnap = 0.01f;
  float x1 = viewportX_ + q.x1 * scaleX_ - 0.5f, y1 = viewportY_ + q.y1 * scaleY_ - 0.5f;
  float x2 = viewportX_ + q.x2 * scaleX_ - 0.5f, y2 = viewportY_ + q.y2 * scaleY_ - 0.5f;
  return {int32_t(std::floor(x1 + kSnap)) + 1, int32_t(std::floor(y1 + kSnap)) + 1, int32_t(std::ceil(x2 - kSnap)),
          int32_t(std::ceil(y2 - kSnap))};
}

bool GuiRenderer::Covered(const GpuRect& r) const {
  for (const GpuRect& o : opaqueRects_) {
    if (r.left >= o.left && r.top >= o.top && r.right <= o.right && r.bottom <= o.bottom) return true;
  }
  return false;
}

bool GuiRenderer::StaticTexture(int texture) const {
  if (texture < 0 || texture == skinTexture_.index || texture == fontTexture_.index) return true;
  // Pictures read from files keep their texels; render targets and image
  // lists change under the same index.
  if (textures_ == nullptr || texture >= textures_->Count()) return false;
  const TextureEntry& e = textures_->Entry(texture);
  return e.kind == 0 && !e.animated;
}

bool GuiRenderer::Keepable(GpuSurface* target) {
  opaqueRects_.clear();
  copyRects_.clear();
  if (target == nullptr || target->Samples() > 1) return false;  // copies cannot write multisampled pixels
  // Copies ignore these states: a frame drawn under other values is drawn whole.
  const uint32_t expected[][2] = {{kRsScissorTestEnable, 0}, {kRsStencilEnable, 0}, {kRsColorWriteEnable, 0xF},
                                  {kRsBlendOp, kBlendOpAdd}, {kRsSeparateAlphaBlendEnable, 0}};
  for (const auto& [state, value] : expected) {
    uint32_t v = value;
    device_->GetRenderState(state, &v);
    if (v != value) return false;
  }
  GpuRect all{0, 0, int32_t(target->Width()), int32_t(target->Height())};
  for (const Quad& q : quads_) {
    if (!StaticTexture(q.texture)) return false;
    if (!q.opaque) continue;
    GpuRect r = InnerPixels(q);
    r.left = std::max(r.left, all.left), r.top = std::max(r.top, all.top);
    r.right = std::min(r.right, all.right), r.bottom = std::min(r.bottom, all.bottom);
    if (r.right > r.left && r.bottom > r.top) opaqueRects_.push_back(r);
  }
  // Only the outermost areas are copied (an area inside another comes with it).
  for (size_t i = 0; i < opaqueRects_.size(); ++i) {
    const GpuRect& r = opaqueRects_[i];
    bool inside = false;
    for (size_t k = 0; k < opaqueRects_.size() && !inside; ++k) {
      const GpuRect& o = opaqueRects_[k];
      bool within = r.left >= o.left && r.top >= o.top && r.right <= o.right && r.bottom <= o.bottom;
      bool same = r.left == o.left && r.top == o.top && r.right == o.right && r.bottom == o.bottom;
      inside = k != i && within && (!same || k < i);
    }
    if (!inside) copyRects_.push_back(r);
  }
  return !copyRects_.empty();
}

bool GuiRenderer::SameAsKept(const GpuSurface* target) {
  if (!keptValid_ || target->Width() != keptWidth_ || target->Height() != keptHeight_ ||
      target->Format() != keptFormat_ || keptViewport_[0] != viewportX_ || keptViewport_[1] != viewportY_ ||
      keptViewport_[2] != viewportW_ || keptViewport_[3] != viewportH_) {
    return false;
  }
  // Changed quads mark where the kept picture is out of date (a few areas,
  // merged when they meet); when the outermost opaque areas moved, the kept
  // picture has nothing to give and the frame is drawn whole.
  if (copyRects_.size() != keptCopyRects_.size()) return false;
  for (size_t i = 0; i < copyRects_.size(); ++i) {
    const GpuRect &a = copyRects_[i], &b = keptCopyRects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  // A pixel whose covering quads are the same, in the same order, in both
  // frames keeps its value. Quads equal at the start and at the end of both
  // lists are left out; between them, lists of one length are compared
  // quad by quad (a widget changed in place), others count as changed
  // whole (text typed, a list opened).
  const size_t n = quads_.size(), m = keptQuads_.size();
  size_t first = 0, last = 0;
  while (first < n && first < m && SameQuad(quads_[first], keptQuads_[first])) ++first;
  while (last < n - first && last < m - first && SameQuad(quads_[n - 1 - last], keptQuads_[m - 1 - last])) ++last;
  const bool pairs = n == m;
  for (size_t i = first; i < n - last; ++i) {
    if (pairs && SameQuad(quads_[i], keptQuads_[i])) continue;
    AddDamage(OuterPixels(quads_[i]));
  }
  for (size_t i = first; i < m - last; ++i) {
    if (pairs && SameQuad(quads_[i], keptQuads_[i])) continue;
    AddDamage(OuterPixels(keptQuads_[i]));
  }
  return true;
}

bool GuiRenderer::SameQuad(const Quad& a, const Quad& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.u1 == b.u1 && a.v1 == b.v1 &&
         a.u2 == b.u2 && a.v2 == b.v2 && a.texture == b.texture && a.depth == b.depth && a.opaque == b.opaque &&
         std::memcmp(a.colours, b.colours, sizeof(a.colours)) == 0;
}

void GuiRenderer::AddDamage(GpuRect r) {
  constexpr size_t kMostAreas = 8;
  auto meets = [](const GpuRect& a, const GpuRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
  };
  auto join = [](GpuRect& a, const GpuRect& b) {
    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
  };
  // Joined areas may meet others: join until none do.
  for (size_t i = 0; i < damage_.size();) {
    if (meets(damage_[i], r)) {
      join(r, damage_[i]);
      damage_.erase(damage_.begin() + long(i));
      i = 0;
    } else {
      ++i;
    }
  }
  if (damage_.size() == kMostAreas) {
    for (const GpuRect& d : damage_) join(r, d);
    damage_.clear();
  }
  damage_.push_back(r);
}

void GuiRenderer::Keep(GpuSurface* target) {
  GpuDevice& g = *device_->Device();
  if (kept_ == nullptr || kept_->Width() != target->Width() || kept_->Height() != target->Height() ||
      kept_->Format() != target->Format()) {
    device_->ReleaseSurface(kept_);
    if (GpuFailed(g.CreateRenderTarget(target->Width(), target->Height(), target->Format(), 0, &kept_))) {
      kept_ = nullptr;
      keptValid_ = false;
      return;
    }
  }
  for (const GpuRect& r : copyRects_) g.StretchRect(target, &r, kept_, &r, kFilterPoint);
  keptQuads_.assign(quads_.begin(), quads_.end());
  keptCopyRects_.assign(copyRects_.begin(), copyRects_.end());
  keptViewport_[0] = viewportX_, keptViewport_[1] = viewportY_;
  keptViewport_[2] = viewportW_, keptViewport_[3] = viewportH_;
  keptWidth_ = target->Width(), keptHeight_ = target->Height(), keptFormat_ = target->Format();
  keptValid_ = true;
}

void GuiRenderer::SetRetained(bool on) {
  retained_ = on;
  keptValid_ = false;
}

// [SECTION] Quads

void GuiRenderer::AddQuad(int texture, const GuiRect& clip, float x, float y, float w, float h, float u1, float v1,
                          float u2, float v2, const uint32_t colours[4], float depth) {
  if (w <= 0 || h <= 0) return;
  if (texture < 0 && hasWhite_ && skinTexture_.index >= 0) {
    // Untextured quads read the skin's white texel instead of a texture of
    // their own, so they join the skin's draws.
    texture = skinTexture_.index;
    u1 = u2 = whiteU_, v1 = v2 = whiteV_;
  }
  float x1 = std::max(x, clip.x1), y1 = std::max(y, clip.y1);
  float x2 = std::min(x + w, clip.x2), y2 = std::min(y + h, clip.y2);
  if (x2 <= x1 || y2 <= y1) return;
  // Texture coordinates follow the cut edges in proportion.
  float du = (u2 - u1) / w, dv = (v2 - v1) / h;
  Quad q{x1, y1, x2, y2, u1 + (x1 - x) * du, v1 + (y1 - y) * dv, u1 + (x2 - x) * du, v1 + (y2 - y) * dv,
         {colours[0], colours[1], colours[2], colours[3]}, texture, depth, false};
  // Large opaque quads (backgrounds) skip blending, which costs a software
  // renderer a read of every pixel; small ones stay in the blended run so
  // the draws are not cut into many pieces.
  constexpr float kLargeArea = 64 * 64;
  if ((x2 - x1) * (y2 - y1) >= kLargeArea && texture == skinTexture_.index && texture >= 0 &&
      (colours[0] & colours[1] & colours[2] & colours[3]) >> 24 == 0xFF) {
    q.opaque = OpaqueRegion(q.u1, q.v1, q.u2, q.v2);
  }
  (overlay_ ? overlayQuads_ : quads_).push_back(q);
}

void GuiRenderer::DrawImageRect(int texture, const GuiRect& clip, float x, float y, float w, float h, float u1,
                                float v1, float u2, float v2, const uint32_t colours[4], float depth) {
  AddQuad(texture, clip, x, y, w, h, u1, v1, u2, v2, colours, depth);
}

void GuiRenderer::DrawSolid(const GuiRect& clip, float x, float y, float w, float h, uint32_t colour, float depth) {
  const uint32_t c[4] = {colour, colour, colour, colour};
  AddQuad(-1, clip, x, y, w, h, 0, 0, 1, 1, c, depth);
}

void GuiRenderer::DrawOutline(const GuiRect& clip, float x, float y, float w, float h, uint32_t colour, float depth) {
  DrawSolid(clip, x, y, w, 1, colour, depth);
  DrawSolid(clip, x, y + h - 1, w, 1, colour, depth);
  DrawSolid(clip, x, y + 1, 1, h - 2, colour, depth);
  DrawSolid(clip, x + w - 1, y + 1, 1, h - 2, colour, depth);
}

void GuiRenderer::DrawImage(const TextureRef& image, const GuiRect& clip, float x, float y, float w, float h,
                            uint32_t colour, float depth) {
  const uint32_t c[4] = {colour, colour, colour, colour};
  // Inset a little so linear filtering never reads across the picture's edge.
  AddQuad(image.index, clip, x, y, w, h, 0.0055f, 0.0055f, 0.9955f, 0.9955f, c, depth);
}

void GuiRenderer::Sprite(const SkinSprite& s, const GuiRect& clip, float x, float y, float w, float h,
                         uint32_t colour, float depth) {
  const uint32_t c[4] = {colour, colour, colour, colour};
  AddQuad(skinTexture_.index, clip, x, y, w, h, s.u1, s.v1, s.u2, s.v2, c, depth);
}

void GuiRenderer::DrawElement(const SkinElement* e, const GuiRect& clip, float x, float y, float w, float h,
                              uint32_t colour, float depth) {
  if (e == nullptr || !e->valid) return;
  // The element's rectangle: offsets move the corners inwards.
  x += e->offsetX1, y += e->offsetY1;
  w -= e->offsetX1 + e->offsetX2, h -= e->offsetY1 + e->offsetY2;
  const SkinSprite* s = e->sprites;
  switch (e->type) {
    case SkinElementType::kSingle:
      Sprite(s[0], clip, x, y, w, h, colour, depth);
      break;
    case SkinElementType::kLineH:
    case SkinElementType::kLineResizeH: {
      bool resize = e->type == SkinElementType::kLineResizeH;
      float l = s[0].Width(), r = s[2].Width();
      Sprite(s[0], clip, x, y, l, resize ? h : s[0].Height(), colour, depth);
      Sprite(s[1], clip, x + l, y, w - l - r, resize ? h : s[1].Height(), colour, depth);
      Sprite(s[2], clip, x + w - r, y, r, resize ? h : s[2].Height(), colour, depth);
      break;
    }
    case SkinElementType::kLineV:
    case SkinElementType::kLineResizeV: {
      bool resize = e->type == SkinElementType::kLineResizeV;
      float t = s[0].Height(), b = s[2].Height();
      Sprite(s[0], clip, x, y, resize ? w : s[0].Width(), t, colour, depth);
      Sprite(s[1], clip, x, y + t, resize ? w : s[1].Width(), h - t - b, colour, depth);
      Sprite(s[2], clip, x, y + h - b, resize ? w : s[2].Width(), b, colour, depth);
      break;
    }
    case SkinElementType::kBorder: {
      // Sprites: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
      float l = s[0].Width(), t = s[0].Height(), r = s[2].Width(), b = s[6].Height();
      Sprite(s[0], clip, x, y, l, t, colour, depth);
      Sprite(s[1], clip, x + l, y, w - l - r, s[1].Height(), colour, depth);
      Sprite(s[2], clip, x + w - r, y, r, s[2].Height(), colour, depth);
      Sprite(s[3], clip, x + w - s[3].Width(), y + t, s[3].Width(), h - t - b, colour, depth);
      Sprite(s[4], clip, x + w - s[4].Width(), y + h - s[4].Height(), s[4].Width(), s[4].Height(), colour, depth);
      Sprite(s[5], clip, x + l, y + h - s[5].Height(), w - l - r, s[5].Height(), colour, depth);
      Sprite(s[6], clip, x, y + h - b, s[6].Width(), b, colour, depth);
      Sprite(s[7], clip, x, y + t, s[7].Width(), h - t - b, colour, depth);
      break;
    }
    default:
      break;
  }
}

// [SECTION] Text

void GuiRenderer::Glyph(unsigned char c, const GuiRect& clip, float x, float y, float size, uint32_t colour,
                        float depth, float& advance) {
  const FontInfo& f = font_.Info();
  int glyph = font_.GlyphOf(c);
  float w = font_.GlyphWidth(glyph, size, HeightOverWidth());
  advance = w;
  int columns = std::max(f.textureWd / f.charWd, 1);
  float u1 = float((glyph % columns) * f.charWd) / float(f.textureWd);
  float v1 = float((glyph / columns) * f.charHgt) / float(f.textureHgt);
  float u2 = u1 + float(font_.Width(glyph)) / float(f.textureWd);
  float v2 = v1 + float(f.charHgt) / float(f.textureHgt);
  if (c == ' ') return;  // nothing to draw, only the advance
  const uint32_t colours[4] = {colour, colour, colour, colour};
  AddQuad(fontTexture_.index, clip, x, y, w, size, u1, v1, u2, v2, colours, depth);
}

void GuiRenderer::DrawText(const char* text, const GuiRect& clip, float x, float y, float size, uint32_t colour,
                           bool justify, float depth) {
  if (text == nullptr) return;
  const float density = font_.Info().density;
  float clipWidth = clip.x2 - clip.x1;
  float textWidth = justify ? TextWidth(text, size) : 0;
  bool spread = justify && textWidth > HeightOverWidth() * clipWidth && textWidth < clipWidth;
  float stretch = spread ? clipWidth / textWidth - 1 : 0;
  // The start of the last word, to place it so the text ends one clip width from x.
  const char* lastWord = nullptr;
  if (spread) {
    for (const char* c = text; *c != '\0'; ++c) {
      if (*c == ' ' && c[1] != ' ' && c[1] != '\0') lastWord = c + 1;
    }
  }
  float pen = 0, shift = 0;
  bool afterBreak = false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (spread && afterBreak && c[-1] == ' ' && *c != ' ') {
      shift = c == lastWord ? clipWidth - textWidth : pen * stretch;
    }
    if (*c == ' ' && c[1] != ' ') afterBreak = true;
    float advance = 0;
    Glyph(static_cast<unsigned char>(*c), clip, x + pen + shift, y, size, colour, depth, advance);
    pen += c[1] != '\0' ? advance * density : advance;
  }
}

void GuiRenderer::DrawTextCentred(const char* text, const GuiRect& clip, float x, float y, float w, float h,
                                  float size, uint32_t colour, float depth) {
  if (text == nullptr) return;
  float width = TextWidth(text, size);
  DrawText(text, clip, x + w / 2 - width / 2, y + h / 2 - size / 2, size, colour, false, depth);
}
