// The render device (see render_device.h): errors and brightness, device
// creation, the per-frame wrappers, resources, transforms, lights, queries,
// the render-target stack and screen helpers. Adapters and video settings are
// in video_modes.cpp, the editor's helper shapes in helper_shapes.cpp.
//
// [SECTION] Errors and brightness
// [SECTION] Device creation and release
// [SECTION] Per-frame wrappers
// [SECTION] Resources
// [SECTION] Transforms and frustum
// [SECTION] Lights, queries, render-target stack
// [SECTION] Screen helpers
#include "render/render_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "log/log.h"
#include "platform/message_box.h"
#include "platform/window_system.h"

// Construction does no work; a device exists only after CreateDevice succeeds, and every wrapper
// below checks for it.
RenderDevice::RenderDevice() = default;

// Destruction restores the linear gamma ramp and releases what the device holds, so the desktop is
// not left at the game's brightness.
RenderDevice::~RenderDevice() { RestoreGammaAndRelease(); }

// [SECTION] Errors and brightness

const char* RenderDevice::ErrorMessage(GpuResult code) {
  // Each code listed maps to a fixed message with embedded line breaks for the message box; any
  // code not listed gets the generic message.
  switch (static_cast<uint32_t>(code)) {
    case 0x82000001:
      return "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
             "DirectX is correctly installed on your\nsystem.";
    case 0x82000003: return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004:
      return "This program cannot run in a desktop\nwindow with the current display settings.\n"
             "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\nprogram.";
    case 0x82000005: return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006:
      return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
    case 0x82000007: return "Your Direct3D hardware accelerator cannot\nrender into a window.";
    case 0x82000008:
      return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display settings.";
    case 0x82000009:
      return "This program requires functionality that is\nnot available on your Direct3D hardware\n"
             "accelerator with the current desktop display\nsettings.";
    case 0x8200000A:
      return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up.";
    case 0x8007000E: return "Not enough memory.";
    case 0x8200000B: return "Could not load required media.";
    case 0x8200000C: return "Could not reset the Direct3D device.";
    case 0x8876017C: return "Not enough video memory.";
    default: return "Generic application error.";
  }
}

// Logs and shows the message, then hands the same code back so a caller can fail and report in one
// statement.
GpuResult RenderDevice::ShowError(GpuResult code) {
  const char* message = ErrorMessage(code);
  TheLog().Write("%s", message);
  ShowMessageBox(message, "Error!", MessageBoxKind::kError);
  return code;
}

// For b up to 100 the ramp is linear with slope 2b+56: b=100 gives 256*i, topping out at 65280 for
// i=255, the same ramp RestoreGammaAndRelease writes; b=0 gives 56*i, topping out at 14280. Above
// 100 the ramp is anchored at the top and falls by k per step; b=150 gives k=int(256-75)=181, so
// i=0 maps to 65355-255*181=19200.
void RenderDevice::BrightnessRamp(int b, GpuGammaRamp& ramp) {
  for (int i = 0; i < 256; ++i) {
    uint16_t v;
    if (b <= 100) {
      v = static_cast<uint16_t>((2 * b + 56) * i);
    } else {
      int k = static_cast<int>(256 - (b - 100) * 1.5);
      // The top entry is 65355, not 65535: the curve as the product has it.
      v = static_cast<uint16_t>(65355 - (255 - i) * k);
    }
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
  }
}

// Reads the current ramp first and then overwrites only its red, green and blue entries; without a
// device the setting waits until CreateDevice calls this again.
void RenderDevice::ApplyBrightness() {
  if (!device_) return;
  GpuGammaRamp ramp;
  device_->GetGammaRamp(ramp);
  BrightnessRamp(Brightness, ramp);
  device_->SetGammaRamp(ramp);
}

// [SECTION] Device creation and release

GpuResult RenderDevice::TryCreate(WindowHandle window, const GpuPresentParams& params) {
  // device_ takes whatever Create returns, so a failed attempt leaves it null and the result is
  // kGpuFail.
  device_ = GpuDevice::Create(window, params);
  return device_ ? 0 : kGpuFail;
}

// The windowed back buffer is always 1024 x 768, which ToScreenUnits relies on; a desktop format
// of R8G8B8 or an unknown one (0) becomes X8R8G8B8. Returns 0 on success and 2 when neither
// attempt works, in which case brightness and helper geometry are not set up.
int RenderDevice::CreateDevice(WindowHandle window) {
  GpuPresentParams params;
  if (Windowed) {
    params.backBufferWidth = 1024, params.backBufferHeight = 768;
    params.backBufferFormat = desktopMode_.format == kFmtR8G8B8 || desktopMode_.format == 0 ? uint32_t{kFmtX8R8G8B8}
                                                                                              : desktopMode_.format;
  } else {
    params.backBufferWidth = Width, params.backBufferHeight = Height;
    params.backBufferFormat = BackBufferFormat;
  }
  // A requested sample count above what the device reports falls back to 0, no multisampling,
  // rather than failing creation.
  params.multiSampleType = MultiSampleType <= GpuDevice::MaxSamples() ? MultiSampleType : 0;
  params.autoDepthStencil = true;
  params.depthStencilFormat = kFmtD24S8;
  params.waitForVerticalRetrace = waitForRetrace_;
  if (GpuFailed(TryCreate(window, params))) {
    TheLog().Write("Cant create HAL D3D_Device, try use safe mode.");
    // The second attempt drops multisampling and uses 16-bit depth, 16-bit colour and 640 x 480;
    // windowing and vertical retrace stay as first requested.
    params.multiSampleType = 0;
    params.depthStencilFormat = kFmtD16;
    params.backBufferFormat = kFmtR5G6B5;
    params.backBufferWidth = 640, params.backBufferHeight = 480;
    if (GpuFailed(TryCreate(window, params))) {
      TheLog().Write("Cant create any HAL D3D_Device!");
      return 2;
    }
  }
  ApplyBrightness();
  CreateHelperGeometry();
  // Parity restarts with the new device so FlipToGdiSurface counts presents from this point.
  presentParity_ = 0;
  return 0;
}

// Guarded by device_, and device_ is reset at the end, so a second call (the destructor after an
// explicit release) does nothing.
void RenderDevice::RestoreGammaAndRelease() {
  if (device_) {
    GpuGammaRamp linear;
    // The linear ramp i*256 runs 0..65280, matching BrightnessRamp at brightness 100.
    for (int i = 0; i < 256; ++i) linear.red[i] = linear.green[i] = linear.blue[i] = static_cast<uint16_t>(i * 256);
    device_->SetGammaRamp(linear);
    for (GpuQuery*& q : queries_)
      if (q != nullptr) q->Release(), q = nullptr;
    queries_.clear();
    // Slots still on the render-target stack hold references taken by PushRenderTarget; they are
    // released here without being made current again.
    while (stackTop_ >= 0) {
      TargetSlot& slot = stack_[stackTop_--];
      if (slot.colour) slot.colour->Release();
      if (slot.depth) slot.depth->Release();
      slot = {};
    }
    if (sphereBuffer_ != nullptr) sphereBuffer_->Release(), sphereBuffer_ = nullptr;
    device_.reset();
  }
  // The video system itself stays up: windows outlive the device, and the
  // program ends it (VideoShutdown) when it exits.
}

// [SECTION] Per-frame wrappers

#define KETRA_FORWARD(call) return device_ ? device_->call : kGpuFail

GpuResult RenderDevice::CreateProgram(const std::string& vertexText, const std::string& fragmentText,
                                     uint32_t& program, std::string& log) {
  // program is zeroed before anything can fail, so a caller never keeps a stale id; without a
  // device the log says why.
  program = 0;
  if (!device_) {
    log = "no device";
    return kGpuFail;
  }
  return device_->CreateProgram(vertexText.c_str(), fragmentText.c_str(), &program, &log);
}
void RenderDevice::DeleteProgram(uint32_t program) {
  if (device_) device_->DeleteProgram(program);
}
GpuResult RenderDevice::SetProgram(uint32_t program) { KETRA_FORWARD(SetProgram(program)); }
// -1 is returned when there is no device to ask.
int32_t RenderDevice::UniformLocation(uint32_t program, const char* name) const {
  return device_ ? device_->UniformLocation(program, name) : -1;
}
GpuResult RenderDevice::SetUniformFloats(int32_t location, uint32_t components, uint32_t count, const float* values) {
  KETRA_FORWARD(SetUniformFloats(location, components, count, values));
}
GpuResult RenderDevice::SetUniformMatrices(int32_t location, uint32_t count, const float* values) {
  KETRA_FORWARD(SetUniformMatrices(location, count, values));
}
GpuResult RenderDevice::SetUniformInts(int32_t location, uint32_t count, const int32_t* values) {
  KETRA_FORWARD(SetUniformInts(location, count, values));
}
GpuResult RenderDevice::SetSamplerStage(int32_t location, uint32_t stage) {
  KETRA_FORWARD(SetSamplerStage(location, stage));
}
GpuResult RenderDevice::SetRenderState(uint32_t state, uint32_t value) { KETRA_FORWARD(SetRenderState(state, value)); }
GpuResult RenderDevice::GetRenderState(uint32_t state, uint32_t* value) { KETRA_FORWARD(GetRenderState(state, value)); }
GpuResult RenderDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  KETRA_FORWARD(SetTextureStageState(stage, type, value));
}
// Stage 0 colour becomes texture times diffuse, then the alpha half is reset the same way.
void RenderDevice::ResetFirstStage() {
  SetTextureStageState(0, kTssColorOp, kTopModulate);
  SetTextureStageState(0, kTssColorArg1, kTaTexture);
  SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  ResetFirstStageAlpha();
}
void RenderDevice::ResetFirstStageAlpha() {
  SetTextureStageState(0, kTssAlphaOp, kTopModulate);
  SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
}
GpuResult RenderDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  KETRA_FORWARD(SetSamplerState(sampler, type, value));
}
GpuResult RenderDevice::Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  KETRA_FORWARD(Clear(count, rects, flags, color, z, stencil));
}
GpuResult RenderDevice::BeginScene() { KETRA_FORWARD(BeginScene()); }
GpuResult RenderDevice::EndScene() { KETRA_FORWARD(EndScene()); }
GpuResult RenderDevice::DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) {
  KETRA_FORWARD(DrawPrimitive(type, start, count));
}
// The base vertex index is always 0, so indices address the stream from its first vertex.
GpuResult RenderDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                             uint32_t primitiveCount) {
  KETRA_FORWARD(DrawIndexedPrimitive(type, 0, minIndex, vertexCount, startIndex, primitiveCount));
}
GpuResult RenderDevice::SetTexture(uint32_t stage, GpuTexture* texture) { KETRA_FORWARD(SetTexture(stage, texture)); }
GpuResult RenderDevice::SetIndices(GpuIndexBuffer* buffer) { KETRA_FORWARD(SetIndices(buffer)); }
GpuResult RenderDevice::LightEnable(uint32_t index, bool enable) { KETRA_FORWARD(LightEnable(index, enable)); }
GpuResult RenderDevice::TestCooperativeLevel() { KETRA_FORWARD(TestCooperativeLevel()); }

// Without a device the viewport is default-constructed.
GpuViewport RenderDevice::GetViewport() {
  GpuViewport vp;
  if (device_) device_->GetViewport(vp);
  return vp;
}

// The depth range is always 0..1; only the rectangle is taken from the caller.
GpuResult RenderDevice::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  KETRA_FORWARD(SetViewport(GpuViewport{x, y, width, height, 0.0f, 1.0f}));
}

// The vertex format is set before the stream, with offset 0 into the buffer.
GpuResult RenderDevice::SetStream(uint32_t stream, GpuVertexBuffer* buffer, uint32_t fvf, uint32_t stride) {
  if (!device_) return kGpuFail;
  device_->SetFVF(fvf);
  return device_->SetStreamSource(stream, buffer, 0, stride);
}

// Each present starts a new lighting frame: counts go to zero and the frame counts as unlit until
// a light or ambient is added, so the Get* lighting calls return defaults. This happens even
// without a device.
GpuResult RenderDevice::Present() {
  presentParity_ ^= 1;
  directionalCount_ = pointCount_ = 0;
  noLightsThisFrame_ = true;
  KETRA_FORWARD(Present());
}

// After an odd number of presents since the last reset, one more present brings the GDI-visible
// surface back to front and parity to 0; the result is always 0.
GpuResult RenderDevice::FlipToGdiSurface() {
  if (presentParity_ == 1) {
    if (device_) device_->Present();
    presentParity_ = 0;
  }
  return 0;
}

// [SECTION] Resources

GpuResult RenderDevice::CreateTexture(GpuTexture** out, uint32_t width, uint32_t height, int kind, uint32_t format) {
  // kind 0 is a dynamic 2D texture, 3 a 2D render target, 1 a cube and 7 a cube render target, all
  // with one level; any other kind fails.
  if (!device_ || out == nullptr) return kGpuFail;
  switch (kind) {
    case 0: return device_->CreateTexture(width, height, 1, kUsageDynamic, format, out);
    case 3: return device_->CreateTexture(width, height, 1, kUsageRenderTarget, format, out);
    case 1: return device_->CreateCubeTexture(width, 1, 0, format, out);
    case 7: return device_->CreateCubeTexture(width, 1, kUsageRenderTarget, format, out);
    default: return kGpuFail;
  }
}

// Depth surfaces made here are always D16 without multisampling, unlike the D24S8 of the auto
// depth buffer.
GpuResult RenderDevice::CreateDepthSurface(GpuSurface** out, uint32_t width, uint32_t height) {
  if (!device_) return kGpuFail;
  return device_->CreateDepthStencilSurface(width, height, kFmtD16, 0, out);
}

void RenderDevice::ReleaseTexture(GpuTexture*& texture) {
  if (texture != nullptr) texture->Release(), texture = nullptr;
}

void RenderDevice::ReleaseSurface(GpuSurface*& surface) {
  if (surface != nullptr) surface->Release(), surface = nullptr;
}

// kind 2 never has a surface; for cube kinds index selects the face at level 0, for the others it
// selects the mip level.
GpuSurface* RenderDevice::GetSurface(GpuTexture* texture, uint32_t index, int kind) {
  if (texture == nullptr || kind == 2) return nullptr;
  GpuSurface* surface = nullptr;
  bool cube = kind == 1 || kind == 7;
  texture->GetSurfaceLevel(cube ? 0 : index, &surface, cube ? index : 0);
  return surface;
}

// Only the 2D kinds 0 and 3 can be locked; the discard flag means old texels need not survive the
// lock, so a writer must not read them back.
bool RenderDevice::LockRect(GpuTexture* texture, uint32_t level, int kind, int& pitch, void*& bits) {
  if (texture == nullptr || (kind != 0 && kind != 3)) return false;
  GpuLockedRect rect;
  if (GpuFailed(texture->LockRect(level, rect, kLockDiscard))) return false;
  pitch = rect.pitch, bits = rect.bits;
  return true;
}

void RenderDevice::UnlockRect(GpuTexture* texture, uint32_t level, int kind) {
  if (texture != nullptr && (kind == 0 || kind == 3)) texture->UnlockRect(level);
}

// Whole level 0 to whole level 0 with linear filtering, so textures of different sizes are scaled;
// both surface references are released before returning.
GpuResult RenderDevice::StretchCopy(GpuTexture* source, int sourceKind, GpuTexture* dest, int destKind) {
  if (!device_ || source == nullptr || dest == nullptr || (sourceKind != 0 && sourceKind != 3) ||
      (destKind != 0 && destKind != 3))
    return kGpuFail;
  GpuSurface *from = nullptr, *to = nullptr;
  source->GetSurfaceLevel(0, &from);
  dest->GetSurfaceLevel(0, &to);
  GpuResult r = device_->StretchRect(from, nullptr, to, nullptr, kFilterLinear);
  from->Release();
  to->Release();
  return r;
}

// Stretches the whole back buffer over the whole of level 0 of dest.
GpuResult RenderDevice::CopyBackBuffer(GpuTexture* dest, int destKind) {
  if (!device_ || dest == nullptr || (destKind != 0 && destKind != 3)) return kGpuFail;
  GpuSurface *back = nullptr, *to = nullptr;
  device_->GetBackBuffer(&back);
  dest->GetSurfaceLevel(0, &to);
  GpuResult r = device_->StretchRect(back, nullptr, to, nullptr, kFilterLinear);
  back->Release();
  to->Release();
  return r;
}

// Copies only sourceRect of the back buffer over all of dest; dest is not released, so the caller
// keeps its reference, as PostProcessChain does with its kept surfaces.
GpuResult RenderDevice::CopyBackBuffer(GpuSurface* dest, const GpuRect& sourceRect) {
  if (!device_ || dest == nullptr) return kGpuFail;
  GpuSurface* back = nullptr;
  device_->GetBackBuffer(&back);
  GpuResult r = device_->StretchRect(back, &sourceRect, dest, nullptr, kFilterLinear);
  back->Release();
  return r;
}

// The depth surface is set whatever the colour call returned; the result reported is the colour
// call's.
GpuResult RenderDevice::SetRenderTarget(GpuSurface* colour, GpuSurface* depth) {
  if (!device_) return kGpuFail;
  GpuResult r = device_->SetRenderTarget(0, colour);
  device_->SetDepthStencilSurface(depth);
  return r;
}

// The surface comes from the device as is; the stack slots filled this way are released in
// PopRenderTarget.
GpuSurface* RenderDevice::GetRenderTarget() {
  GpuSurface* s = nullptr;
  if (device_) device_->GetRenderTarget(0, &s);
  return s;
}

GpuSurface* RenderDevice::GetDepthSurface() {
  GpuSurface* s = nullptr;
  if (device_) device_->GetDepthStencilSurface(&s);
  return s;
}

// Only 32-bit ARGB/XRGB textures; fill gets each texel's centre in 0..1, e.g. width 4 gives x=0 at
// 0.125, and returns A, R, G, B, each clamped and rounded, so 0.5 becomes 128.
GpuResult RenderDevice::FillTexture(GpuTexture* texture, FillFunction fill, void* data) {
  if (texture == nullptr || fill == nullptr || (texture->Format() != kFmtA8R8G8B8 && texture->Format() != kFmtX8R8G8B8))
    return kGpuFail;
  GpuLockedRect rect;
  if (GpuFailed(texture->LockRect(0, rect, 0))) return kGpuFail;
  uint32_t w = texture->Width(), h = texture->Height();
  float texel[2] = {1.0f / w, 1.0f / h};
  for (uint32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + static_cast<size_t>(y) * rect.pitch);
    for (uint32_t x = 0; x < w; ++x) {
      float coord[2] = {(x + 0.5f) * texel[0], (y + 0.5f) * texel[1]};
      float out[4] = {0, 0, 0, 0};  // A, R, G, B
      fill(out, coord, texel, data);
      auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
      row[x] = channel(out[0]) << 24 | channel(out[1]) << 16 | channel(out[2]) << 8 | channel(out[3]);
    }
  }
  return texture->UnlockRect(0);
}

GpuResult RenderDevice::CreateVertexBuffer(GpuVertexBuffer** out, uint32_t count, uint32_t stride, uint32_t fvf) {
  if (!device_) return kGpuFail;
  // The buffer size is count*stride bytes.
  return device_->CreateVertexBuffer(count * stride, 0, fvf, out);
}

GpuResult RenderDevice::CreateIndexBuffer(GpuIndexBuffer** out, uint32_t count) {
  if (!device_) return kGpuFail;
  // Indices are 16-bit, so count*2 bytes.
  return device_->CreateIndexBuffer(count * 2, 0, kFmtIndex16, out);
}

void* RenderDevice::LockBuffer(GpuVertexBuffer* buffer) {
  void* bits = nullptr;
  // An offset and length of 0 lock the whole buffer; null comes back on any failure.
  if (buffer == nullptr || GpuFailed(buffer->Lock(0, 0, &bits, 0))) return nullptr;
  return bits;
}

void RenderDevice::UnlockBuffer(GpuVertexBuffer* buffer) {
  if (buffer != nullptr) buffer->Unlock();
}

GpuResult RenderDevice::FillBuffer(GpuVertexBuffer* buffer, const void* bytes, uint32_t size) {
  void* bits = nullptr;
  if (buffer == nullptr || GpuFailed(buffer->Lock(0, size, &bits, 0))) return kGpuFail;
  // The lock covers size bytes but the copy stops at the buffer's own size, so oversized data is
  // cut off.
  std::memcpy(bits, bytes, std::min(size, buffer->Size()));
  return buffer->Unlock();
}

GpuResult RenderDevice::FillBuffer(GpuIndexBuffer* buffer, const void* bytes, uint32_t size) {
  void* bits = nullptr;
  if (buffer == nullptr || GpuFailed(buffer->Lock(0, size, &bits, 0))) return kGpuFail;
  std::memcpy(bits, bytes, std::min(size, buffer->Size()));
  return buffer->Unlock();
}

void RenderDevice::ReleaseBuffer(GpuVertexBuffer*& buffer) {
  if (buffer != nullptr) buffer->Release(), buffer = nullptr;
}

void RenderDevice::ReleaseBuffer(GpuIndexBuffer*& buffer) {
  if (buffer != nullptr) buffer->Release(), buffer = nullptr;
}

// [SECTION] Transforms and frustum

const Float4x4& RenderDevice::GetWorldViewProj() const {
  // The product is cached and rebuilt only after SetWorld, SetView or SetProjection mark it dirty.
  if (worldViewProjDirty_) {
    worldViewProj_ = MatrixMultiply(world_, viewProj_);
    worldViewProjDirty_ = false;
  }
  return worldViewProj_;
}

void RenderDevice::UpdateFrustum() {
  // The planes are left unnormalised: IsBoxVisible only tests the sign of the distance, so scale
  // does not matter.
  viewProj_ = MatrixMultiply(view_, projection_);
  const Float4x4& m = viewProj_;
  // Columns 4 -/+ 1, 4 +/- 2, 4 -/+ 3 as (a, b, c, d) from rows 1..4.
  const int column[6] = {0, 0, 1, 1, 2, 2};
  const float sign[6] = {-1, 1, 1, -1, -1, 1};
  for (int p = 0; p < 6; ++p)
    for (int r = 0; r < 4; ++r) planes_[p][r] = m.m[r][3] + sign[p] * m.m[r][column[p]];
}

// The frustum depends only on view and projection, so a world change just marks the cached
// product.
void RenderDevice::SetWorld(const Float4x4& m) {
  world_ = m;
  worldViewProjDirty_ = true;
  if (device_) device_->SetTransform(kTsWorld, m.Data());
}

// The frustum and the inverse view are both rebuilt before the device sees the new matrix.
void RenderDevice::SetView(const Float4x4& m) {
  view_ = m;
  UpdateFrustum();
  MatrixInverse(view_, viewInverse_);
  worldViewProjDirty_ = true;
  if (device_) device_->SetTransform(kTsView, m.Data());
}

void RenderDevice::SetProjection(const Float4x4& m) {
  projection_ = m;
  UpdateFrustum();
  worldViewProjDirty_ = true;
  if (device_) device_->SetTransform(kTsProjection, m.Data());
}

// aspect is height over width and scales the vertical half-angle. With 1024 x 768 and 90 degrees,
// m00=1/tan(45°)=1 and m11=1/tan(33.75°)≈1.50; depth maps nearZ to 0 and farZ to 1.
void RenderDevice::SetPerspective(float fovDegrees, float nearZ, float farZ) {
  constexpr float kPi = 3.14159265358979f;
  Float4x4 p{};
  float aspect = Width != 0 ? static_cast<float>(Height) / static_cast<float>(Width) : 0.75f;
  p.m[0][0] = 1.0f / std::tan(fovDegrees * kPi / 180.0f * 0.5f);
  p.m[1][1] = 1.0f / std::tan(fovDegrees * aspect * kPi / 180.0f * 0.5f);
  p.m[2][2] = farZ / (farZ - nearZ);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -farZ * nearZ / (farZ - nearZ);
  SetProjection(p);
}

// eye, at and up are stored even when the look-at matrix cannot be built, but then the view stays
// as it was.
void RenderDevice::LookAt(const Float3& eye, const Float3& at, const Float3& up) {
  eye_ = eye, at_ = at, up_ = up;
  Float4x4 view;
  if (MatrixLookAtLH(eye, at, up, view)) SetView(view);
}

// A box is rejected only when all eight corners lie behind one plane; a box outside by different
// planes at different corners still counts as visible.
bool RenderDevice::IsBoxVisible(const Float3 corners[8]) const {
  for (const float* plane : planes_) {
    bool allOutside = true;
    for (int i = 0; i < 8 && allOutside; ++i)
      if (plane[0] * corners[i].x + plane[1] * corners[i].y + plane[2] * corners[i].z + plane[3] >= 0) allOutside = false;
    if (allOutside) return false;
  }
  return true;
}

// Versions compare packed as major<<8|minor, so 2.0 is 0x200; with no adapters the answer is
// false.
bool RenderDevice::SupportsVertexShader(uint32_t major, uint32_t minor) const {
  if (adapterCount_ == 0) return false;
  return adapters_[chosenAdapter_].vertexShaderVersion >= (major << 8 | minor);
}

uint32_t RenderDevice::GetMaxTextureWidth() const {
  // With a device its own limit wins; otherwise the chosen adapter's, or 0 when none was found.
  if (device_) return device_->MaxTextureSize();
  return adapterCount_ > 0 ? adapters_[chosenAdapter_].maxTextureWidth : 0;
}

bool RenderDevice::CheckTextureFormat(uint32_t, uint32_t format) const {
  // Compressed formats are refused on a software renderer: decompressing on
  // every read makes it slower than plain textures, and compressing at load
  // time delays the first frame.
  if (GpuFormatIsCompressed(format))
    return compressOnSoftwareRenderer || !(device_ && device_->IsSoftwareRenderer());
  // The first argument is ignored; any other format is accepted exactly when its bytes per texel
  // are known.
  return GpuFormatBytes(format) != 0;
}

// [SECTION] Lights, queries, render-target stack

void RenderDevice::SetAmbient(const LightRecord& record) {
  // Setting ambient alone marks the frame lit, so the grey default stops applying.
  ambient_ = record;
  noLightsThisFrame_ = false;
}

// Every call marks the frame lit even when the list is full; lights beyond kMaxLightsPerKind are
// dropped, and only colour, direction and power are copied.
void RenderDevice::AddDirectionalLight(const LightRecord& record) {
  noLightsThisFrame_ = false;
  if (directionalCount_ >= kMaxLightsPerKind) return;
  LightRecord& l = directionalLights_[directionalCount_++];
  l = LightRecord{};
  l.r = record.r, l.g = record.g, l.b = record.b, l.a = record.a;
  l.dx = record.dx, l.dy = record.dy, l.dz = record.dz, l.power = record.power;
}

void RenderDevice::AddPointLight(const LightRecord& record) {
  noLightsThisFrame_ = false;
  if (pointCount_ >= kMaxLightsPerKind) return;
  LightRecord& l = pointLights_[pointCount_++];
  l = LightRecord{};
  l.r = record.r, l.g = record.g, l.b = record.b, l.a = record.a;
  l.x = record.x, l.y = record.y, l.z = record.z, l.radius = record.radius, l.power = record.power;
}

// An unlit frame gets a dim grey ambient of 0.2.
LightRecord RenderDevice::GetAmbient() const {
  if (!noLightsThisFrame_) return ambient_;
  LightRecord grey;
  grey.r = grey.g = grey.b = 0.2f, grey.a = 1.0f;
  return grey;
}

int RenderDevice::GetPointLightCount() const { return noLightsThisFrame_ ? 0 : pointCount_; }

// With no lights, or only ambient, one directional light is reported: the default that
// GetDirectionalLight supplies.
int RenderDevice::GetDirectionalLightCount() const {
  if (noLightsThisFrame_) return 1;
  return directionalCount_ + pointCount_ > 0 ? directionalCount_ : 1;
}

// The default is a grey of 0.8 from direction (0.5, 0.5, 0.5), left unnormalised; any other fields
// come from the stored slot when i is inside the array.
LightRecord RenderDevice::GetDirectionalLight(int i) const {
  if (noLightsThisFrame_ || (directionalCount_ == 0 && pointCount_ == 0) || i >= directionalCount_) {
    LightRecord light = i < kMaxLightsPerKind ? directionalLights_[i] : LightRecord{};
    light.r = light.g = light.b = 0.8f, light.a = 1.0f;
    light.dx = light.dy = light.dz = 0.5f;
    return light;
  }
  return directionalLights_[i];
}

// The slot is appended even when creation fails, so the index stays usable and RecreateQueries can
// fill it later.
int RenderDevice::CreateOcclusionQuery() {
  GpuQuery* query = nullptr;
  if (device_) device_->CreateQuery(kQueryOcclusion, &query);
  queries_.push_back(query);
  return queries_.empty() ? -1 : static_cast<int>(queries_.size()) - 1;
}

void RenderDevice::ReleaseQuery(int index) {
  if (index < 0 || index >= static_cast<int>(queries_.size()) || queries_[index] == nullptr) return;
  queries_[index]->Release();
  queries_[index] = nullptr;
}

void RenderDevice::BeginQuery(int index) {
  if (index >= 0 && index < static_cast<int>(queries_.size()) && queries_[index] != nullptr) queries_[index]->Issue(kIssueBegin);
}

void RenderDevice::EndQuery(int index) {
  if (index >= 0 && index < static_cast<int>(queries_.size()) && queries_[index] != nullptr) queries_[index]->Issue(kIssueEnd);
}

// Waits, flushing, until the query answers; an invalid or released index reads as 0 pixels.
uint32_t RenderDevice::GetQueryResult(int index) {
  if (index < 0 || index >= static_cast<int>(queries_.size()) || queries_[index] == nullptr) return 0;
  uint32_t pixels = 0;
  while (queries_[index]->GetData(&pixels, sizeof(pixels), true) == kGpuFalse) {
  }
  return pixels;
}

// Every slot, null or not, is rebuilt on the current device, so indices handed out before a reset
// keep working.
void RenderDevice::RecreateQueries() {
  for (GpuQuery*& q : queries_) {
    if (q != nullptr) q->Release(), q = nullptr;
    if (device_) device_->CreateQuery(kQueryOcclusion, &q);
  }
}

// Stores the current colour and depth surfaces with their references; nothing happens without a
// device or when the stack is full.
void RenderDevice::PushRenderTarget() {
  if (!device_ || stackTop_ + 1 >= kRenderTargetStackSize) return;
  TargetSlot& slot = stack_[++stackTop_];
  device_->GetRenderTarget(0, &slot.colour);
  device_->GetDepthStencilSurface(&slot.depth);
}

// Returns -1 on an empty stack and 0 otherwise; colour is restored only when one was saved, depth
// always, even a null one.
int RenderDevice::PopRenderTarget() {
  if (stackTop_ < 0) return -1;
  TargetSlot& slot = stack_[stackTop_--];
  if (device_) {
    if (slot.colour != nullptr) device_->SetRenderTarget(0, slot.colour);
    device_->SetDepthStencilSurface(slot.depth);
  }
  if (slot.colour) slot.colour->Release();
  if (slot.depth) slot.depth->Release();
  slot = {};
  return 0;
}

// [SECTION] Screen helpers

float RenderDevice::GetAspect() const { return Width != 0 ? static_cast<float>(Height) / static_cast<float>(Width) : 0.75f; }

// Converts pixels to 0..1 of the back buffer, e.g. x=512 in a window gives 0.5.
void RenderDevice::ToScreenUnits(float& x, float& y) const {
  // The windowed back buffer is always 1024 x 768.
  float w = Windowed ? 1024.0f : static_cast<float>(Width), h = Windowed ? 768.0f : static_cast<float>(Height);
  x /= w;
  y /= h;
}

// Builds a 40-byte BITMAPINFOHEADER followed by 24-bit rows stored bottom-up, each padded to four
// bytes: width 5 needs 15 bytes, rounded up to 16. Compression at offset 16 stays 0, and each
// pixel's low byte is written first.
bool RenderDevice::CaptureDesktop(std::vector<uint8_t>& dib) const {
  dib.clear();
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!CaptureRootWindow(pixels, width, height) || width <= 0 || height <= 0) return false;
  uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  dib.assign(40 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));  // bottom-up rows
  dib[12] = 1, dib[14] = 24;
  put32(20, stride * height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &dib[40 + static_cast<size_t>(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3] = p & 0xFF, row[x * 3 + 1] = (p >> 8) & 0xFF, row[x * 3 + 2] = (p >> 16) & 0xFF;
    }
  }
  return true;
}
