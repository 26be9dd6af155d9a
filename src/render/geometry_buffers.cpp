// Geometry buffers: format registration, declaration sharing, slots and
// handles, locking, selection, and the screen-quad writers.
//
// [SECTION] Formats   [SECTION] Quad writers   [SECTION] Slots   [SECTION] Quads in slots
#include "render/geometry_buffers.h"

#include <cmath>
#include <cstring>

namespace {

// [SECTION] Formats

struct FormatSpec {
  // The FVF code this format reports; Select passes it through EffectiveFvf, which may cut its
  // texture sets.
  uint32_t fvf;
  uint32_t stride;
  GpuVertexElement elements[kMaxFormatElements];
  // Number of used entries in elements. RegisterFormats writes the kDeclEnd terminator after them,
  // so the terminator is not counted here.
  int count;
};

constexpr uint8_t kColorType = kDeclColor;
// Indexed by VertexFormatId, so the entries must stay in FormatLit, FormatParticle, FormatSkinned,
// FormatScreen order. RegisterFormats copies them into formats_ by that index.
const FormatSpec kFormats[kVertexFormatCount] = {
    // FormatLit: position, normal, colour, one texture set.
    {0x152, 36,
     {{0, 0, kDeclFloat3, 0, kUsagePosition, 0}, {0, 12, kDeclFloat3, 0, kUsageNormal, 0},
      {0, 24, kColorType, 0, kUsageColor, 0}, {0, 28, kDeclFloat2, 0, kUsageTexCoord, 0}},
     4},
    // FormatParticle: as lit, plus texture sets 1 and 2 (the last lies past the stride).
    {0x352, 44,
     {{0, 0, kDeclFloat3, 0, kUsagePosition, 0}, {0, 12, kDeclFloat3, 0, kUsageNormal, 0},
      {0, 24, kColorType, 0, kUsageColor, 0}, {0, 28, kDeclFloat2, 0, kUsageTexCoord, 0},
      {0, 36, kDeclFloat2, 0, kUsageTexCoord, 1}, {0, 44, kDeclFloat3, 0, kUsageTexCoord, 2}},
     6},
    // FormatSkinned: the element list as the model code declares it; the FVF
    // code (position, 4 weights, UBYTE4 indices, normal, colour, 2 sets) rules.
    {0x125E, 64,
     {{0, 0, kDeclFloat3, 0, kUsagePosition, 0}, {0, 12, kColorType, 0, kUsageColor, 0},
      {0, 16, kDeclUByte4, 0, kUsageColor, 1}, {0, 20, kDeclFloat3, 0, kUsageNormal, 0},
      {0, 32, kDeclFloat2, 0, kUsageTexCoord, 0}, {0, 40, kDeclFloat2, 0, kUsageTexCoord, 1},
      {0, 48, kDeclFloat4, 0, kUsageTexCoord, 2}},
     7},
    // FormatScreen: pre-transformed position, colour, one texture set.
    {0x144, 28,
     {{0, 0, kDeclFloat4, 0, kUsagePositionT, 0}, {0, 16, kColorType, 0, kUsageColor, 0},
      {0, 20, kDeclFloat2, 0, kUsageTexCoord, 0}},
     3},
};

// Every field takes part, so two lists that differ only in a usage index get two separate
// declarations.
bool SameElement(const GpuVertexElement& a, const GpuVertexElement& b) {
  return a.stream == b.stream && a.offset == b.offset && a.type == b.type && a.method == b.method &&
         a.usage == b.usage && a.usageIndex == b.usageIndex;
}

// Elements are compared only up to elementCount; the kDeclEnd terminator after them is not looked
// at.
bool SameFormat(const VertexFormat& a, const VertexFormat& b) {
  if (a.fvf != b.fvf || a.stride != b.stride || a.elementCount != b.elementCount) return false;
  for (int i = 0; i < a.elementCount; ++i)
    if (!SameElement(a.elements[i], b.elements[i])) return false;
  return true;
}

// [SECTION] Quad writers

ScreenVertex Vertex(const GpuViewport& vp, float fx, float fy, float z, uint32_t colour, float u, float v) {
  // Maps viewport fractions to pixels: with vp.x 0, width 800 and fx 0.25, x is 200. rhw is fixed
  // at 1.
  return {float(vp.x) + fx * float(vp.width), float(vp.y) + fy * float(vp.height), z, 1.f, colour, u, v};
}

}  // namespace

void WriteQuad(ScreenVertex out[4], const GpuViewport& vp, float x, float y, float w, float h, uint32_t colour,
               float u0, float v0, float u1, float v1, float z) {
  // The gradient writer with the same colour at all four corners.
  WriteGradientQuad(out, vp, x, y, w, h, colour, colour, colour, colour, u0, v0, u1, v1, z);
}

void WriteGradientQuad(ScreenVertex out[4], const GpuViewport& vp, float x, float y, float w, float h,
                       uint32_t colourTopLeft, uint32_t colourTopRight, uint32_t colourBottomLeft,
                       uint32_t colourBottomRight, float u0, float v0, float u1, float v1, float z) {
  // The order bottom-left, top-left, bottom-right, top-right makes a strip of two triangles. v1
  // goes with the bottom edge y + h and v0 with the top edge y.
  out[0] = Vertex(vp, x, y + h, z, colourBottomLeft, u0, v1);
  out[1] = Vertex(vp, x, y, z, colourTopLeft, u0, v0);
  out[2] = Vertex(vp, x + w, y + h, z, colourBottomRight, u1, v1);
  out[3] = Vertex(vp, x + w, y, z, colourTopRight, u1, v0);
}

void WriteRotatedQuad(ScreenVertex out[4], const GpuViewport& vp, float angle, float cx, float cy, float w, float h,
                      uint32_t colour, float u0, float v0, float u1, float v1, float z) {
  // Converts degrees to radians. Width is stretched by 4/3 so the turn happens in square units,
  // and 0.375 (half of 3/4) shrinks x back. At angle 0, a is w·4/3, b and d are 0 and c is h, so
  // out[0] lands at (cx - w/2, cy + h/2): the corner of an unturned w by h quad centred on (cx,
  // cy).
  float t = angle * 0.017453292f;
  float a = std::cos(t) * (w * 1.3333334f);
  float b = std::sin(t) * h;
  float c = std::cos(t) * h;
  float d = std::sin(t) * (w * 1.3333334f);
  out[0] = Vertex(vp, cx + (-a - b) * 0.375f, cy + (c - d) * 0.5f, z, colour, u0, v1);
  out[1] = Vertex(vp, cx + (b - a) * 0.375f, cy + (-c - d) * 0.5f, z, colour, u0, v0);
  out[2] = Vertex(vp, cx + (a - b) * 0.375f, cy + (d + c) * 0.5f, z, colour, u1, v1);
  out[3] = Vertex(vp, cx + (a + b) * 0.375f, cy + (d - c) * 0.5f, z, colour, u1, v0);
}

// Triangles 0-1-2 and 2-1-5 repeat the strip's shared edge in the order a strip winds its second
// triangle, so both triangles face the same way as in the four-vertex writers.
void WriteListQuad(ScreenVertex out[6], const GpuViewport& vp, float x, float y, float w, float h, uint32_t colour,
                   float u0, float v0, float u1, float v1, float z) {
  out[0] = Vertex(vp, x, y + h, z, colour, u0, v1);
  out[1] = Vertex(vp, x, y, z, colour, u0, v0);
  out[2] = Vertex(vp, x + w, y + h, z, colour, u1, v1);
  out[3] = out[2];
  out[4] = out[1];
  out[5] = Vertex(vp, x + w, y, z, colour, u1, v0);
}

// [SECTION] Slots

GeometryBuffers::~GeometryBuffers() {
  // Slots are never removed, so every buffer still held by a slot is released here.
  for (VertexSlot& s : vertexSlots_) device_.ReleaseBuffer(s.buffer);
  for (IndexSlot& s : indexSlots_) device_.ReleaseBuffer(s.buffer);
}

// Adds up the byte size of each field the code names, then adds each texture set in turn. Only the
// sets whose end falls within the stride are kept.
uint32_t GeometryBuffers::EffectiveFvf(const VertexFormat& format) {
  uint32_t fvf = format.fvf;
  uint32_t size = 0;
  switch (fvf & kFvfPositionMask) {
    case kFvfXyz: size = 12; break;
    case kFvfXyzRhw: size = 16; break;
    case kFvfXyzw: size = 16; break;
    default:
      // Blend-weight position codes: each step of two past kFvfXyzRhw adds one 4-byte weight to
      // the 12-byte position. Any other position code adds nothing.
      if ((fvf & kFvfPositionMask) >= kFvfXyzB1 && (fvf & kFvfPositionMask) <= kFvfXyzB5)
        size = 12 + 4 * (((fvf & kFvfPositionMask) - kFvfXyzRhw) / 2);  // 1 to 5 blend weights
  }
  if (fvf & kFvfNormal) size += 12;
  if (fvf & kFvfPSize) size += 4;
  if (fvf & kFvfDiffuse) size += 4;
  if (fvf & kFvfSpecular) size += 4;
  uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  uint32_t fitting = 0;
  for (uint32_t i = 0; i < sets; ++i) {
    // Set i has a 2-bit size code at bit 16 + 2*i, which selects 8, 12, 16 or 4 bytes.
    static const uint32_t kSetBytes[4] = {8, 12, 16, 4};
    size += kSetBytes[(fvf >> (16 + 2 * i)) & 3];
    // Example: with 28 bytes before the sets, a stride of 44 and sets of 8, 8 and 12 bytes, size
    // runs 36, 44, 56. The third set breaks the loop and fitting stays 2.
    if (size > format.stride) break;
    fitting = i + 1;
  }
  // A set the stride does not hold would be read from the next vertex, and
  // for the last vertex from past the end of the buffer.
  return (fvf & ~uint32_t(kFvfTexCountMask)) | (fitting << kFvfTexCountShift);
}

GeometryBuffers::GeometryBuffers(RenderDevice& device) : device_(device) { RegisterFormats(); }

// Registering again rewrites formats_ from the same table. Declarations and slots built earlier
// are kept.
void GeometryBuffers::Initialize(WindowHandle owner) {
  owner_ = owner;
  currentIndices_ = -1;
  RegisterFormats();
}

// Also done at construction: a buffer asked for before Initialize (a tool
// loading models without a display) must find complete formats.
void GeometryBuffers::RegisterFormats() {
  for (int i = 0; i < kVertexFormatCount; ++i) {
    VertexFormat& f = formats_[i];
    f.fvf = kFormats[i].fvf;
    f.stride = kFormats[i].stride;
    f.elementCount = kFormats[i].count;
    for (int e = 0; e < f.elementCount; ++e) f.elements[e] = kFormats[i].elements[e];
    f.elements[f.elementCount] = kDeclEnd;
  }
}

// Declarations are shared by content. A matching entry returns its index; otherwise a copy with
// its own declaration object is appended. Slots keep the index, not a pointer, so growing
// declarations_ does not disturb them.
int GeometryBuffers::FindOrAddDeclaration(const VertexFormat& format) {
  for (size_t i = 0; i < declarations_.size(); ++i)
    if (SameFormat(declarations_[i], format)) return int(i);
  VertexFormat entry;
  entry.fvf = format.fvf;
  entry.stride = format.stride;
  entry.elementCount = format.elementCount;
  // Copies the whole array, the kDeclEnd terminator included, before the declaration object is
  // built from it.
  std::memcpy(entry.elements, format.elements, sizeof entry.elements);
  entry.declaration = std::make_unique<GpuVertexDeclaration>(entry.elements);
  declarations_.push_back(std::move(entry));
  return int(declarations_.size()) - 1;
}

void GeometryBuffers::CreateVertexBuffer(int& handle, VertexFormatId format, uint32_t vertexCount) {
  // An out-of-range format returns at once, leaving handle and the slots untouched.
  if (format < 0 || format >= kVertexFormatCount) return;
  if (handle < 0 || handle >= int(vertexSlots_.size())) {
    vertexSlots_.emplace_back();
    handle = int(vertexSlots_.size()) - 1;
  } else {
    device_.ReleaseBuffer(vertexSlots_[handle].buffer);
  }
  VertexSlot& slot = vertexSlots_[handle];
  const VertexFormat& f = formats_[format];
  // The declaration is assigned whether or not the buffer creation below succeeds, so
  // DeclarationOf answers for a slot without a buffer.
  slot.declaration = FindOrAddDeclaration(f);
  // Cleared first so a slot whose creation fails holds null rather than the released buffer.
  slot.buffer = nullptr;
  if (GpuFailed(device_.CreateVertexBuffer(&slot.buffer, vertexCount, f.stride, f.fvf))) slot.buffer = nullptr;
  slot.valid = true;
}

void GeometryBuffers::CreateIndexBuffer(int& handle, uint32_t indexCount) {
  if (handle < 0 || handle >= int(indexSlots_.size())) {
    indexSlots_.emplace_back();
    handle = int(indexSlots_.size()) - 1;
  } else {
    device_.ReleaseBuffer(indexSlots_[handle].buffer);
  }
  IndexSlot& slot = indexSlots_[handle];
  // Cleared first so a failed creation leaves null rather than the released buffer.
  slot.buffer = nullptr;
  if (GpuFailed(device_.CreateIndexBuffer(&slot.buffer, indexCount))) slot.buffer = nullptr;
  slot.valid = true;
}

GpuVertexBuffer* GeometryBuffers::VertexBuffer(int handle) const {
  return handle >= 0 && handle < int(vertexSlots_.size()) ? vertexSlots_[handle].buffer : nullptr;
}

GpuIndexBuffer* GeometryBuffers::IndexBuffer(int handle) const {
  return handle >= 0 && handle < int(indexSlots_.size()) ? indexSlots_[handle].buffer : nullptr;
}

int GeometryBuffers::DeclarationOf(int handle) const {
  return handle >= 0 && handle < int(vertexSlots_.size()) ? vertexSlots_[handle].declaration : -1;
}

void* GeometryBuffers::Lock(int handle) { return device_.LockBuffer(VertexBuffer(handle)); }

void GeometryBuffers::Unlock(int handle) { device_.UnlockBuffer(VertexBuffer(handle)); }

void* GeometryBuffers::LockIndices(int handle) {
  GpuIndexBuffer* buffer = IndexBuffer(handle);
  void* bits = nullptr;
  // Null for an unknown handle, a slot without a buffer, or a failed lock.
  if (buffer == nullptr || GpuFailed(buffer->Lock(0, 0, &bits, 0))) return nullptr;
  return bits;
}

void GeometryBuffers::UnlockIndices(int handle) {
  if (GpuIndexBuffer* buffer = IndexBuffer(handle)) buffer->Unlock();
}

void GeometryBuffers::Select(uint32_t stream, int handle) {
  GpuVertexBuffer* buffer = VertexBuffer(handle);
  // Nothing is set without a buffer or a device. A buffer only exists in a slot that went through
  // CreateVertexBuffer, which assigned its declaration index.
  if (buffer == nullptr || device_.Device() == nullptr) return;
  const VertexFormat& f = declarations_[vertexSlots_[handle].declaration];
  // The declaration goes first, then the stream with the FVF cut by EffectiveFvf.
  device_.Device()->SetVertexDeclaration(f.declaration.get());
  device_.SetStream(stream, buffer, EffectiveFvf(f), f.stride);
}

void GeometryBuffers::SetIndices(int handle) {
  device_.SetIndices(IndexBuffer(handle));
  // The handle is recorded even when it names no buffer; in that case null is what reaches the
  // device.
  currentIndices_ = handle;
}

// [SECTION] Quads in slots

ScreenVertex* GeometryBuffers::LockQuad(int handle, uint32_t vertices) {
  GpuVertexBuffer* buffer = VertexBuffer(handle);
  // Checked in bytes: four screen vertices need 112.
  if (buffer == nullptr || buffer->Size() < vertices * sizeof(ScreenVertex)) return nullptr;
  return static_cast<ScreenVertex*>(Lock(handle));
}

void GeometryBuffers::SetQuad(int handle, float x, float y, float w, float h, uint32_t colour, float u0, float v0,
                              float u1, float v1, float z) {
  ScreenVertex* v = LockQuad(handle, 4);
  if (v == nullptr) return;
  WriteQuad(v, device_.GetViewport(), x, y, w, h, colour, u0, v0, u1, v1, z);
  Unlock(handle);
}

void GeometryBuffers::SetGradientQuad(int handle, float x, float y, float w, float h, uint32_t colourTopLeft,
                                      uint32_t colourTopRight, uint32_t colourBottomLeft,
                                      uint32_t colourBottomRight, float u0, float v0, float u1, float v1, float z) {
  ScreenVertex* v = LockQuad(handle, 4);
  if (v == nullptr) return;
  WriteGradientQuad(v, device_.GetViewport(), x, y, w, h, colourTopLeft, colourTopRight, colourBottomLeft,
                    colourBottomRight, u0, v0, u1, v1, z);
  Unlock(handle);
}

void GeometryBuffers::SetRotatedQuad(int handle, float angle, float cx, float cy, float w, float h, uint32_t colour,
                                     float u0, float v0, float u1, float v1, float z) {
  ScreenVertex* v = LockQuad(handle, 4);
  if (v == nullptr) return;
  WriteRotatedQuad(v, device_.GetViewport(), angle, cx, cy, w, h, colour, u0, v0, u1, v1, z);
  Unlock(handle);
}

void GeometryBuffers::BeginQuads(int handle) {
  // Ends any open batch first so its buffer is unlocked. The count is reset even if this lock
  // fails, and then AddQuad writes nothing.
  EndQuads();
  batchQuads_ = 0;
  GpuVertexBuffer* buffer = VertexBuffer(handle);
  void* bits = Lock(handle);
  if (bits == nullptr) return;
  batchSlot_ = handle;
  // The viewport is captured once, so every quad of the batch is mapped against the same viewport.
  batchViewport_ = device_.GetViewport();
  batchWrite_ = static_cast<uint8_t*>(bits);
  batchEnd_ = batchWrite_ + buffer->Size();
}

void GeometryBuffers::AddQuad(float x, float y, float w, float h, uint32_t colour, float u0, float v0, float u1,
                              float v1, float z) {
  constexpr size_t kQuadBytes = 6 * sizeof(ScreenVertex);  // 168
  // Example: a 1000-byte buffer takes five quads (840 bytes). The sixth finds 160 bytes left and
  // is dropped without being counted.
  if (batchWrite_ == nullptr || size_t(batchEnd_ - batchWrite_) < kQuadBytes) return;
  ScreenVertex quad[6];
  WriteListQuad(quad, batchViewport_, x, y, w, h, colour, u0, v0, u1, v1, z);
  std::memcpy(batchWrite_, quad, kQuadBytes);
  batchWrite_ += kQuadBytes;
  ++batchQuads_;
}

void GeometryBuffers::EndQuads() {
  // A second call does nothing, since batchSlot_ is then -1. BatchQuadCount keeps its value until
  // the next BeginQuads.
  if (batchSlot_ >= 0) Unlock(batchSlot_);
  batchSlot_ = -1;
  batchWrite_ = batchEnd_ = nullptr;
}
