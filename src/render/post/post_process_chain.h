// PostProcessChain: the fixed render targets of the post-processing stage, the
// list of named post effects (each a run of effect techniques and the
// "DownFilter" / "UpFilter" markers over a screen quad) and the once-per-frame
// executor with its depth-mask image. Depends on the render device, the
// texture and effect caches and the geometry buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "render/effect_cache.h"
#include "render/geometry_buffers.h"
#include "render/post/shown_tiles.h"
#include "render/texture_cache.h"

// Full-size work happens at this size whatever the screen size.
constexpr int kPostFullWidth = 1024, kPostFullHeight = 768;
// The small ping-pong pair the blurs run in: the cost knob of the glow (the
// fewer texels, the cheaper every blur pass on a software renderer).
constexpr int kPostSmallWidth = 200, kPostSmallHeight = 120;
constexpr int kMaxPostEffects = 100;
constexpr int kMaxPostParams = 30;
constexpr int kMaxPostPasses = 30;

struct PostEffectParam {
  char name[128] = {};
  float value = 0;
};

struct PostEffect {
  char name[256] = {};
  int32_t paramCount = 0;
  PostEffectParam params[kMaxPostParams];
  int32_t passCount = 0;
  char passes[kMaxPostPasses][32] = {};
  bool enabled = true;
};

class PostProcessChain {
 public:
  // The targets, in the roles the executor gives them.
  enum Target { kA, kB, kC, kD, kE, kF, kG, kTargetCount };

  PostProcessChain(RenderDevice& device, TextureCache& textures, EffectCache& effects, GeometryBuffers& geometry)
      : device_(device), textures_(textures), effects_(effects), geometry_(geometry) {
    draws_.reserve(64);
  }
  ~PostProcessChain();
  PostProcessChain(const PostProcessChain&) = delete;
  PostProcessChain& operator=(const PostProcessChain&) = delete;

  // Once, after the device and the caches: the targets, the depth surface and
  // the quad. Without a device nothing is made and the stage never draws.
  void Initialize();
  bool Ready() const { return ready_; }
  // Lets go of the targets' surfaces (before the device goes); the stage
  // draws nothing afterwards.
  void Release();

  // [SECTION] The effect list (names compare without regard to letter case).
  // Re-declares the effect of that name (its passes and parameters emptied)
  // or appends a new one; either becomes current. Past kMaxPostEffects there
  // is no current effect and AddPass / AddParam do nothing.
  void RegisterEffect(const char* name);
  // Append to the current effect; past 30 entries they are dropped.
  void AddPass(const char* name);
  void AddParam(const char* name, float value);
  // The first effect of that name becomes current and each of its parameters
  // of that name takes the value; nothing happens without such an effect.
  void SetParam(const char* effect, const char* param, float value);
  void EnableEffect(const char* name, bool enable);
  void SetDepthMask(bool on) { depthMask_ = on; }
  bool DepthMask() const { return depthMask_; }

  int EffectCount() const { return int(list_.size()); }
  const PostEffect& EffectAt(int i) const { return list_[size_t(i)]; }
  int Current() const { return current_; }
  int TargetIndex(Target t) const { return targets_[t]; }

  // [SECTION] Frames
  using DrawFunction = void (*)(void* context);
  // The post-processing stage: with the depth-mask switch on, drawMask draws
  // the depth-mask layer into target G first; then Run.
  void RunStage(DrawFunction drawMask, void* context);
  // The executor over the current back buffer (see the cpp for the flow).
  void Run();

  // What the last Run drew, for tests: each drawn technique's name with the
  // target it drew into (-1 for the back buffer).
  struct DrawRecord {
    char technique[32];
    int output;
  };
  const std::vector<DrawRecord>& LastRunDraws() const { return draws_; }
  // An effect's last pass that adds a small picture onto the screen (its
  // blend One, One) is drawn only over the tiles where that picture holds
  // colour: such a pass must add nothing where its input is black, as
  // "Screen" of the Glow does. Off, it covers the whole viewport (for tests
  // and measurements).
  void SetAddOnlyWhereShown(bool on) { addOnlyWhereShown_ = on; }
  // What the last such pass found in its input (it draws in one piece when
  // most tiles hold colour).
  const ShownTiles& LastShownTiles() const { return shown_; }

 private:
  void DrawPass(const EffectRef& ref, const char* technique, int input, bool full, const float texel[2]);
  bool AddsOntoThePicture(const EffectRef& ref, const char* technique) const;
  void DrawWhereInputShows(const EffectRef& ref, const char* technique, int input, const float texel[2],
                           const GpuViewport& viewport);
  // Copies between targets by their roles (a full target into a small one
  // is shrunk), through surfaces kept from Initialize: no allocation.
  void CopyTarget(int from, int to);
  void SetTarget(int target);
  int RoleOf(int textureIndex) const;

  RenderDevice& device_;
  TextureCache& textures_;
  EffectCache& effects_;
  GeometryBuffers& geometry_;
  std::vector<PostEffect> list_;
  int current_ = -1;
  bool depthMask_ = false;
  bool ready_ = false;
  int targets_[kTargetCount] = {-1, -1, -1, -1, -1, -1, -1};
  int depth_ = -1;
  GpuSurface* surfaces_[kTargetCount] = {};
  GpuSurface* depthSurface_ = nullptr;
  int quad_ = -1;
  std::vector<DrawRecord> draws_;
  bool addOnlyWhereShown_ = true;
  std::vector<uint32_t> readBack_;  // the small input, read back; sized once
  ShownTiles shown_;
};
