// Geometry buffers: the exact vertices of the quad writers, handles and slot
// reuse, shared declarations, the effective FVF codes, the quad batch's
// bounds, and quads drawn headless from a slot (pixels checked).
#include "../support/headless_device.h"
#include "render/geometry_buffers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "platform/window_system.h"

namespace {

// The expected screen position and texture coordinate of one vertex.
struct Corner {
  float x, y, u, v;
};

// Checks the first expected.size() vertices. Positions are compared within 1e-3 and texture
// coordinates exactly. Every vertex must also carry the same z and colour, and rhw 1.
void ExpectCorners(const ScreenVertex* v, const std::vector<Corner>& expected, uint32_t colour, float z) {
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(v[i].x, expected[i].x, 1e-3) << "vertex " << i;
    EXPECT_NEAR(v[i].y, expected[i].y, 1e-3) << "vertex " << i;
    EXPECT_EQ(v[i].u, expected[i].u) << "vertex " << i;
    EXPECT_EQ(v[i].v, expected[i].v) << "vertex " << i;
    EXPECT_EQ(v[i].z, z);
    EXPECT_EQ(v[i].rhw, 1.f);
    EXPECT_EQ(v[i].colour, colour);
  }
}

TEST(QuadWriters, FullViewportQuadOn800x600) {
  GpuViewport vp{0, 0, 800, 600};
  ScreenVertex v[4];
  WriteQuad(v, vp, 0, 0, 1, 1, 0xFF102030, 0, 0, 1, 1, 0);
  // Fractions 0..1 map onto 0..800 and 0..600. Vertices come in strip order: bottom-left,
  // top-left, bottom-right, top-right. Bottom corners have v = 1.
  ExpectCorners(v, {{0, 600, 0, 1}, {0, 0, 0, 0}, {800, 600, 1, 1}, {800, 0, 1, 0}}, 0xFF102030, 0);
}

TEST(QuadWriters, PositionsAreFractionsOfAnOffsetViewport) {
  GpuViewport vp{100, 50, 400, 200};
  ScreenVertex v[4];
  // The arguments are viewport, x, y, w, h, colour, u0, v0, u1, v1, z. So x is 100 + 0.25*400 =
  // 200 to 100 + 0.75*400 = 400, and y is 50 + 0.5*200 = 150 to 50 + 0.75*200 = 200.
  WriteQuad(v, vp, 0.25f, 0.5f, 0.5f, 0.25f, 7, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
  ExpectCorners(v, {{200, 200, 0.1f, 0.4f}, {200, 150, 0.1f, 0.2f}, {400, 200, 0.3f, 0.4f}, {400, 150, 0.3f, 0.2f}},
                7, 0.5f);
  // The four colours come out as 3,1,4,2 in vertex order. So the arguments run top-left,
  // top-right, bottom-left, bottom-right.
  WriteGradientQuad(v, vp, 0, 0, 1, 1, 1, 2, 3, 4, 0, 0, 1, 1, 0);
  EXPECT_EQ((std::vector<uint32_t>{v[0].colour, v[1].colour, v[2].colour, v[3].colour}),
            (std::vector<uint32_t>{3, 1, 4, 2}));  // bottom-left, top-left, bottom-right, top-right
}

TEST(QuadWriters, RotatedQuadAtAngleZeroIsTheRectangle) {
  GpuViewport vp{0, 0, 800, 600};
  ScreenVertex v[4];
  WriteRotatedQuad(v, vp, 0, 0.5f, 0.5f, 0.2f, 0.1f, 9, 0, 0, 1, 1, 0.25f);
  // 0.2 x 0.1 of the viewport centred on the middle: x 320..480, y 270..330.
  ExpectCorners(v, {{320, 330, 0, 1}, {320, 270, 0, 0}, {480, 330, 1, 1}, {480, 270, 1, 0}}, 9, 0.25f);
  // A quarter turn on a 4:3 view keeps the shape in pixels: 160 x 60 becomes 60 x 160.
  WriteRotatedQuad(v, vp, 90, 0.5f, 0.5f, 0.2f, 0.1f, 9, 0, 0, 1, 1, 0);
  // v[1] and v[2] are opposite corners (top-left and bottom-right), so their differences give the
  // turned quad's pixel extent.
  EXPECT_NEAR(std::abs(v[2].x - v[1].x), 60.f, 1e-2);
  EXPECT_NEAR(std::abs(v[2].y - v[1].y), 160.f, 1e-2);
}

TEST(QuadWriters, ListQuadIsTwoTriangles) {
  GpuViewport vp{0, 0, 100, 100};
  ScreenVertex v[6];
  // Six vertices: triangles (bottom-left, top-left, bottom-right) and (bottom-right, top-left,
  // top-right). x runs 10..40 and y runs 20..60 on the 100 x 100 viewport.
  WriteListQuad(v, vp, 0.1f, 0.2f, 0.3f, 0.4f, 5, 0, 0, 1, 1, 0);
  ExpectCorners(v, {{10, 60, 0, 1}, {10, 20, 0, 0}, {40, 60, 1, 1}, {40, 60, 1, 1}, {10, 20, 0, 0}, {40, 20, 1, 0}},
                5, 0);
}

TEST(VertexFormats, EffectiveFvfKeepsOnlyTheSetsTheStrideHolds) {
  RenderDevice device;
  GeometryBuffers buffers(device);
  // Initialize with kNoWindow still fills the format records.
  buffers.Initialize(kNoWindow);
  EXPECT_EQ(GeometryBuffers::EffectiveFvf(buffers.Format(FormatLit)), 0x152u);
  EXPECT_EQ(GeometryBuffers::EffectiveFvf(buffers.Format(FormatParticle)), 0x252u);
  EXPECT_EQ(GeometryBuffers::EffectiveFvf(buffers.Format(FormatSkinned)), 0x125Eu);
  EXPECT_EQ(GeometryBuffers::EffectiveFvf(buffers.Format(FormatScreen)), 0x144u);
  // EffectiveFvf can differ from the record's own fvf field, as here: the record keeps 0x352 while
  // the effective code is 0x252.
  EXPECT_EQ(buffers.Format(FormatParticle).fvf, 0x352u);  // the record keeps its own code
  EXPECT_EQ(buffers.Format(FormatSkinned).stride, 64u);
  EXPECT_EQ(buffers.Format(FormatSkinned).elementCount, 7);
  // The element list ends with a stream-0xFF marker at index elementCount: 3 for screen vertices,
  // 7 for skinned ones.
  EXPECT_EQ(buffers.Format(FormatScreen).elements[3].stream, 0xFF);  // the end marker
}

TEST(VertexFormats, BuffersAskedForBeforeInitializeGetCompleteFormats) {
  // A tool that loads models without a display never calls Initialize.
  RenderDevice device;
  // Without Initialize, a slot is still handed out as handle 0, with no buffer and declaration 0.
  // The format record is still complete up to its end marker.
  GeometryBuffers buffers(device);
  int handle = -1;
  buffers.CreateVertexBuffer(handle, FormatSkinned, 100);
  ASSERT_EQ(handle, 0);
  EXPECT_EQ(buffers.VertexBuffer(handle), nullptr);
  ASSERT_EQ(buffers.DeclarationOf(handle), 0);
  EXPECT_EQ(buffers.Format(FormatSkinned).elements[7].stream, 0xFF);
}

TEST(VertexFormats, NoDeviceMeansSlotsWithoutBuffers) {
  RenderDevice device;
  // With no device, slots exist but hold no buffers. Every call on them returns null or writes
  // nothing, as do the out-of-range handles 5 and -1, and the batch stays empty.
  GeometryBuffers buffers(device);
  buffers.Initialize(kNoWindow);
  int handle = -1;
  buffers.CreateVertexBuffer(handle, FormatScreen, 4);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(buffers.VertexBuffer(0), nullptr);
  EXPECT_EQ(buffers.Lock(0), nullptr);
  buffers.SetQuad(0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0);  // writes nothing, no crash
  buffers.Select(0, 0);
  buffers.BeginQuads(0);
  buffers.AddQuad(0, 0, 1, 1, 0, 0, 0, 1, 1, 0);
  buffers.EndQuads();
  EXPECT_EQ(buffers.BatchQuadCount(), 0);
  EXPECT_EQ(buffers.Lock(5), nullptr);
  EXPECT_EQ(buffers.LockIndices(-1), nullptr);
}

// Size of the headless back buffer and of the viewport set in SetUp.
constexpr uint32_t kW = 320, kH = 240;

class GeometryBuffersOnDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One window serves the whole suite. Each test gets its own device and buffers, and
    // VideoShutdown runs once after the last test.
    window_ = OpenHeadlessWindow("geometry buffers test", kW, kH);
    ASSERT_NE(window_, kNoWindow);
  }
  static void TearDownTestSuite() { VideoShutdown(); }
  void SetUp() override {
    ASSERT_EQ(CreateHeadlessDevice(device_, window_, kW, kH), 0);
    // The quads are placed in fractions of this viewport.
    ASSERT_EQ(device_.SetViewport(0, 0, kW, kH), 0);
    buffers_ = std::make_unique<GeometryBuffers>(device_);
    buffers_->Initialize(window_);
  }
  void TearDown() override {
    // The buffers are destroyed before the device is released.
    buffers_.reset();
    device_.RestoreGammaAndRelease();
  }
  // Reads the whole back buffer for each call and indexes one pixel, using the surface's own width
  // as the row length.
  uint32_t Pixel(uint32_t x, uint32_t y) {
    GpuSurface* back = nullptr;
    device_.Device()->GetBackBuffer(&back);
    std::vector<uint32_t> pixels;
    device_.Device()->ReadSurface(back, pixels);
    uint32_t width = back->Width();
    back->Release();
    return pixels[size_t(y) * width + x];
  }

  static inline WindowHandle window_ = kNoWindow;
  RenderDevice device_;
  std::unique_ptr<GeometryBuffers> buffers_;
};

TEST_F(GeometryBuffersOnDevice, HandlesAreReusedAndDeclarationsShared) {
  int a = -1, b = -1;
  buffers_->CreateVertexBuffer(a, FormatLit, 10);
  buffers_->CreateVertexBuffer(b, FormatLit, 20);
  // Handles are slot indices in creation order. Two buffers of one format share a single
  // declaration.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(buffers_->DeclarationCount(), 1);
  ASSERT_NE(buffers_->VertexBuffer(0), nullptr);
  // 10 lit vertices take 360 bytes, so 30 vertices take 1080 after the re-creation below.
  EXPECT_EQ(buffers_->VertexBuffer(0)->Size(), 360u);

  // A handle that names an existing slot re-creates that slot instead of adding one.
  buffers_->CreateVertexBuffer(a, FormatLit, 30);  // re-created in place
  EXPECT_EQ(a, 0);
  EXPECT_EQ(buffers_->VertexSlotCount(), 2);
  EXPECT_EQ(buffers_->VertexBuffer(0)->Size(), 1080u);

  // A handle past the last slot is replaced by a newly appended slot, here 2.
  int s = 77;  // outside the slots: a new one
  buffers_->CreateVertexBuffer(s, FormatScreen, 4);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(buffers_->DeclarationCount(), 2);
  EXPECT_EQ(buffers_->DeclarationOf(0), buffers_->DeclarationOf(1));
  EXPECT_NE(buffers_->DeclarationOf(2), buffers_->DeclarationOf(0));
  // Matches the effective screen FVF from the format test.
  EXPECT_EQ(buffers_->VertexBuffer(2)->Fvf(), 0x144u);

  int i = -1;
  buffers_->CreateIndexBuffer(i, 6);
  EXPECT_EQ(i, 0);
  auto* indices = static_cast<uint16_t*>(buffers_->LockIndices(i));
  ASSERT_NE(indices, nullptr);
  // Six 16-bit indices take 12 bytes.
  EXPECT_EQ(buffers_->IndexBuffer(i)->Size(), 12u);
  buffers_->UnlockIndices(i);
  buffers_->SetIndices(i);
  EXPECT_EQ(buffers_->CurrentIndices(), 0);
}

TEST_F(GeometryBuffersOnDevice, QuadBatchStaysInsideItsSlot) {
  int handle = -1;
  // Twelve screen vertices hold two list quads of six vertices each.
  buffers_->CreateVertexBuffer(handle, FormatScreen, 12);  // room for two quads
  buffers_->BeginQuads(handle);
  // Five quads are added but only two fit. The rest are dropped, so the count is 2, not 5.
  for (int q = 0; q < 5; ++q) buffers_->AddQuad(0.1f * q, 0, 0.1f, 0.1f, 0xFFFFFFFF, 0, 0, 1, 1, 0);
  buffers_->EndQuads();
  EXPECT_EQ(buffers_->BatchQuadCount(), 2);
  auto* v = static_cast<ScreenVertex*>(buffers_->Lock(handle));
  ASSERT_NE(v, nullptr);
  // The second quad's first vertex sits at x = 0.1 * 320 = 32. Its last vertex, v[11], is a top
  // corner with y 0.
  EXPECT_NEAR(v[6].x, 0.1f * kW, 1e-3);  // the second quad starts 168 bytes in
  EXPECT_NEAR(v[11].y, 0.f, 1e-3);
  buffers_->Unlock(handle);

  int small = -1;
  // Three vertices cannot hold a four-vertex strip. The 0xAB fill shows that SetQuad wrote nothing
  // into it.
  buffers_->CreateVertexBuffer(small, FormatScreen, 3);  // too small for a quad
  void* before = buffers_->Lock(small);
  ASSERT_NE(before, nullptr);
  std::memset(before, 0xAB, 3 * sizeof(ScreenVertex));
  buffers_->Unlock(small);
  buffers_->SetQuad(small, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0);
  auto* bytes = static_cast<uint8_t*>(buffers_->Lock(small));
  EXPECT_EQ(bytes[0], 0xAB);
  buffers_->Unlock(small);
}

TEST_F(GeometryBuffersOnDevice, QuadsFromSlotsAreDrawn) {
  GpuDevice& d = *device_.Device();
  int quad = -1, batch = -1;
  buffers_->CreateVertexBuffer(quad, FormatScreen, 4);
  buffers_->CreateVertexBuffer(batch, FormatScreen, 6);
  // Left half red as a strip; a blue quad in the right half through the batch.
  buffers_->SetQuad(quad, 0, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 1, 1, 0.5f);
  buffers_->BeginQuads(batch);
  buffers_->AddQuad(0.75f, 0.25f, 0.25f, 0.5f, 0xFF0000FF, 0, 0, 1, 1, 0.5f);
  buffers_->EndQuads();

  d.Clear(0, nullptr, 0x3, 0xFF000000, 1.f, 0);  // target and depth
  d.BeginScene();
  // Depth, lighting and culling are off. Stage 0 passes the diffuse vertex colour and alpha
  // straight through, so the pixels show the quads' own colours.
  d.SetRenderState(kRsZEnable, 0);
  d.SetRenderState(kRsLighting, 0);
  d.SetRenderState(kRsCullMode, kCullNone);
  d.SetTexture(0, nullptr);
  d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
  d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
  buffers_->Select(0, quad);
  // The single quad is drawn as a two-triangle strip. The batch slot below is drawn as a
  // two-triangle list.
  ASSERT_EQ(device_.DrawPrimitive(kPrimTriangleStrip, 0, 2), 0);
  buffers_->Select(0, batch);
  ASSERT_EQ(device_.DrawPrimitive(kPrimTriangleList, 0, 2), 0);
  d.EndScene();

  // Alpha is masked off. The points are (10,10) and (155,235) in the red half, (165,120) in the
  // gap, (280,120) inside the blue quad and (280,5) above it.
  EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(kW / 2 - 5, kH - 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(kW / 2 + 5, kH / 2) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(Pixel(kW * 7 / 8, kH / 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Pixel(kW * 7 / 8, 5) & 0xFFFFFF, 0x000000u);
}

}  // namespace
