// PostProcessChain: effect list operations and the per-frame executor. The
// executor copies the picture drawn so far into fixed-size targets, runs each
// enabled effect's passes between ping-pong targets and draws the last pass
// of each effect back onto the back buffer.
#include "render/post/post_process_chain.h"

#include "base/fixed_text.h"

namespace {

constexpr const char* kUpFilter = "UpFilter";
constexpr const char* kDownFilter = "DownFilter";

bool FullNamesMatch(const char* a, const char* b) { return a != nullptr && b != nullptr && EqualsNoCase(a, b); }

}  // namespace

void PostProcessChain::Initialize() {
  if (!device_.HasDevice() || ready_) return;
  for (int t = 0; t < kTargetCount; ++t) {
    bool small = t == kE || t == kF;
    TextureRef ref = textures_.CreateRenderTarget(small ? kPostSmallWidth : kPostFullWidth,
                                                  small ? kPostSmallHeight : kPostFullHeight, 3, kFmtA8R8G8B8, false);
    targets_[t] = ref.index;
  }
  depth_ = textures_.CreateRenderTarget(kPostFullWidth, kPostFullHeight, 5, kFmtD24S8, false).index;
  geometry_.CreateVertexBuffer(quad_, FormatScreen, 4);
  ready_ = geometry_.VertexBuffer(quad_) != nullptr;
  for (int t = 0; t < kTargetCount; ++t) {
    surfaces_[t] = textures_.GetSurface(targets_[t], 0);
    ready_ = ready_ && surfaces_[t] != nullptr;
  }
  depthSurface_ = textures_.GetSurface(depth_, 0);
  readBack_.reserve(size_t(kPostSmallWidth) * kPostSmallHeight);
}

PostProcessChain::~PostProcessChain() { Release(); }

void PostProcessChain::Release() {
  for (GpuSurface*& s : surfaces_) device_.ReleaseSurface(s);
  device_.ReleaseSurface(depthSurface_);
  ready_ = false;
}

int PostProcessChain::RoleOf(int textureIndex) const {
  for (int t = 0; t < kTargetCount; ++t)
    if (targets_[t] == textureIndex) return t;
  return -1;
}

void PostProcessChain::CopyTarget(int from, int to) {
  int a = RoleOf(from), b = RoleOf(to);
  if (a < 0 || b < 0) return;
  device_.Device()->StretchRect(surfaces_[a], nullptr, surfaces_[b], nullptr, kFilterLinear);
}

void PostProcessChain::SetTarget(int target) {
  int role = RoleOf(target);
  if (role >= 0) device_.SetRenderTarget(surfaces_[role], depthSurface_);
}

// [SECTION] The effect list

void PostProcessChain::RegisterEffect(const char* name) {
  if (name == nullptr) return;
  for (size_t i = 0; i < list_.size(); ++i) {
    if (!FullNamesMatch(list_[i].name, name)) continue;
    list_[i].passCount = 0;
    list_[i].paramCount = 0;
    current_ = int(i);
    return;
  }
  if (int(list_.size()) >= kMaxPostEffects) {
    current_ = -1;
    return;
  }
  list_.emplace_back();
  CopyText(list_.back().name, name);
  current_ = int(list_.size()) - 1;
}

void PostProcessChain::AddPass(const char* name) {
  if (current_ < 0 || name == nullptr) return;
  PostEffect& e = list_[size_t(current_)];
  if (e.passCount >= kMaxPostPasses) return;
  CopyText(e.passes[e.passCount++], name);
}

void PostProcessChain::AddParam(const char* name, float value) {
  if (current_ < 0 || name == nullptr) return;
  PostEffect& e = list_[size_t(current_)];
  if (e.paramCount >= kMaxPostParams) return;
  PostEffectParam& p = e.params[e.paramCount++];
  CopyText(p.name, name);
  p.value = value;
}

void PostProcessChain::SetParam(const char* effect, const char* param, float value) {
  for (size_t i = 0; i < list_.size(); ++i) {
    if (!FullNamesMatch(list_[i].name, effect)) continue;
    current_ = int(i);
    PostEffect& e = list_[i];
    for (int p = 0; p < e.paramCount; ++p)
      if (FullNamesMatch(e.params[p].name, param)) e.params[p].value = value;
    return;
  }
}

void PostProcessChain::EnableEffect(const char* name, bool enable) {
  for (PostEffect& e : list_)
    if (FullNamesMatch(e.name, name)) e.enabled = enable;
}

// [SECTION] Frames

void PostProcessChain::RunStage(DrawFunction drawMask, void* context) {
  if (!ready_) return;
  if (depthMask_) {
    GpuViewport saved = device_.GetViewport();
    textures_.PushRenderTarget();
    SetTarget(targets_[kG]);
    device_.SetViewport(0, 0, kPostFullWidth, kPostFullHeight);
    device_.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);
    if (drawMask != nullptr) drawMask(context);
    textures_.PopRenderTarget();
    device_.SetViewport(saved.x, saved.y, saved.width, saved.height);
  }
  Run();
}

// Flow of one effect: input A, output C. "DownFilter" and "UpFilter" only
// switch between the full pair (C, D) and the small pair (E, F), copying the
// input over; every other pass name is a technique drawn from input into
// output, after which the two swap within the current pair. Every pass but the
// last draws into a target; the last one draws onto the back buffer.
void PostProcessChain::Run() {
  draws_.clear();
  if (!ready_ || !device_.HasDevice()) return;
  const GpuViewport saved = device_.GetViewport();
  // Only the viewport's part of the back buffer: the targets then hold exactly
  // the picture the last pass puts back over the same viewport, so a screen of
  // any size comes back neither stretched nor shifted.
  const GpuRect shown{int32_t(saved.x), int32_t(saved.y), int32_t(saved.x + saved.width),
                      int32_t(saved.y + saved.height)};
  int lastEnabled = -1;
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].enabled) lastEnabled = int(i);
  if (lastEnabled < 0) return;

  // Blurs read past the edges: clamp rather than wrap to the other side. The
  // targets have no mipmaps, so choosing among levels only costs a software
  // renderer time for every pixel.
  for (uint32_t s = 0; s < 2; ++s) {
    device_.SetSamplerState(s, kSampAddressU, kTaddClamp);
    device_.SetSamplerState(s, kSampAddressV, kTaddClamp);
    device_.SetSamplerState(s, kSampMipFilter, kFilterNone);
  }
  device_.SetRenderState(kRsZEnable, 0);
  bool first = true;
  for (int i = 0; i <= lastEnabled; ++i) {
    const PostEffect& effect = list_[size_t(i)];
    if (!effect.enabled) continue;
    // The first effect reads the picture as drawn so far. It goes straight
    // into A: a copy into B first, only to be copied on into A, would cost a
    // software renderer a full-screen copy a frame for the same pixels.
    if (first) device_.CopyBackBuffer(surfaces_[kA], shown);
    first = false;
    int input = targets_[kA], output = targets_[kC];
    const bool multi = effect.passCount > 1;
    bool pushed = false;
    if (multi) {
      textures_.PushRenderTarget();
      pushed = true;
    }
    EffectRef ref = effects_.Find(effect.name);
    for (int p = 0; p < effect.paramCount; ++p) effects_.SetFloat(ref, effect.params[p].name, effect.params[p].value);
    bool full = true;
    int flip = 0;
    float texel[2] = {1.0f / kPostFullWidth, 1.0f / kPostFullHeight};
    for (int p = 0; p < effect.passCount; ++p) {
      const char* pass = effect.passes[p];
      if (EqualsNoCase(pass, kUpFilter)) {
        if (!full) {
          output = targets_[kC];
          CopyTarget(input, output);
          flip = 0;
          full = true;
        }
        continue;
      }
      if (EqualsNoCase(pass, kDownFilter)) {
        if (full) {
          output = targets_[kE];
          CopyTarget(input, output);
          flip = 0;
          full = false;
        }
        continue;
      }
      int drawnInto = -1;
      if (multi && p < effect.passCount - 1) {
        SetTarget(output);
        device_.SetViewport(0, 0, full ? kPostFullWidth : kPostSmallWidth, full ? kPostFullHeight : kPostSmallHeight);
        drawnInto = output;
      } else if (pushed) {
        textures_.PopRenderTarget();
        pushed = false;
        device_.SetViewport(saved.x, saved.y, saved.width, saved.height);
      }
      if (drawnInto < 0 && !full && addOnlyWhereShown_ && AddsOntoThePicture(ref, pass))
        DrawWhereInputShows(ref, pass, input, texel, saved);
      else
        DrawPass(ref, pass, input, full, texel);
      if (draws_.size() < draws_.capacity()) {
        DrawRecord record{};
        CopyText(record.technique, pass);
        record.output = drawnInto;
        draws_.push_back(record);
      }
      input = output;
      flip = 1 - flip;
      if (full)
        output = targets_[flip == 1 ? kD : kC];
      else
        output = targets_[flip == 1 ? kF : kE];
      texel[0] = 1.0f / float(full ? kPostFullWidth : kPostSmallWidth);
      texel[1] = 1.0f / float(full ? kPostFullHeight : kPostSmallHeight);
    }
    // A list that ends on a marker never reached its last draw: the back
    // buffer must be current again all the same.
    if (pushed) {
      textures_.PopRenderTarget();
      device_.SetViewport(saved.x, saved.y, saved.width, saved.height);
    }
    // The next effect reads this one's result; after the last one nobody does.
    if (i < lastEnabled) device_.CopyBackBuffer(surfaces_[kA], shown);
    device_.SetTexture(0, nullptr);
    device_.SetTexture(1, nullptr);
  }
  for (uint32_t s = 0; s < 2; ++s) {
    device_.SetSamplerState(s, kSampAddressU, kTaddWrap);
    device_.SetSamplerState(s, kSampAddressV, kTaddWrap);
    device_.SetSamplerState(s, kSampMipFilter, kFilterLinear);
  }
  device_.SetRenderState(kRsAlphaBlendEnable, 0);
  device_.SetRenderState(kRsZEnable, 1);
}

// The quad covers the viewport with texture coordinates 0..1: the targets
// hold the picture at exactly the viewport's extent (see Run), and the GL
// device samples texel centres without the half-texel shift that a wider
// texture range would compensate.
void PostProcessChain::DrawPass(const EffectRef& ref, const char* technique, int input, bool full,
                                const float texel[2]) {
  (void)full;
  // A technique the effect lacks draws nothing (rather than the one used before).
  if (ref.index < 0 || effects_.Entry(ref.index).source.FindTechnique(technique) < 0) return;
  geometry_.Select(0, quad_);
  geometry_.SetQuad(quad_, 0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 1, 1, 0.75f);
  effects_.SetFloat(ref, "fTexelSizeX", texel[0]);
  effects_.SetFloat(ref, "fTexelSizeY", texel[1]);
  effects_.Begin(ref, technique);
  while (effects_.NextPass(ref)) {
    textures_.Bind(0, input);
    if (depthMask_) textures_.Bind(1, targets_[kG]);
    device_.DrawPrimitive(kPrimTriangleStrip, 0, 2);
    effects_.EndPass(ref);
  }
  effects_.End(ref);
}

// Only the blend states of the technique's first pass tell: the chain's
// techniques have one pass each.
bool PostProcessChain::AddsOntoThePicture(const EffectRef& ref, const char* technique) const {
  if (ref.index < 0) return false;
  const EffectSource& source = effects_.Entry(ref.index).source;
  const int t = source.FindTechnique(technique);
  if (t < 0 || source.techniques[size_t(t)].passes.empty()) return false;
  uint32_t blend = 0, from = 0, onto = 0;
  for (const EffectRenderState& state : source.techniques[size_t(t)].passes[0].states) {
    if (state.state == kRsAlphaBlendEnable) blend = state.value;
    if (state.state == kRsSrcBlend) from = state.value;
    if (state.state == kRsDestBlend) onto = state.value;
  }
  return blend != 0 && from == kBlendOne && onto == kBlendOne;
}

// The small input is read back (the passes that made it have to be finished
// for the screen pass anyway) and the pass drawn under one scissor rectangle
// per run of tiles that hold colour; when most tiles do, in one draw.
void PostProcessChain::DrawWhereInputShows(const EffectRef& ref, const char* technique, int input,
                                           const float texel[2], const GpuViewport& viewport) {
  constexpr int kTilesX = 20, kTilesY = 12;
  const int role = RoleOf(input);
  if (role < 0 || GpuFailed(device_.Device()->ReadSurface(surfaces_[role], readBack_)) ||
      readBack_.size() != size_t(kPostSmallWidth) * kPostSmallHeight) {
    DrawPass(ref, technique, input, false, texel);
    return;
  }
  FindShownTiles(readBack_.data(), kPostSmallWidth, kPostSmallHeight, kTilesX, kTilesY, viewport, shown_);
  if (shown_.tilesShown * 4 >= shown_.tilesTotal * 3) {
    DrawPass(ref, technique, input, false, texel);
    return;
  }
  device_.SetRenderState(kRsScissorTestEnable, 1);
  for (int i = 0; i < shown_.count; ++i) {
    device_.Device()->SetScissorRect(shown_.rects[i]);
    DrawPass(ref, technique, input, false, texel);
  }
  device_.SetRenderState(kRsScissorTestEnable, 0);
}
