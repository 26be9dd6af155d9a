// GeometryBuffers: the one owner of the vertex and index buffers the scene
// types fill themselves, addressed by int handles; the four vertex formats
// with their element lists and shared declarations; writers of screen-space
// quads in the pre-transformed format. Depends on the RenderDevice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/render_device.h"

// The vertex formats of the system, in registration order.
enum VertexFormatId : int { FormatLit = 0, FormatParticle = 1, FormatSkinned = 2, FormatScreen = 3 };
constexpr int kVertexFormatCount = 4;
constexpr int kMaxFormatElements = 8;

struct VertexFormat {
  uint32_t fvf = 0;
  int elementCount = 0;
  GpuVertexElement elements[kMaxFormatElements + 1] = {};  // ends with kDeclEnd
  uint32_t stride = 0;
  std::unique_ptr<GpuVertexDeclaration> declaration;
};

// A lit vertex as FormatLit lays it out (36 bytes).
struct LitVertex {
  float x, y, z, nx, ny, nz;
  uint32_t colour;  // ARGB
  float u, v;
};
static_assert(sizeof(LitVertex) == 36);

// A pre-transformed screen vertex as FormatScreen lays it out (28 bytes).
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;  // ARGB
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// [SECTION] Quad writers: positions are fractions of the viewport.
void WriteQuad(ScreenVertex out[4], const GpuViewport& viewport, float x, float y, float w, float h,
               uint32_t colour, float u0, float v0, float u1, float v1, float z);
void WriteGradientQuad(ScreenVertex out[4], const GpuViewport& viewport, float x, float y, float w, float h,
                       uint32_t colourTopLeft, uint32_t colourTopRight, uint32_t colourBottomLeft,
                       uint32_t colourBottomRight, float u0, float v0, float u1, float v1, float z);
// Turned by angle degrees around (cx, cy); the factors assume a 4:3 view.
void WriteRotatedQuad(ScreenVertex out[4], const GpuViewport& viewport, float angle, float cx, float cy, float w,
                      float h, uint32_t colour, float u0, float v0, float u1, float v1, float z);
// Two triangles of a triangle list (six vertices).
void WriteListQuad(ScreenVertex out[6], const GpuViewport& viewport, float x, float y, float w, float h,
                   uint32_t colour, float u0, float v0, float u1, float v1, float z);

class GeometryBuffers {
 public:
  explicit GeometryBuffers(RenderDevice& device);
  ~GeometryBuffers();
  GeometryBuffers(const GeometryBuffers&) = delete;
  GeometryBuffers& operator=(const GeometryBuffers&) = delete;

  // Stores the owner, forgets the current index slot, registers the formats.
  void Initialize(WindowHandle owner);

  // A handle of -1 or outside the slots gets a new slot (its index written
  // back); a valid handle has its old buffer released and the slot reused.
  // A failed creation leaves the slot valid but without a buffer.
  void CreateVertexBuffer(int& handle, VertexFormatId format, uint32_t vertexCount);
  void CreateIndexBuffer(int& handle, uint32_t indexCount);

  void* Lock(int handle);  // null without a buffer
  void Unlock(int handle);
  void* LockIndices(int handle);
  void UnlockIndices(int handle);

  // Sets the slot's declaration, then its stream (FVF, buffer, offset 0, stride).
  void Select(uint32_t stream, int handle);
  void SetIndices(int handle);

  // Write the first four FormatScreen vertices of the slot (a strip of two
  // triangles). Nothing is written when the slot holds fewer than four.
  void SetQuad(int handle, float x, float y, float w, float h, uint32_t colour, float u0, float v0, float u1,
               float v1, float z);
  void SetGradientQuad(int handle, float x, float y, float w, float h, uint32_t colourTopLeft,
                       uint32_t colourTopRight, uint32_t colourBottomLeft, uint32_t colourBottomRight, float u0,
                       float v0, float u1, float v1, float z);
  void SetRotatedQuad(int handle, float angle, float cx, float cy, float w, float h, uint32_t colour, float u0,
                      float v0, float u1, float v1, float z);

  // A batch of quads, six vertices each. A quad that would run past the end
  // of the slot's buffer is dropped.
  void BeginQuads(int handle);
  void AddQuad(float x, float y, float w, float h, uint32_t colour, float u0, float v0, float u1, float v1,
               float z);
  void EndQuads();
  int BatchQuadCount() const { return batchQuads_; }

  // [Inspection]
  const VertexFormat& Format(VertexFormatId id) const { return formats_[id]; }
  int DeclarationCount() const { return int(declarations_.size()); }
  int DeclarationOf(int handle) const;  // index into the declaration list, -1 for none
  GpuVertexBuffer* VertexBuffer(int handle) const;
  GpuIndexBuffer* IndexBuffer(int handle) const;
  int VertexSlotCount() const { return int(vertexSlots_.size()); }
  int IndexSlotCount() const { return int(indexSlots_.size()); }
  int CurrentIndices() const { return currentIndices_; }
  // The FVF code given to the device for a format: its own code with the
  // texture sets cut to those that fit in the stride.
  static uint32_t EffectiveFvf(const VertexFormat& format);

 private:
  struct VertexSlot {
    int declaration = -1;
    GpuVertexBuffer* buffer = nullptr;
    bool valid = false;
  };
  struct IndexSlot {
    GpuIndexBuffer* buffer = nullptr;
    bool valid = false;
  };
  void RegisterFormats();
  int FindOrAddDeclaration(const VertexFormat& format);
  ScreenVertex* LockQuad(int handle, uint32_t vertices);

  RenderDevice& device_;
  WindowHandle owner_{};
  VertexFormat formats_[kVertexFormatCount];
  std::vector<VertexFormat> declarations_;
  std::vector<VertexSlot> vertexSlots_;
  std::vector<IndexSlot> indexSlots_;
  int currentIndices_ = -1;
  // Quad batch.
  int batchSlot_ = -1;
  GpuViewport batchViewport_;
  uint8_t* batchWrite_ = nullptr;
  uint8_t* batchEnd_ = nullptr;
  int batchQuads_ = 0;
};
