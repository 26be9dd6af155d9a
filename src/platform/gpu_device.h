// The render device of the platform layer: fixed-function style operations
// (render, texture-stage and sampler states, transforms, lights, flexible
// vertex formats, vertex and 16/32-bit index buffers, textures and render
// targets, depth surfaces, stretch copies, occlusion queries, gamma, clear and
// present) implemented on OpenGL 3.3 core. The fixed-function pipeline is
// emulated by shader programs generated from the state and cached by it.
//
// Frames are drawn into an off-screen back buffer of the device's size; Present
// scales it to the window (with the brightness curve where the system refuses
// a gamma ramp). All images are kept with the top row first, as the callers
// think of them.
//
// Resources are reference counted: creation hands out one reference,
// Release() drops it, and objects that keep another (a bound render target, a
// surface of a texture) hold their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu_types.h"
#include "platform/window_messages.h"

class GpuDevice;

class GpuResource {
 public:
  GpuResource(const GpuResource&) = delete;
  GpuResource& operator=(const GpuResource&) = delete;
  void AddRef() { ++refs_; }
  // Drops one reference; the object is deleted at zero. Returns what is left.
  uint32_t Release();
  GpuResourceKind Kind() const { return kind_; }

 protected:
  GpuResource(GpuDevice* device, GpuResourceKind kind) : device_(device), kind_(kind) {}
  virtual ~GpuResource() = default;
  GpuDevice* device_;

 private:
  GpuResourceKind kind_;
  uint32_t refs_ = 1;
};

class GpuTexture;

// A 2D image: a level (or cube face level) of a texture, the back buffer, or a
// stand-alone depth or colour surface.
class GpuSurface : public GpuResource {
 public:
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Format() const { return format_; }
  uint32_t Samples() const { return samples_; }
  // Lockable for surfaces of textures only.
  GpuResult LockRect(GpuLockedRect& out, uint32_t flags);
  GpuResult UnlockRect();

 private:
  friend class GpuDevice;
  friend class GpuTexture;
  friend struct GpuGlAccess;
  GpuSurface(GpuDevice* device) : GpuResource(device, GpuResourceKind::kSurface) {}
  ~GpuSurface() override;
  uint32_t width_ = 0, height_ = 0, format_ = 0, samples_ = 0;
  GpuTexture* texture_ = nullptr;  // owner texture (holds a reference), or null
  uint32_t level_ = 0, face_ = 0;
  uint32_t renderbuffer_ = 0;      // stand-alone surfaces
};

class GpuTexture : public GpuResource {
 public:
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Depth() const { return depth_; }
  uint32_t Format() const { return format_; }
  uint32_t Levels() const { return levels_; }
  uint32_t Usage() const { return usage_; }
  // face: 0 for 2D and volume textures.
  GpuResult LockRect(uint32_t level, GpuLockedRect& out, uint32_t flags, uint32_t face = 0);
  GpuResult UnlockRect(uint32_t level, uint32_t face = 0);
  // Volume textures: row pitch in out.pitch, slice pitch in slicePitch.
  GpuResult LockBox(uint32_t level, GpuLockedRect& out, int& slicePitch, uint32_t flags);
  GpuResult UnlockBox(uint32_t level);
  // A new reference to the surface of a level (and cube face).
  GpuResult GetSurfaceLevel(uint32_t level, GpuSurface** out, uint32_t face = 0);
  // Builds the lower levels from level 0.
  void GenerateMipmaps();
  uint32_t GlName() const { return name_; }

 private:
  friend class GpuDevice;
  friend class GpuSurface;
  friend struct GpuGlAccess;
  GpuTexture(GpuDevice* device, GpuResourceKind kind) : GpuResource(device, kind) {}
  ~GpuTexture() override;
  struct LockState {
    std::vector<uint8_t> bytes;
    bool locked = false;
  };
  LockState& Shadow(uint32_t level, uint32_t face);
  void Upload(uint32_t level, uint32_t face, const uint8_t* bytes);
  uint32_t width_ = 0, height_ = 0, depth_ = 1, format_ = 0, levels_ = 1, usage_ = 0;
  uint32_t name_ = 0;
  uint32_t target_ = 0;  // the GL texture target
  std::vector<LockState> shadows_;  // per face and level, made on first lock
};

class GpuVertexBuffer : public GpuResource {
 public:
  uint32_t Size() const { return size_; }
  uint32_t Fvf() const { return fvf_; }
  GpuResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
  GpuResult Unlock();

 private:
  friend class GpuDevice;
  GpuVertexBuffer(GpuDevice* device) : GpuResource(device, GpuResourceKind::kVertexBuffer) {}
  ~GpuVertexBuffer() override;
  uint32_t size_ = 0, fvf_ = 0, usage_ = 0, name_ = 0;
  std::vector<uint8_t> shadow_;
  uint32_t lockOffset_ = 0, lockSize_ = 0;
  bool locked_ = false, discard_ = false;
};

class GpuIndexBuffer : public GpuResource {
 public:
  uint32_t Size() const { return size_; }
  uint32_t Format() const { return format_; }
  GpuResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
  GpuResult Unlock();

 private:
  friend class GpuDevice;
  GpuIndexBuffer(GpuDevice* device) : GpuResource(device, GpuResourceKind::kIndexBuffer) {}
  ~GpuIndexBuffer() override;
  uint32_t size_ = 0, format_ = kFmtIndex16, usage_ = 0, name_ = 0;
  std::vector<uint8_t> shadow_;
  uint32_t lockOffset_ = 0, lockSize_ = 0;
  bool locked_ = false, discard_ = false;
};

class GpuQuery : public GpuResource {
 public:
  GpuResult Issue(uint32_t flags);
  // Fills a 32-bit pixel count; kGpuFalse while the result is not there yet.
  GpuResult GetData(void* out, uint32_t size, bool flush);

 private:
  friend class GpuDevice;
  GpuQuery(GpuDevice* device) : GpuResource(device, GpuResourceKind::kQuery) {}
  ~GpuQuery() override;
  uint32_t name_ = 0;
  bool issued_ = false;
};

class GpuVertexDeclaration {
 public:
  explicit GpuVertexDeclaration(const GpuVertexElement* elements);
  const std::vector<GpuVertexElement>& Elements() const { return elements_; }

 private:
  std::vector<GpuVertexElement> elements_;
};

struct GpuPresentParams {
  uint32_t backBufferWidth = 1024;
  uint32_t backBufferHeight = 768;
  uint32_t backBufferFormat = kFmtX8R8G8B8;
  uint32_t multiSampleType = 0;  // 0 = none, else the sample count
  bool autoDepthStencil = true;
  uint32_t depthStencilFormat = kFmtD24S8;
  bool waitForVerticalRetrace = true;
};

class GpuDevice {
 public:
  // Creates a GL 3.3 core context on the window (made with the device flag);
  // null on failure.
  static std::unique_ptr<GpuDevice> Create(WindowHandle window, const GpuPresentParams& params);
  // The largest multisample count the GL of this machine offers (needs no
  // window; 0 when no context can be made).
  static uint32_t MaxSamples();
  ~GpuDevice();
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  const GpuPresentParams& PresentParams() const;
  // The widest point a vertex program may ask for, in pixels.
  float MaxPointSize() const;

  // States.
  GpuResult SetRenderState(uint32_t state, uint32_t value);
  GpuResult GetRenderState(uint32_t state, uint32_t* value) const;
  GpuResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  GpuResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
  GpuResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  GpuResult GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;
  GpuResult SetTransform(uint32_t type, const float matrix[16]);
  GpuResult GetTransform(uint32_t type, float matrix[16]) const;
  GpuResult SetMaterial(const GpuMaterial& material);
  GpuResult SetLight(uint32_t index, const GpuLight& light);
  GpuResult LightEnable(uint32_t index, bool enable);
  GpuResult SetViewport(const GpuViewport& viewport);
  GpuResult GetViewport(GpuViewport& viewport) const;
  GpuResult SetScissorRect(const GpuRect& rect);

  // Frame.
  GpuResult Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil);
  GpuResult BeginScene();
  GpuResult EndScene();
  GpuResult Present();
  GpuResult TestCooperativeLevel() const;
  // The gamma ramp of the window's display, or the curve Present applies
  // itself where the system refuses ramps (HardwareGamma() false).
  GpuResult SetGammaRamp(const GpuGammaRamp& ramp);
  void GetGammaRamp(GpuGammaRamp& ramp) const;
  bool HardwareGamma() const;

  // Vertex input and drawing.
  GpuResult SetFVF(uint32_t fvf);
  GpuResult SetVertexDeclaration(const GpuVertexDeclaration* declaration);
  GpuResult SetStreamSource(uint32_t stream, GpuVertexBuffer* buffer, uint32_t offset, uint32_t stride);
  GpuResult SetIndices(GpuIndexBuffer* buffer);
  GpuResult DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
  GpuResult DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                 uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);
  GpuResult DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
  GpuResult DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t primitiveCount, const void* indices, uint32_t indexFormat,
                                   const void* vertices, uint32_t stride);

  // Resources.
  GpuResult CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, GpuVertexBuffer** out);
  GpuResult CreateIndexBuffer(uint32_t size, uint32_t usage, uint32_t format, GpuIndexBuffer** out);
  // levels 0: a full chain. usage kUsageRenderTarget makes a render target.
  GpuResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          uint32_t format, GpuTexture** out);
  GpuResult CreateCubeTexture(uint32_t size, uint32_t levels, uint32_t usage, uint32_t format,
                              GpuTexture** out);
  GpuResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                uint32_t usage, uint32_t format, GpuTexture** out);
  GpuResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                      uint32_t multiSampleType, GpuSurface** out);
  GpuResult CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format,
                               uint32_t multiSampleType, GpuSurface** out);
  GpuResult CreateQuery(uint32_t type, GpuQuery** out);
  GpuResult SetTexture(uint32_t stage, GpuTexture* texture);
  GpuTexture* GetTexture(uint32_t stage) const;

  // Render targets (each getter adds a reference).
  GpuResult SetRenderTarget(uint32_t index, GpuSurface* surface);
  GpuResult GetRenderTarget(uint32_t index, GpuSurface** out);
  GpuResult SetDepthStencilSurface(GpuSurface* surface);
  GpuResult GetDepthStencilSurface(GpuSurface** out);
  GpuResult GetBackBuffer(GpuSurface** out);
  // Copies (and scales) between colour surfaces; null rectangles mean whole surfaces.
  GpuResult StretchRect(GpuSurface* source, const GpuRect* sourceRect, GpuSurface* dest,
                        const GpuRect* destRect, uint32_t filter);
  // Reads a colour surface as 0xAARRGGBB pixels, top row first.
  GpuResult ReadSurface(GpuSurface* surface, std::vector<uint32_t>& pixels);

  // The image Present last showed, at back-buffer size with the software
  // brightness curve applied, as 0xAARRGGBB pixels, top row first.
  bool ReadPresentedFrame(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);

  // Programs of the caller's own (effects), drawn with instead of the
  // generated fixed-function program while one is set. The texts are GLSL
  // 3.30 vertex and fragment programs; the vertex program's clip position is
  // taken as the other draws take theirs (y up, depth 0..w) and turned to
  // the device's image orientation. Handles stay valid until DeleteProgram
  // or the device's end. On failure *log gets the driver's messages.
  GpuResult CreateProgram(const char* vertexText, const char* fragmentText, uint32_t* out, std::string* log);
  void DeleteProgram(uint32_t program);
  // 0 goes back to the fixed-function pipeline.
  GpuResult SetProgram(uint32_t program);
  uint32_t CurrentProgram() const;
  // -1 when the program has no active uniform of that name.
  int32_t UniformLocation(uint32_t program, const char* name) const;
  // Uniforms of the current program: count elements of float, vec2..vec4
  // (components 1..4), mat4 (taken as GLSL stores them) or int/bool; a
  // location of -1 is ignored. kGpuInvalidCall without a current program.
  GpuResult SetUniformFloats(int32_t location, uint32_t components, uint32_t count, const float* values);
  GpuResult SetUniformMatrices(int32_t location, uint32_t count, const float* values);
  GpuResult SetUniformInts(int32_t location, uint32_t count, const int32_t* values);
  // Makes a sampler uniform of the current program read texture stage stage.
  GpuResult SetSamplerStage(int32_t location, uint32_t stage);

  // The largest texture edge the GL takes.
  uint32_t MaxTextureSize() const;
  // True when the GL draws on the CPU (Mesa's llvmpipe, softpipe or swrast).
  // Such a renderer decompresses S3TC blocks on every texture read, so
  // compressed textures cost it far more than they save.
  bool IsSoftwareRenderer() const;
  // Counters for tests and benchmarks.
  uint32_t ProgramCount() const;

  struct State;

 private:
  GpuDevice();
  void ApplyFixedGlState();
  void ApplyViewportAndScissor();
  void BindTargets();
  void UpdateProgram();
  void BindSamplers();
  void UploadUniforms();
  void SetupVertexInput(const uint8_t* userVertices, uint32_t userStride);
  bool PrepareDraw();
  friend class GpuTexture;
  friend class GpuSurface;
  friend class GpuVertexBuffer;
  friend class GpuIndexBuffer;
  friend class GpuQuery;
  std::unique_ptr<State> s_;
};

// Bytes of one pixel (0 for block-compressed formats).
uint32_t GpuFormatBytes(uint32_t format);
bool GpuFormatIsCompressed(uint32_t format);
// Row pitch of a level's image in the caller-visible layout.
uint32_t GpuFormatPitch(uint32_t format, uint32_t width);
uint32_t GpuFormatImageSize(uint32_t format, uint32_t width, uint32_t height);
