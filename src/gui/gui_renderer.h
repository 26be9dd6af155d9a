// The GUI renderer: the skin and the font with their textures, and the
// drawing primitives every widget uses (skin elements, text, images, plain
// and gradient quads), all clipped to a rectangle in layout units. Quads are
// collected through a frame into storage sized once and drawn at End in as
// few draws as the texture changes allow; a frame like the one before copies
// what lies on opaque backgrounds from a picture kept of it instead of
// drawing it again. Tests read the collected quads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/gui_skin.h"
#include "gui/widget.h"
#include "render/texture_cache.h"

class RenderDevice;

class GuiRenderer {
 public:
  // Device and cache may be null: quads are then only collected.
  GuiRenderer(RenderDevice* device, TextureCache* textures);
  ~GuiRenderer();
  GuiRenderer(const GuiRenderer&) = delete;
  GuiRenderer& operator=(const GuiRenderer&) = delete;

  // Reads the skin file from disk; its textures and the width table are read
  // from dataRoot + "Data/GUI/". False when the file cannot be read or
  // parsed (the skin is then empty: widgets draw nothing but text).
  bool LoadSkin(const char* skinFile, const char* dataRoot);
  // A skin given as data (tests), with its width table text (may be empty).
  void SetSkin(const SkinData& skin, const std::string& widthTable);
  const SkinData& Skin() const { return skin_; }
  const FontMetrics& Font() const { return font_; }
  // Loads a picture from dataRoot + folder without sharing (images of widgets).
  TextureRef LoadImage(const char* name) const;
  const std::string& DataRoot() const { return dataRoot_; }

  // The layout frame: 1024 x 768 units, or the viewport's pixels when the
  // skin asks for pixel units; without a device a test sets the viewport.
  void SetViewportSize(float width, float height);
  float UnitsWidth() const;
  float UnitsHeight() const;
  float HeightOverWidth() const { return viewportH_ / viewportW_; }
  float TextSize() const { return skin_.font.size; }

  // [SECTION] Frame
  void Begin();  // empties the quads and reads the viewport
  void End();    // draws them (with a device)
  // Kept pictures (on by default): when a frame's quads, viewport and target
  // are those of the frame before, the pixels under its opaque backgrounds
  // are copied from a picture of that frame and only the quads reaching
  // beyond them are drawn. The screen shows the same pixels either way; off,
  // every quad is drawn every frame.
  void SetRetained(bool on);
  // Whether the last End copied kept pixels instead of drawing all quads,
  // and in how many areas it drew changed quads again.
  bool Replayed() const { return replayed_; }
  int ChangedAreas() const { return int(damage_.size()); }
  // Quads added between these are drawn after all others (drop-down lists
  // that must lie over later siblings).
  void BeginOverlay() { overlay_ = true; }
  void EndOverlay() { overlay_ = false; }

  // [SECTION] Primitives
  void DrawElement(const SkinElement* element, const GuiRect& clip, float x, float y, float w, float h,
                   uint32_t colour, float depth);
  void DrawText(const char* text, const GuiRect& clip, float x, float y, float size, uint32_t colour, bool justify,
                float depth);
  void DrawTextCentred(const char* text, const GuiRect& clip, float x, float y, float w, float h, float size,
                       uint32_t colour, float depth);
  float TextWidth(const char* text, float size) const { return font_.TextWidth(text, size, HeightOverWidth()); }
  void DrawImage(const TextureRef& image, const GuiRect& clip, float x, float y, float w, float h, uint32_t colour,
                 float depth);
  // A part of a texture (u, v fractions) with four corner colours
  // (top-left, top-right, bottom-left, bottom-right); texture -1 draws untextured.
  void DrawImageRect(int texture, const GuiRect& clip, float x, float y, float w, float h, float u1, float v1,
                     float u2, float v2, const uint32_t colours[4], float depth);
  void DrawSolid(const GuiRect& clip, float x, float y, float w, float h, uint32_t colour, float depth);
  void DrawOutline(const GuiRect& clip, float x, float y, float w, float h, uint32_t colour, float depth);

  struct Quad {
    float x1, y1, x2, y2;  // layout units, after clipping
    float u1, v1, u2, v2;
    uint32_t colours[4];   // top-left, top-right, bottom-left, bottom-right
    int texture;           // cache index, -1 untextured
    float depth;
    bool opaque;           // a large quad whose every pixel is opaque: drawn without blending
  };
  const std::vector<Quad>& Quads() const { return quads_; }
  int DrawCalls() const { return drawCalls_; }
  int SkinTexture() const { return skinTexture_.index; }
  int FontTexture() const { return fontTexture_.index; }

 private:
  void AddQuad(int texture, const GuiRect& clip, float x, float y, float w, float h, float u1, float v1, float u2,
               float v2, const uint32_t colours[4], float depth);
  void Sprite(const SkinSprite& s, const GuiRect& clip, float x, float y, float w, float h, uint32_t colour,
              float depth);
  // Reads the skin picture on the CPU once: its white texel, and a table of
  // its transparent texels for telling opaque quads.
  void ReadSkinPicture(const std::string& skinPicture);
  bool OpaqueRegion(float u1, float v1, float u2, float v2) const;
  void Glyph(unsigned char c, const GuiRect& clip, float x, float y, float size, uint32_t colour, float depth,
             float& advance);
  // [SECTION] Kept pictures
  void AppendVertices(const Quad& q);
  // kAll: every quad; kReplay: those reaching beyond the kept areas;
  // kWithin: those touching a rectangle of pixels.
  enum DrawMode { kAll, kReplay, kWithin };
  void DrawQuads(DrawMode mode, const GpuRect* within);
  void DrawFringe(const Quad& q, const GpuRect& inner, const GpuRect& outer);
  // The target pixels a quad may touch (outer) and those it surely covers
  // (inner); right and bottom excluded.
  GpuRect OuterPixels(const Quad& q) const;
  GpuRect InnerPixels(const Quad& q) const;
  bool Keepable(GpuSurface* target);
  bool SameAsKept(const GpuSurface* target);  // also finds where quads changed
  void AddDamage(GpuRect r);
  static bool SameQuad(const Quad& a, const Quad& b);
  void Keep(GpuSurface* target);
  bool Covered(const GpuRect& r) const;
  bool StaticTexture(int texture) const;

  RenderDevice* device_;
  TextureCache* textures_;
  SkinData skin_;
  FontMetrics font_;
  TextureRef skinTexture_, fontTexture_;
  std::string dataRoot_;
  float viewportX_ = 0, viewportY_ = 0, viewportW_ = 1024, viewportH_ = 768;
  std::vector<Quad> quads_, overlayQuads_;
  bool overlay_ = false;
  std::vector<uint8_t> vertices_;  // ScreenVertex records of one draw
  int drawCalls_ = 0;
  bool hasWhite_ = false;
  float whiteU_ = 0, whiteV_ = 0;
  int skinW_ = 0, skinH_ = 0;
  std::vector<uint32_t> transparentSums_;  // summed-area table of texels with alpha below 255
  // Kept pictures: this frame's opaque areas (inner pixels of opaque quads),
  // the outermost of them (what is copied), and the frame they were kept of.
  bool retained_ = true, replayed_ = false, keptValid_ = false;
  float scaleX_ = 1, scaleY_ = 1;
  std::vector<GpuRect> opaqueRects_, copyRects_, damage_;
  std::vector<Quad> keptQuads_;
  std::vector<GpuRect> keptCopyRects_;
  float keptViewport_[4] = {};
  uint32_t keptWidth_ = 0, keptHeight_ = 0, keptFormat_ = 0;
  GpuSurface* kept_ = nullptr;  // the target's size and format
};
