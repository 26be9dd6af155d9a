// The render device every drawing part of the program shares: adapters and
// their display modes, the chosen video settings ("video.ini"), device
// creation with a safe fallback, brightness, the transforms with their
// product and view frustum, per-frame light lists, occlusion queries, the
// render-target stack, screen helpers and the editor's helper shapes. Most
// operations forward to the platform device (platform/gpu_device.h), which is
// also public for code that sets states and draws directly. Defined in
// render_device.cpp, video_modes.cpp (adapters and video settings) and
// helper_shapes.cpp (the editor's shapes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu_device.h"
#include "base/vector_math.h"

// Error codes the device reports, with a message each (ErrorMessage).
constexpr GpuResult kErrNoDirect3D = static_cast<int32_t>(0x82000001);
constexpr GpuResult kErrNoCompatibleDevices = static_cast<int32_t>(0x82000003);
constexpr GpuResult kErrNoWindowableDevices = static_cast<int32_t>(0x82000004);
constexpr GpuResult kErrNoHardwareDevice = static_cast<int32_t>(0x82000005);
constexpr GpuResult kErrHalNotCompatible = static_cast<int32_t>(0x82000006);
constexpr GpuResult kErrNoWindowedHal = static_cast<int32_t>(0x82000007);
constexpr GpuResult kErrNoDesktopHal = static_cast<int32_t>(0x82000008);
constexpr GpuResult kErrNoHalThisMode = static_cast<int32_t>(0x82000009);
constexpr GpuResult kErrNonZeroRefCount = static_cast<int32_t>(0x8200000A);
constexpr GpuResult kErrMediaNotFound = static_cast<int32_t>(0x8200000B);
constexpr GpuResult kErrResetFailed = static_cast<int32_t>(0x8200000C);

// A light of the frame as the light nodes hand it over.
struct LightRecord {
  float r = 0, g = 0, b = 0, a = 0;
  float x = 0, y = 0, z = 0;
  float dx = 0, dy = 0, dz = 0;
  float radius = 0;
  float power = 0;
};

struct DisplayModeEntry {
  uint32_t width = 0, height = 0, format = 0;
};

constexpr int kMaxAdapters = 10;
constexpr int kMaxModes = 150;
constexpr int kMaxLightsPerKind = 32;
constexpr int kRenderTargetStackSize = 5;

struct AdapterRecord {
  char description[512] = {};
  char deviceType[4] = "HAL";
  uint32_t vertexShaderVersion = 0;  // major << 8 | minor
  uint32_t maxTextureWidth = 0;
  DisplayModeEntry modes[kMaxModes];
  int modeCount = 0;
  bool multisample[16] = {};  // types 0, 2, 3, ..., 16
  bool depthD16 = false, depthD24X8 = false, depthD32 = false;
};

// What the enumeration learns about one display (from the platform, or given
// by a test).
struct DisplayFacts {
  std::string description;
  struct Mode {
    uint32_t width, height, bitsPerPixel;
  };
  std::vector<Mode> modes;
  uint32_t desktopWidth = 0, desktopHeight = 0;
};

enum class DeviceType { kHal, kRef };

class RenderDevice {
 public:
  RenderDevice();
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // [Video settings]
  uint32_t Width = 0, Height = 0;
  uint32_t BackBufferFormat = kFmtUnknown, DepthFormat = kFmtUnknown;
  uint32_t MultiSampleType = 0;
  uint32_t Windowed = 0;
  uint8_t BitCount = 32;
  int32_t Brightness = 100;

  // [Start-up and settings]
  GpuResult Initialize();
  GpuResult EnumerateAdapters();
  GpuResult EnumerateAdapters(const std::vector<DisplayFacts>& displays);
  void LoadVideoSettings();
  void WriteDefaultVideoSettings();
  void SaveVideoSettings();
  void SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t multiSampleType);
  // 0 on success, 2 when no device could be made.
  int CreateDevice(WindowHandle window);
  void ApplyBrightness();
  void RestoreGammaAndRelease();
  // Presentation waits for vertical retrace unless this is turned off (before CreateDevice).
  void SetWaitForVerticalRetrace(bool wait) { waitForRetrace_ = wait; }

  int AdapterCount() const { return adapterCount_; }
  const AdapterRecord& Adapter(int i) const { return adapters_[i]; }
  int ChosenAdapter() const { return chosenAdapter_; }
  DeviceType ChosenDeviceType() const { return deviceType_; }
  const DisplayModeEntry& DesktopMode() const { return desktopMode_; }
  bool HasDevice() const { return device_ != nullptr; }
  // The platform device, for code that sets states and draws directly.
  GpuDevice* Device() const { return device_.get(); }

  // [Programs of the caller] Effects draw with their own GLSL programs (see
  // GpuDevice::CreateProgram); without a device every call fails or does nothing.
  GpuResult CreateProgram(const std::string& vertexText, const std::string& fragmentText, uint32_t& program,
                          std::string& log);
  void DeleteProgram(uint32_t program);
  GpuResult SetProgram(uint32_t program);  // 0: the fixed-function pipeline again
  int32_t UniformLocation(uint32_t program, const char* name) const;
  GpuResult SetUniformFloats(int32_t location, uint32_t components, uint32_t count, const float* values);
  GpuResult SetUniformMatrices(int32_t location, uint32_t count, const float* values);
  GpuResult SetUniformInts(int32_t location, uint32_t count, const int32_t* values);
  GpuResult SetSamplerStage(int32_t location, uint32_t stage);

  // [Per-frame wrappers]
  GpuResult SetRenderState(uint32_t state, uint32_t value);
  GpuResult GetRenderState(uint32_t state, uint32_t* value);
  GpuResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  GpuResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  GpuResult Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
  GpuResult BeginScene();
  GpuResult EndScene();
  GpuResult DrawPrimitive(uint32_t type, uint32_t start, uint32_t count);
  GpuResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                 uint32_t primitiveCount);
  GpuResult SetTexture(uint32_t stage, GpuTexture* texture);
  GpuResult SetIndices(GpuIndexBuffer* buffer);
  GpuResult LightEnable(uint32_t index, bool enable);
  GpuResult TestCooperativeLevel();
  GpuViewport GetViewport();
  GpuResult SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  GpuResult SetStream(uint32_t stream, GpuVertexBuffer* buffer, uint32_t fvf, uint32_t stride);
  GpuResult Present();
  GpuResult FlipToGdiSurface();
  int PresentParity() const { return presentParity_; }
  // The first texture stage back to the program's default, texture x diffuse
  // for colour and alpha: what a draw that changed stage 0 leaves behind.
  void ResetFirstStage();
  // Only its alpha half, for draws that changed nothing else.
  void ResetFirstStageAlpha();

  // [Resources] kinds: 0 2D texture, 1 cube, 2 volume, 3 render-target
  // texture, 5 surface, 6 vertex or index buffer, 7 cube render target.
  GpuResult CreateTexture(GpuTexture** out, uint32_t width, uint32_t height, int kind, uint32_t format);
  GpuResult CreateDepthSurface(GpuSurface** out, uint32_t width, uint32_t height);
  void ReleaseTexture(GpuTexture*& texture);
  void ReleaseSurface(GpuSurface*& surface);
  GpuSurface* GetSurface(GpuTexture* texture, uint32_t index, int kind);  // a new reference, or null
  bool LockRect(GpuTexture* texture, uint32_t level, int kind, int& pitch, void*& bits);
  void UnlockRect(GpuTexture* texture, uint32_t level, int kind);
  GpuResult StretchCopy(GpuTexture* source, int sourceKind, GpuTexture* dest, int destKind);
  GpuResult CopyBackBuffer(GpuTexture* dest, int destKind);
  // Only the source rectangle of the back buffer, stretched over all of dest
  // (a surface the caller keeps, so nothing is allocated per copy).
  GpuResult CopyBackBuffer(GpuSurface* dest, const GpuRect& sourceRect);
  GpuResult SetRenderTarget(GpuSurface* colour, GpuSurface* depth);
  GpuSurface* GetRenderTarget();   // adds a reference
  GpuSurface* GetDepthSurface();   // adds a reference
  // Calls fill(out ARGB floats, texture coordinate, texel size, data) for every texel of level 0.
  using FillFunction = void (*)(float out[4], const float coord[2], const float texelSize[2], void* data);
  GpuResult FillTexture(GpuTexture* texture, FillFunction fill, void* data);
  GpuResult CreateVertexBuffer(GpuVertexBuffer** out, uint32_t count, uint32_t stride, uint32_t fvf);
  GpuResult CreateIndexBuffer(GpuIndexBuffer** out, uint32_t count);
  void* LockBuffer(GpuVertexBuffer* buffer);
  void UnlockBuffer(GpuVertexBuffer* buffer);
  GpuResult FillBuffer(GpuVertexBuffer* buffer, const void* bytes, uint32_t size);
  GpuResult FillBuffer(GpuIndexBuffer* buffer, const void* bytes, uint32_t size);
  void ReleaseBuffer(GpuVertexBuffer*& buffer);
  void ReleaseBuffer(GpuIndexBuffer*& buffer);

  // [Transforms]
  void SetWorld(const Float4x4& m);
  void SetView(const Float4x4& m);
  void SetProjection(const Float4x4& m);
  void SetPerspective(float fovDegrees, float nearZ, float farZ);
  void LookAt(const Float3& eye, const Float3& at, const Float3& up);
  const Float4x4& GetWorld() const { return world_; }
  const Float4x4& GetView() const { return view_; }
  const Float4x4& GetViewInverse() const { return viewInverse_; }
  const Float4x4& GetProjection() const { return projection_; }
  const Float4x4& GetWorldViewProj() const;
  void GetCamera(Float3& eye, Float3& at, Float3& up) const { eye = eye_, at = at_, up = up_; }
  const float* FrustumPlane(int i) const { return planes_[i]; }
  bool IsBoxVisible(const Float3 corners[8]) const;
  bool SupportsVertexShader(uint32_t major, uint32_t minor) const;
  uint32_t GetMaxTextureWidth() const;
  // Compressed formats are refused on a software renderer unless this is set
  // (tests set it to exercise the compressed path on Mesa's llvmpipe).
  bool CheckTextureFormat(uint32_t adapterFormat, uint32_t format) const;
  bool compressOnSoftwareRenderer = false;

  // [Lights] (emptied by every Present)
  void SetAmbient(const LightRecord& record);
  void AddDirectionalLight(const LightRecord& record);
  void AddPointLight(const LightRecord& record);
  LightRecord GetAmbient() const;
  int GetPointLightCount() const;
  const LightRecord& GetPointLight(int i) const { return pointLights_[i]; }
  int GetDirectionalLightCount() const;
  LightRecord GetDirectionalLight(int i) const;

  // [Point sprites]
  // The widest point the device draws, in pixels: 0 without a device or
  // when a test turned points off (pointSpritesOff) to see the path without.
  float MaxPointSize() const { return device_ != nullptr && !pointSpritesOff ? device_->MaxPointSize() : 0; }
  bool pointSpritesOff = false;

  // [Occlusion queries]
  // Whether queries count pixels: a created device that has them, unless a
  // test turned them off (occlusionQueriesOff) to see the path without them.
  bool SupportsOcclusionQueries() const { return device_ != nullptr && !occlusionQueriesOff; }
  bool occlusionQueriesOff = false;
  int CreateOcclusionQuery();
  void ReleaseQuery(int index);  // the slot stays, without a query
  void BeginQuery(int index);
  void EndQuery(int index);
  uint32_t GetQueryResult(int index);
  void RecreateQueries();

  // [Render-target stack]
  void PushRenderTarget();
  int PopRenderTarget();
  int RenderTargetDepth() const { return stackTop_ + 1; }

  // [Screen helpers]
  float GetAspect() const;
  void ToScreenUnits(float& x, float& y) const;
  // The primary display as a packed 24-bit device-independent bitmap
  // (info header and bottom-up rows); empty when it cannot be read.
  bool CaptureDesktop(std::vector<uint8_t>& dib) const;

  // [Editor helpers]
  void DrawHelperSphere(float x, float y, float z, float scale, uint32_t colour);
  void DrawRotationCircle(const Float3& centre, float radius, int axis, uint32_t colourFront, uint32_t colourBack,
                          bool highlight);
  // The band of the helper sphere between two angles measured from its
  // local -Y (0) to +Y (180), turned by rotation: an emitter's cone of
  // polar angles a..b about +Y is the band 180 - b .. 180 - a.
  void DrawAngleHelper(const Float3& position, float scale, uint32_t colour, float minAngle, float maxAngle,
                       const Float4x4& rotation = kIdentity4x4);

  // [Errors and brightness]
  static const char* ErrorMessage(GpuResult code);
  // Logs the message, shows it in an "Error!" box and returns code.
  static GpuResult ShowError(GpuResult code);
  static void BrightnessRamp(int brightness, GpuGammaRamp& ramp);

 private:
  void UpdateFrustum();
  GpuResult TryCreate(WindowHandle window, const GpuPresentParams& params);
  void CreateHelperGeometry();
  void DrawSphereBands(const Float3& position, float scale, uint32_t colour, float minLatitude, float maxLatitude,
                       const Float4x4& rotation = kIdentity4x4);

  AdapterRecord adapters_[kMaxAdapters];
  int adapterCount_ = 0;
  int chosenAdapter_ = 0;
  DeviceType deviceType_ = DeviceType::kHal;
  DisplayModeEntry desktopMode_;
  std::unique_ptr<GpuDevice> device_;
  bool waitForRetrace_ = true;
  int presentParity_ = 0;

  Float4x4 world_ = kIdentity4x4, view_ = kIdentity4x4, viewInverse_ = kIdentity4x4,
           projection_ = kIdentity4x4, viewProj_ = kIdentity4x4;
  // World x View x Projection, formed when asked for: the world matrix
  // changes for nearly every draw, the product is read far less often.
  mutable Float4x4 worldViewProj_ = kIdentity4x4;
  mutable bool worldViewProjDirty_ = false;
  float planes_[6][4] = {};
  Float3 eye_, at_, up_;

  LightRecord ambient_;
  LightRecord directionalLights_[kMaxLightsPerKind];
  LightRecord pointLights_[kMaxLightsPerKind];
  int directionalCount_ = 0, pointCount_ = 0;
  bool noLightsThisFrame_ = true;

  std::vector<GpuQuery*> queries_;

  struct TargetSlot {
    GpuSurface* colour = nullptr;
    GpuSurface* depth = nullptr;
  };
  TargetSlot stack_[kRenderTargetStackSize];
  int stackTop_ = -1;

  GpuVertexBuffer* sphereBuffer_ = nullptr;
  static constexpr uint32_t kSphereTriangles = 180;
};
